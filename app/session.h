// SPDX-License-Identifier: MIT
// CSession: what the window works on, without the window. The photo
// loaded and its stamp, the record as it was loaded or last saved and the
// record as edited (text fields and lists alike), what differs between
// the two, what the next action must ask before it goes on, and the last
// record saved, which Ctrl+Shift+V pastes. The dialog shows a session and
// hands it what the user does; the tests drive one directly.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "byte_string.h"
#include "file_stamp.h"
#include "iptc_data.h"
#include "iptc_status.h"
#include "stationery.h"

class CSession {
public:
    // The photo the record came from; empty before the first load.
    const CString& Path() const { return m_path; }
    bool HasPhoto() const { return !m_path.IsEmpty(); }
    const CFileStamp& Stamp() const { return m_stamp; }
    // What the photo held when it was loaded or last saved.
    const CIptcData& Shown() const { return m_shown; }
    // What the user has made of it.
    const CIptcData& Edited() const { return m_edited; }
    // Where a shown value came from, when the file's sources disagree
    // ("; sources differ in 1 field: Caption from XMP"); empty when they agree.
    const std::string& SourceNote() const { return m_sourceNote; }

    // A text row of the field table (iptc_fields.h) takes the value.
    void SetText(std::size_t row, const CString& value);

    enum class ListChange { Done, Unchanged, AlreadyThere, Empty, NoSuchItem };
    // A new item goes to the end of the list; one already there is refused.
    // Each on a list row of the field table.
    ListChange AddItem(std::size_t row, const CString& item);
    // Several items typed in one box, separated by "," or ";" (the
    // keywords): each trimmed, an empty one dropped, each added as AddItem
    // adds it; the ones added and the ones already there.
    struct ItemsAdded {
        std::vector<CString> added;
        std::vector<CString> there;
    };
    ItemsAdded AddItems(std::size_t row, const CString& typed);
    // The item at index (in the record's order) becomes item, in its place.
    ListChange EditItem(std::size_t row, int index, const CString& item);
    // Removes the items at these indexes of the record's list.
    void RemoveItems(std::size_t row, std::vector<int> indexes);

    // The keys (as in `show --json`) of the fields and lists that differ
    // from what was loaded or saved, in the field table's order.
    std::vector<const char*> Differing() const;
    bool Differs() const { return !Differing().empty(); }

    // What an action that drops the edited record (another photo, closing)
    // must ask first.
    enum class Leave { Go, AskDiscard, AskSave };
    Leave BeforeLeaving() const;
    std::string LeaveQuestion() const;

    struct LoadResult {
        bool ok = false; // false: the session is as it was
        IptcOutcome outcome;
        std::string status;
    };
    // Loads the file; a file without IPTC data loads as an empty record.
    LoadResult Load(const CString& path);
    // A step through the folder or a click in the strip: as Load, but a
    // file that cannot be read is shown as such, not over the photo before
    // it: the session holds no photo and an empty record, and a save into
    // that file is refused, with the reason the load gave.
    LoadResult StepTo(const CString& path);
    // The file the last step went to and could not read; empty otherwise.
    const CString& Unreadable() const { return m_unreadable; }

    // A save asks before it writes into another photo than the one the
    // fields came from, over another program's change, or a new IPTC block.
    // And before it writes into a photo whose XMP packet cannot be read:
    // whether to replace the packet with one holding the fields, or keep it.
    enum class SaveAsk { None, WriteIntoOther, OverwriteChange, AddIptc, ReplaceXmp };
    struct SaveAnswers {
        bool writeIntoOther = false;
        bool overwriteChange = false;
        bool addIptc = false;
        bool replaceXmp = false;
        bool keepXmp = false;
    };
    struct SaveResult {
        bool saved = false;
        SaveAsk ask = SaveAsk::None; // a question to answer before saving again
        std::string question;
        std::string status; // when nothing is left to ask
    };
    // Saves the edited record into path. Date Created is stored as IIM has
    // it (CCYYMMDD) in the edited record first.
    SaveResult Save(const CString& path, const SaveAnswers& answers);
    SaveResult Save(const CString& path);
    // The status line when the question was answered "no".
    static std::string Refused(SaveAsk ask, const CString& path);

    // Ctrl+Shift+V: fills each empty text field with the last record saved
    // in this session and adds the list items it lacks.
    bool HasStationery() const { return m_haveStationery; }
    struct PasteResult {
        std::vector<std::size_t> filled; // text rows

        bool listsChanged = false;
        std::string status;
    };
    PasteResult PasteStationery();
    // Ctrl+Shift+R: the last record saved replaces the window's first page
    // whole, each text field and both lists, empty ones too.
    PasteResult PastePrevious();
    // The same with the pad's checked fields, as the pad gives them to
    // this photo (its variables expanded).
    PasteResult PastePad(const Pad& pad);

private:
    CString m_path;
    CString m_unreadable;
    std::string m_unreadableWhy;
    CFileStamp m_stamp;
    CIptcData m_shown;
    CIptcData m_edited;
    std::string m_sourceNote;
    bool m_unreadableXmp = false; // the photo has an XMP packet that cannot be read
    bool m_haveStationery = false;
    CIptcData m_stationery;
    CString m_stationeryPath;
};
