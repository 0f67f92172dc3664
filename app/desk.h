// SPDX-License-Identifier: MIT
// CDesk: what the window keeps beside the session, without the window:
// the stationery pad and its templates, the code replacements typed as
// =code= in any box, each field's word list, the strip's marks and the
// photo the last step through the folder went to. What was chosen once
// (the file of codes, the word lists, the recent templates) lives in the
// settings the window hands it, so that the tests drive a desk with
// settings of their own.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "byte_string.h"
#include "code_replacements.h"
#include "iptc_data.h"
#include "iptc_fields.h"
#include "session.h"
#include "stationery.h"
#include "status_texts.h"

// Where the desk keeps what was chosen once, by section and key.
class DeskSettings {
public:
    virtual ~DeskSettings() = default;
    virtual CString Get(const char* section, const char* key, const CString& fallback = CString()) const = 0;
    virtual void Put(const char* section, const char* key, const CString& value) = 0;
};

// A field of the pad as its form shows it: a list's items one a line.
struct PadRow {
    const char* label = "";
    bool checked = false;
    PadAction action = PadAction::Replace;
    CString text;
    bool lines = false;
    CString separator = CString(); // a text's, for Append and Prepend
};

// The photos of the strip and their marks. A photo's own mark is read
// from its file on the strip's threads; the photo shown is marked
// "edited" while the record differs from it, and its own mark stands
// while the record does not.
class StripMarks {
public:
    using PhotoMark = status_text::PhotoMark;

    // A new row of photos: no mark read, none given.
    void SetPhotos(const std::vector<CString>& paths);
    // What the strip shows of a photo: the thumbnail its camera embedded
    // ("": none) and its own mark.
    struct Look {
        std::string thumbnail;
        PhotoMark mark = PhotoMark::None;
    };
    // For the strip's threads: reads a photo's look from its file and
    // keeps its mark for this row of photos (a later row takes none of it).
    std::function<Look(const CString& path)> Reader() const;

    // The mark the photo shown takes now; false when its own mark stands
    // (the record does not differ and the photo shows "no IPTC").
    bool Give(const CString& path, bool differs, PhotoMark& mark);
    // The mark the photo shows: the one given, else its own once read.
    PhotoMark Shown(const CString& path) const;
    // The photo is no longer the one shown, or a batch wrote it: the mark
    // given goes, and its own stands again; written: the file has IPTC
    // data now, whatever was read of it before. Gives the mark it shows.
    PhotoMark Left(const CString& path, bool written);

private:
    // Shared with the strip's threads, which may outlive a row of photos.
    struct Row;
    std::shared_ptr<Row> m_row;
};

class CDesk {
public:
    explicit CDesk(DeskSettings& settings) : m_settings(settings) {}

    // What Ctrl+Shift+S gives the photos selected in the strip.
    Pad pad;
    StripMarks marks;

    // An outcome the status line says.
    struct Said {
        bool ok = false;
        std::string status;
    };

    // The code replacements and word lists chosen once, read again as the
    // window opens; the status line's first text.
    std::string Start();

    // The file of code replacements chosen last ("" before one was).
    CString CodesFile() const;
    // Reads the file of code replacements; chosen: kept for the next start.
    Said LoadCodes(const CString& path, bool chosen = false);
    std::size_t CodeCount() const { return m_codes.Size(); }
    // A box's text with each code it holds between two delimiters
    // replaced, as both windows replace it while it is typed; false, the
    // text as it was, when it holds none.
    bool ReplaceCodes(CString& text) const;

    // A field's words for completion: its word list and the values shown.
    // By the rows of the window's first page.
    const std::vector<CString>& Words(std::size_t row) const { return m_words[row]; }
    // The file's words for each of the pad's checked fields of the first
    // page, kept for the next start.
    Said AddWordList(const CString& path);
    // The values of a record shown or saved join the word lists.
    void OfferValues(const CIptcData& shown);

    // The pad as a template file.
    Said LoadTemplate(const CString& path);
    Said SaveTemplate(const CString& path);
    // The last five templates loaded or saved, the last first.
    std::vector<CString> RecentTemplates() const;

    // Ctrl+Shift+S's question before the pad goes into these photos: the
    // checked fields named, with their actions other than Replace.
    std::string ApplyQuestion(std::size_t photos) const;
    // What the status line says as the photo shown is typed in while others
    // are selected with it: they are not edited ("" when none are).
    static std::string SelectionNote(const CString& shown, const std::vector<CString>& selected);

    // The pad as its form shows it: a row for each row of the field table.
    std::vector<PadRow> PadRows() const;
    void TakePadRows(const std::vector<PadRow>& rows);

    // Steps through the folder (Ctrl+Page Down, Ctrl+Page Up) go on from
    // the photo the last step went to, loaded or not, so that one that
    // cannot be read is stepped over, not met again; else from the photo
    // shown. Empty before any photo.
    CString StepFrom(const CString& shown) const { return m_stepPath.IsEmpty() ? shown : m_stepPath; }
    // The photo a step went to; none after a photo chosen otherwise.
    void SteppedTo(const CString& path) { m_stepPath = path; }
    struct Step {
        bool go = false;    // false: the status says why not
        std::size_t to = 0; // the place in the folder's listing
        std::string status; // added to the load's (" (3 of 120)")
    };
    // A step from from, at its place in its folder's listing of photos
    // (found false: the place it would take), by direction (+1 or -1).
    static Step StepIn(const CString& from, std::size_t photos, std::size_t at, bool found, int direction);

private:
    void RememberTemplate(const CString& path);

    DeskSettings& m_settings;
    CodeTable m_codes;
    char m_codeDelimiter = '=';
    std::array<std::vector<CString>, kFirstMoreRow> m_words;
    CString m_stepPath;
};
