// SPDX-License-Identifier: MIT
// Every text the window says in its status line and its questions, in one
// place, made from values alone so that they can be checked without a
// window.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "byte_string.h"
#include "iptc_data.h"
#include "iptc_status.h"
#include "xmp_fields.h"

struct BatchSummary;

namespace status_text {

// The file's name as the window shows it: the last part of the path, or
// the path itself when it ends in a slash (a folder).
std::string DisplayName(const CString& path);
// "1 keyword", "3 keywords".
std::string Count(std::size_t n, const char* one, const char* many);
// "a", "a and b", "a, b and c".
std::string JoinAnd(const std::vector<std::string>& parts);

inline constexpr const char* kStart = "Type the path of a JPEG file and press \"Show Me!\".";
inline constexpr const char* kTypePathFirst = "Type the path of a JPEG file first.";
inline constexpr const char* kLoadFirst =
    "Load a photo first: Ctrl+Page Down and Ctrl+Page Up step through its folder.";
inline constexpr const char* kNothingToPaste =
    "Nothing to paste yet: Ctrl+Shift+V fills the empty boxes from the last photo saved here.";
inline constexpr const char* kDateForms = "a date looks like 20240501, 2024-05-01 or 2024:05:01";

std::string Loaded(const CIptcData& record, const std::string& name);
std::string NoIptcData(const std::string& name);
// Values from XMP or Exif of a photo without an IPTC block.
std::string LoadedWithoutBlock(const CIptcData& record, const std::string& name);
std::string LoadFailed(const IptcOutcome& outcome, const std::string& name);
// A save into the file a step could not read: why it could not be.
std::string NotSavedUnreadable(const std::string& why);
// Whether the record holds no value on the window's first page.
bool IsEmpty(const CIptcData& record);
// Where the sources of the shown values disagree and which one each came
// from ("; sources differ in 2 fields: Caption, City from XMP"), and a
// packet that cannot be read; "" when they agree.
std::string Sources(const PhotoSources& sources);

std::string NotADate(const CString& typed);
std::string Saved(const IptcOutcome& outcome, const std::string& name, bool created, const CIptcData& record);
std::string SaveFailed(const IptcOutcome& outcome, const std::string& name);
std::string KeptOthersChange(const std::string& name);
std::string KeptItsFields(const std::string& name);
std::string StillNoIptc(const std::string& name);

// The questions.
std::string AskDiscardUnloaded();
std::string AskSaveChanges(const std::string& name);
std::string AskWriteIntoOther(const std::string& from, const std::string& to);
std::string AskOverwriteChange(const std::string& name);
std::string AskAddIptc(const std::string& name);
std::string AskReplaceXmp(const std::string& name);
std::string XmpNotReplaced(const std::string& name);

std::string AtEndOfFolder(const std::string& name, bool last, std::size_t photos);
std::string StepPosition(std::size_t at, std::size_t of); // " (3 of 120)"

std::string PastedPad(std::size_t fields);
// "Took a.jpg's fields: 3 changed; \"Save\" writes them".
std::string PastedPrevious(std::size_t changed, const std::string& from);
// The window's keys, one a line, which F1 shows.
extern const char* const kKeys;
inline constexpr const char* kPadEmpty = "The pad gives nothing yet: check the fields it is to give.";
std::string Pasted(std::size_t boxes, const std::vector<std::string>& listParts, const std::string& from);

// The words for a list's items: "keyword", "keywords", "Keyword".
struct ItemWords {
    std::string item;
    std::string items;
    std::string title;
};
// Of a list row of the field table: one item's word ("person shown"), and
// its label for all of them.
ItemWords ListItemWords(std::size_t row);

// A list edited in its list box.
std::string ItemAdded(const ItemWords& w, const CString& item);
// "Added 2 keywords: stalls, crowd; \"Save\" writes them".
std::string ItemsAdded(const ItemWords& w, const std::vector<CString>& items);
std::string ItemAlreadyThere(const ItemWords& w, const CString& item);
std::string SelectItemToEdit(const ItemWords& w);
std::string ItemCannotBeEmpty(const ItemWords& w);
std::string ItemChanged(const ItemWords& w, const CString& before, const CString& after);
std::string SelectItemsToRemove(const ItemWords& w);
std::string ItemsRemoved(const ItemWords& w, std::size_t n);

// "More fields of a.jpg"; "More fields" before a photo is loaded.
std::string MoreFieldsCaption(const CString& path);
// Before the pad's batch: "Apply 2 fields to 48 photos?\n\nCaption
// (append), City".
std::string AskApplyPad(const std::vector<std::string>& fields, std::size_t photos);
inline constexpr const char* kPadNotApplied = "The pad was not applied.";
// Typing with several photos selected edits the one shown alone: "Editing
// a.jpg only; the 2 other photos selected take the pad's fields
// (Ctrl+Shift+S)".
std::string EditsShownOnly(const std::string& name, std::size_t others);
// While the pad's batch runs: "Captioning 3 photos…".
std::string Captioning(std::size_t photos);
// The pad's batch: "Captioned 118 photos; 2 failed: a.jpg (read-only), …"
std::string Captioned(const BatchSummary& summary);

// Templates, code replacements and word lists, as files are chosen.
std::string TemplateUnreadable(const CString& path);
std::string NotATemplate(const CString& path, const std::string& error);
std::string TemplateLoaded(const CString& path);
std::string TemplateSaved(const CString& path);
std::string TemplateUnwritable(const CString& path);
std::string CodesUnreadable(const CString& path);
std::string NotCodes(const CString& path, const std::string& error);
// Why a file is no file of code replacements.
std::string CodeLineWithoutTab(std::size_t line);
std::string CodesLoaded(std::size_t codes, const CString& path, char delimiter);
std::string WordsOffered(const CString& path, std::size_t boxes);

// A photo's mark in the strip: "no IPTC", "unreadable", "edited"; "" for none.
enum class PhotoMark { None, NoIptc, Unreadable, Edited };
const char* MarkText(PhotoMark mark);

} // namespace status_text
