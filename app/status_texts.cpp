// SPDX-License-Identifier: MIT
#include "status_texts.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "batch_apply.h"
#include "field_checks.h"
#include "iptc_fields.h"

namespace status_text {

// The last part of the path, for messages. A folder's path that ends in a slash keeps it: "/a/b/"
// gives "b/", while "a/" and "/" come back as they are.
std::string DisplayName(const CString& path)
{
    const std::string& s = path.Str();
    const auto slash = s.find_last_of('/');
    if (slash == std::string::npos)
        return s;
    if (slash + 1 == s.size()) {
        const auto before = s.find_last_of('/', slash == 0 ? 0 : slash - 1);
        return slash == 0 || before == std::string::npos ? s : s.substr(before + 1);
    }
    return s.substr(slash + 1);
}

// Takes both forms of the word, since adding an "s" would not do for "supplemental category". Zero
// takes the plural: "0 keywords".
std::string Count(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Commas between the parts and "and" before the last: "a, b and c". One part stands alone, and no
// parts give an empty string.
std::string JoinAnd(const std::vector<std::string>& parts)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return out;
}

std::string Loaded(const CIptcData& record, const std::string& name)
{
    std::size_t fields = 0;
    // Counts the filled text fields of the rows before kFirstMoreRow. Lists add nothing here,
    // because the two that are named get their own counts below.
    for (std::size_t row = 0; row < kFirstMoreRow; ++row)
        fields += kFields[row].IsList() || record.Text(row).IsEmpty() ? 0 : 1;
    std::string text = "Loaded " + Count(fields, "field", "fields");
    const auto categories = static_cast<std::size_t>(record.m_saSupplementalCategories.GetSize());
    if (categories > 0)
        text += ", " + Count(categories, "supplemental category", "supplemental categories");
    // Keywords are named even when there are none, so that the "and" always has something behind
    // it: "Loaded 3 fields and 0 keywords from a.jpg". Supplemental categories appear only when
    // there are some.
    return text + " and " +
           Count(static_cast<std::size_t>(record.m_saKeywords.GetSize()), "keyword", "keywords") + " from " +
           name;
}

std::string NoIptcData(const std::string& name)
{
    return "No IPTC data in " + name;
}

std::string LoadedWithoutBlock(const CIptcData& record, const std::string& name)
{
    return Loaded(record, name) + " (XMP; no IPTC block yet)";
}

std::string LoadFailed(const IptcOutcome& outcome, const std::string& name)
{
    switch (outcome.status) {
    case IptcStatus::NotJpeg: return "Not a JPEG file: " + name;
    case IptcStatus::CannotOpen:
        // An osError of 0 means there is no system reason to give, so the line ends after the
        // name.
        return "Cannot open " + name +
               (outcome.osError != 0 ? ": " + std::string(std::strerror(outcome.osError)) : "");
    default: return "Cannot read " + name + ": " + outcome.Message();
    }
}

std::string NotSavedUnreadable(const std::string& why)
{
    return "Nothing saved: " + why;
}

// Goes through the same rows as Loaded, those before kFirstMoreRow, but counts the items of lists
// as well as texts.
bool IsEmpty(const CIptcData& record)
{
    for (std::size_t row = 0; row < kFirstMoreRow; ++row)
        if (!record.Text(row).IsEmpty() || !record.Items(row).IsEmpty())
            return false;
    return true;
}

// Words the notes to go behind a status line, which is why each starts with "; ". The result is
// empty when every packet could be read and the sources agree.
std::string Sources(const PhotoSources& sources)
{
    std::string text;
    if (sources.unreadable > 0)
        text += sources.packets > 1 ? "; an XMP packet cannot be read" : "; the XMP packet cannot be read";
    const std::vector<const char*> differing = DifferingLabels(sources);
    if (differing.empty())
        return text;
    text += "; sources differ in " + Count(differing.size(), "field", "fields") + ": ";
    bool firstGroup = true;
    // One group for each source, in this fixed order, so that fields from the same source share
    // one mention: "Caption from XMP". None stands for a field that differs but took no value, and
    // its group reads "empty".
    for (const meta::MwgSource from :
         {meta::MwgSource::Xmp, meta::MwgSource::Exif, meta::MwgSource::Iim, meta::MwgSource::None}) {
        std::string labels;
        // Bounded by both sizes, since the row indexes origins as well as kFields.
        for (std::size_t row = 0; row < sources.origins.size() && row < kFieldCount; ++row)
            if (sources.origins[row].differs && sources.origins[row].from == from)
                labels += (labels.empty() ? "" : ", ") + std::string(kFields[row].label);
        if (labels.empty())
            continue;
        text += (firstGroup ? "" : "; ") + labels +
                (from == meta::MwgSource::None ? " empty" : std::string(" from ") + SourceName(from));
        firstGroup = false;
    }
    return text;
}

std::string NotADate(const CString& typed)
{
    return "Nothing saved: DateCreated \"" + typed.Str() + "\" is no date; " + kDateForms;
}

// Builds one line from what the save did: first how the file was written, then the notes, then the
// warnings, each behind "; ". A plain save gives just "Saved a.jpg".
std::string Saved(const IptcOutcome& outcome, const std::string& name, bool created, const CIptcData& record)
{
    std::string text = "Saved " + name;
    if (created)
        text += " with new IPTC data";
    // Only these two results add words; with another status the text goes on to the notes.
    if (outcome.status == IptcStatus::SavedInPlace)
        text += " in place";
    else if (outcome.status == IptcStatus::SavedNotDurable)
        text += ", but the change may not yet be durable";
    // What the save had to leave as it was, e.g. an XMP packet that cannot
    // be read: other programs may still show the old values.
    for (const IptcStatus note : outcome.notes)
        text += std::string("; ") + StatusMessage(note);
    if (outcome.putBack)
        text += "; " + PutBackMessage(outcome) + " first";
    // An empty leftover means that no copy was left behind, and then leftoverError is not looked
    // at.
    if (!outcome.leftover.empty())
        text += "; warning: " + LeftCopyMessage(outcome.leftover, outcome.leftoverError);
    // Values longer than IIM allows are saved whole; say which, so that the
    // user can shorten them for tools that cut them.
    for (const OverlongValue& v : OverlongValues(record))
        text += "; warning: " + Describe(v);
    return text;
}

std::string SaveFailed(const IptcOutcome& outcome, const std::string& name)
{
    // "read-only" already says what the system's "Permission denied" would.
    const std::string reason =
        outcome.status == IptcStatus::ReadOnly ? StatusMessage(outcome.status) : outcome.Message();
    return "Cannot save " + name + ": " + reason;
}

// Says what stays in the photo, where AskOverwriteChange asks whether to write over it.
// KeptItsFields, StillNoIptc and XmpNotReplaced open with "Nothing saved" in the same way.
std::string KeptOthersChange(const std::string& name)
{
    return "Nothing saved: " + name + " keeps the other program's change";
}

std::string KeptItsFields(const std::string& name)
{
    return "Nothing saved: " + name + " keeps its fields";
}

std::string StillNoIptc(const std::string& name)
{
    return "Nothing saved: " + name + " still has no IPTC data";
}

std::string AskDiscardUnloaded()
{
    return "Discard the fields typed so far?";
}

std::string AskSaveChanges(const std::string& name)
{
    return "Save changes to " + name + "?";
}

std::string AskWriteIntoOther(const std::string& from, const std::string& to)
{
    return "The fields come from " + from + ". Write them into " + to + "?";
}

std::string AskOverwriteChange(const std::string& name)
{
    return name + " was changed by another program since it was loaded. Overwrite that change with these "
                  "fields, or reload the photo?";
}

std::string AskAddIptc(const std::string& name)
{
    return name + " has no IPTC data yet. Add it?";
}

std::string AskReplaceXmp(const std::string& name)
{
    return "The XMP packet of " + name +
           " cannot be read: programs that read XMP keep showing its old values. Replace it with one that "
           "holds these fields?";
}

std::string XmpNotReplaced(const std::string& name)
{
    return "Nothing saved: " + name + " keeps its fields and its XMP";
}

// Passing 0 for photos means the number is not given, and the brackets are left out. Otherwise it
// reads "a.jpg is the last JPEG in its folder (12 photos)".
std::string AtEndOfFolder(const std::string& name, bool last, std::size_t photos)
{
    return name + (last ? " is the last" : " is the first") + " JPEG in its folder" +
           (photos == 0 ? std::string() : " (" + Count(photos, "photo", "photos") + ")");
}

// Starts with a space so that it can follow another text. The numbers are printed as given, so at
// has to count from 1: 3 and 12 give " (3 of 12)".
std::string StepPosition(std::size_t at, std::size_t of)
{
    return " (" + std::to_string(at) + " of " + std::to_string(of) + ")";
}

// listParts come already worded and follow the count of boxes: 2 boxes and the part "1 keyword"
// give "Filled 2 boxes and 1 keyword from a.jpg". The boxes are named even when there are 0.
std::string Pasted(std::size_t boxes, const std::vector<std::string>& listParts, const std::string& from)
{
    std::vector<std::string> parts = {Count(boxes, "box", "boxes")};
    parts.insert(parts.end(), listParts.begin(), listParts.end());
    return "Filled " + JoinAnd(parts) + " from " + from + "; \"Save\" writes them";
}

std::string PastedPad(std::size_t fields)
{
    return "Pasted the pad into " + Count(fields, "field", "fields") + "; \"Save\" writes them";
}

std::string PastedPrevious(std::size_t changed, const std::string& from)
{
    // The hint about "Save" belongs to the second branch alone: when nothing changed, there is
    // nothing to write and the line ends at "none changed".
    return "Took " + from + "'s fields: " +
           (changed == 0 ? std::string("none changed")
                         : Count(changed, "field", "fields") + " changed; \"Save\" writes them");
}

// One string joined from its lines, each but the last ending in a line break. It is plain text
// with no tie to the code that handles the keys, so a changed key has to be changed here as well.
const char* const kKeys =
    "Ctrl+Enter: save, then show the next photo of the folder\n"
    "Ctrl+S: save\n"
    "Ctrl+Page Down, Ctrl+Page Up: the next or the previous photo of the folder\n"
    "Ctrl+Shift+V: fill the empty fields from the last photo saved, or give the pad's checked fields\n"
    "Ctrl+Shift+R: the last photo saved's fields in place of these, each one\n"
    "Ctrl+Shift+S: the pad into the photos selected in the strip\n"
    "Ctrl+M: the page of more fields\n"
    "Tab or a click: take the word offered under a box\n"
    "Escape: close the words offered; else close the window\n"
    "F2: Caption or Special Instructions in a larger box; a list's item edited\n"
    "Insert, Delete: a list's item added or removed\n"
    "Shift+Enter: a new line in Caption\n"
    "F1: these keys";

// The words for a list row's items: one item, several, and one with a capital for a title. One
// item comes from the table below and several from the field's label, as neither can be derived
// from the other.
ItemWords ListItemWords(std::size_t row)
{
    struct ItemWord {
        const char* key;
        const char* item;
    };
    // Matched by the field's key and not by its row, so reordering the field table does no harm.
    // Being static, it can be read in the lambda below without a capture.
    static constexpr ItemWord kItemWords[] = {
        {"keywords", "keyword"},
        {"supplementalCategories", "supplemental category"},
        {"subjectCodes", "subject code"},
        {"sceneCodes", "scene code"},
        {"personsShown", "person shown"},
        {"modelReleaseIds", "model release ID"},
        {"propertyReleaseIds", "property release ID"},
        {"eventIds", "event identifier"},
    };
    // Checked while compiling: each list field must have exactly one entry here and each text
    // field none, so a list added to kFields without its word does not build.
    static_assert(
        [] {
            for (const IptcField& f : kFields) {
                int n = 0;
                for (const ItemWord& w : kItemWords)
                    n += std::string_view(w.key) == f.key ? 1 : 0;
                if (n != (f.IsList() ? 1 : 0))
                    return false;
            }
            return true;
        }(),
        "a list row has no word for its items, or two");
    std::string item;
    // The row is tested before kFields is indexed. A row past the table gives three empty strings,
    // and a text row gives an empty item and title.
    for (const ItemWord& w : kItemWords)
        if (row < kFieldCount && std::string_view(w.key) == kFields[row].key)
            item = w.item;
    std::string items = row < kFieldCount ? kFields[row].label : "";
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold in UTF-8 text.
    for (char& c : items)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string title = item;
    if (!title.empty())
        title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
    return {item, items, title};
}

std::string ItemAdded(const ItemWords& w, const CString& item)
{
    return "Added the " + w.item + " \"" + item.Str() + "\"; \"Save\" writes it";
}

// The several-item form of ItemAdded, with the names unquoted behind the count: "Added 2 keywords:
// fog, harbour". The count picks the word, so a single item still reads "1 keyword".
std::string ItemsAdded(const ItemWords& w, const std::vector<CString>& items)
{
    std::string names;
    for (const CString& item : items)
        names += (names.empty() ? "" : ", ") + item.Str();
    return "Added " + Count(items.size(), w.item.c_str(), w.items.c_str()) + ": " + names +
           "; \"Save\" writes them";
}

std::string ItemAlreadyThere(const ItemWords& w, const CString& item)
{
    return "\"" + item.Str() + "\" is already a " + w.item;
}

std::string SelectItemToEdit(const ItemWords& w)
{
    return "Select a " + w.item + " to edit.";
}

std::string ItemCannotBeEmpty(const ItemWords& w)
{
    return "A " + w.item + " cannot be empty; Delete removes it.";
}

std::string ItemChanged(const ItemWords& w, const CString& before, const CString& after)
{
    return "Changed the " + w.item + " \"" + before.Str() + "\" to \"" + after.Str() +
           "\"; \"Save\" writes it";
}

std::string SelectItemsToRemove(const ItemWords& w)
{
    return "Select the " + w.items + " to remove.";
}

std::string ItemsRemoved(const ItemWords& w, std::size_t n)
{
    return "Removed " + Count(n, w.item.c_str(), w.items.c_str()) + "; \"Save\" writes the list";
}

// An empty path, as a session has before its first load, leaves the photo out of the title.
std::string MoreFieldsCaption(const CString& path)
{
    return path.IsEmpty() ? std::string("More fields") : "More fields of " + DisplayName(path);
}

// The number of fields is the length of the list, so the count always fits the names shown below
// the blank line.
std::string AskApplyPad(const std::vector<std::string>& fields, std::size_t photos)
{
    std::string names;
    for (const std::string& f : fields)
        names += (names.empty() ? "" : ", ") + f;
    return "Apply " + Count(fields.size(), "field", "fields") + " to " + Count(photos, "photo", "photos") +
           "?\n\n" + names;
}

// others leaves out the photo named. One gives "the other photo selected takes" and three give
// "the 3 other photos selected take", so that the verb fits too.
std::string EditsShownOnly(const std::string& name, std::size_t others)
{
    const std::string rest = others == 1 ? "the other photo selected takes"
                                         : "the " + std::to_string(others) + " other photos selected take";
    return "Editing " + name + " only; " + rest + " the pad's fields (Ctrl+Shift+S)";
}

std::string Captioning(std::size_t photos)
{
    return "Captioning " + Count(photos, "photo", "photos") + "…";
}

// Only the first count is always given; the rest appear when they are not zero. For example:
// "Captioned 3 photos; 1 already had what the pad gives; 1 failed: a.jpg (read-only); cancelled: 2
// photos left as they were".
std::string Captioned(const BatchSummary& summary)
{
    std::string text = "Captioned " + Count(summary.captioned, "photo", "photos");
    if (summary.unchanged > 0)
        text += "; " + std::to_string(summary.unchanged) + " already had what the pad gives";
    if (!summary.failed.empty()) {
        text += "; " + std::to_string(summary.failed.size()) + " failed: ";
        // Each failed photo is named with its own reason, since one batch can fail in different
        // ways.
        for (std::size_t i = 0; i < summary.failed.size(); ++i)
            text += (i ? ", " : "") + summary.failed[i].name + " (" + summary.failed[i].reason + ")";
    }
    if (summary.untouched > 0)
        text += "; cancelled: " + Count(summary.untouched, "photo", "photos") + " left as they were";
    return text;
}

std::string TemplateUnreadable(const CString& path)
{
    return "Cannot read the template " + DisplayName(path);
}

// The error goes in as given, so it should read well behind a colon, as the reasons PadFromJson
// sets do.
std::string NotATemplate(const CString& path, const std::string& error)
{
    return "Not a template: " + DisplayName(path) + ": " + error;
}

std::string TemplateLoaded(const CString& path)
{
    return "Loaded the template " + DisplayName(path);
}

std::string TemplateSaved(const CString& path)
{
    return "Saved the template " + DisplayName(path);
}

std::string TemplateUnwritable(const CString& path)
{
    return "Cannot write the template " + DisplayName(path);
}

std::string CodesUnreadable(const CString& path)
{
    return "Cannot read the code replacements " + DisplayName(path);
}

std::string NotCodes(const CString& path, const std::string& error)
{
    return "Not a file of code replacements: " + DisplayName(path) + ": " + error;
}

// A fragment without a capital or a file name, so that it can stand as the error in NotCodes,
// behind the path and the colon.
std::string CodeLineWithoutTab(std::size_t line)
{
    return "line " + std::to_string(line) + " has no code and tab";
}

std::string CodesLoaded(std::size_t codes, const CString& path, char delimiter)
{
    // The line is built from the left as a string, so the delimiter is added as a character and
    // not as its number. With "=" it ends in "type =code= in any box".
    return Count(codes, "code replacement", "code replacements") + " from " + DisplayName(path) + ": type " +
           delimiter + "code" + delimiter + " in any box";
}

std::string WordsOffered(const CString& path, std::size_t boxes)
{
    return "Words of " + DisplayName(path) + " offered in " + Count(boxes, "box", "boxes");
}

// Returns string literals, which the caller may keep and must not free. The result is never null:
// None, or a value outside the enum, gives an empty string.
const char* MarkText(PhotoMark mark)
{
    // There is no default case, so that a compiler that checks switches can point out a mark added
    // to the enum without a text here.
    switch (mark) {
    case PhotoMark::None: break;
    case PhotoMark::NoIptc: return "no IPTC";
    case PhotoMark::Unreadable: return "unreadable";
    case PhotoMark::Edited: return "edited";
    }
    return "";
}

} // namespace status_text
