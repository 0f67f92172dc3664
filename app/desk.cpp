// SPDX-License-Identifier: MIT
#include "desk.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>

#include "iptc_status.h"
#include "photo_facts.h"
#include "text_codec.h"

namespace {

// Keeps the state that outlasts a single photo: the pad, codes, completion words and strip marks.
// Choices pass through the settings under these sections, and Start reads the codes and word lists
// back from there. The marks are the one part reached from several threads, so they sit in a
// shared row behind a lock. Loading, saving and stepping give back a result with its status text
// and leave showing it to the caller. PadRows and TakePadRows carry the pad to its form and back,
// matching rows to fields by position.
constexpr const char* kCodes = "Codes";
constexpr const char* kWordLists = "WordLists";
constexpr const char* kTemplates = "Templates";

// One word a line; a line's CR and empty lines are dropped.
void LoadWordList(std::vector<CString>& words, const CString& path)
{
    // A file that cannot be opened adds no words and gives no error. Words are added behind those
    // already there, without a check for duplicates.
    std::ifstream in(path.Str(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            words.emplace_back(line);
    }
}

// An action's name as a question names it: "fill empty".
std::string ActionWords(PadAction action)
{
    std::string words = kPadActionNames[static_cast<std::size_t>(action)];
    // Only the first letter is lowered, by ASCII arithmetic, so the names in the table must begin
    // with a capital A to Z.
    if (!words.empty())
        words.front() = static_cast<char>(words.front() - 'A' + 'a');
    return words;
}

std::string Lines(const std::vector<std::string>& items)
{
    std::string lines;
    for (const std::string& item : items)
        lines += (lines.empty() ? "" : "\n") + item;
    return lines;
}

} // namespace

// One listing of photos with two marks for each: own is what the file said, and counts once read
// is set; mark is what the window gave, and counts while given is set. A given mark hides the own
// one without erasing it, so it can come back. The lock guards the photos' marks once the row is
// shared.
struct StripMarks::Row {
    struct Photo {
        CString path;
        bool read = false;
        PhotoMark own = PhotoMark::None;
        bool given = false;
        PhotoMark mark = PhotoMark::None;
    };
    mutable std::mutex lock;
    std::vector<Photo> photos;

    Photo* Find(const CString& path)
    {
        for (Photo& p : photos)
            if (p.path == path)
                return &p;
        return nullptr;
    }
};

void StripMarks::SetPhotos(const std::vector<CString>& paths)
{
    // A fresh row is filled before it is put in place, instead of clearing the old one. A reader
    // still at work holds the old row and puts its marks there, where they cannot reach the new
    // photos.
    auto row = std::make_shared<Row>();
    for (const CString& path : paths)
        row->photos.push_back({path});
    m_row = std::move(row);
}

std::function<StripMarks::Look(const CString&)> StripMarks::Reader() const
{
    // The row is captured by shared pointer as it is now, so a reader must be asked for after
    // SetPhotos to serve the new photos. It does not touch the StripMarks object when it runs.
    return [row = m_row](const CString& path) {
        Look look{ReadPhotoFacts(path).thumbnail};
        CIptcData record;
        IptcOutcome outcome;
        const BOOL ok = record.LoadFromFile(path, &outcome);
        // The missing block is asked about before the result of the load, so that such a photo is
        // marked NoIptc and not Unreadable even if the load gave false.
        look.mark = IsNoIptcBlock(outcome.status) ? PhotoMark::NoIptc
                    : !ok                         ? PhotoMark::Unreadable
                                                  : PhotoMark::None;
        if (row != nullptr) {
            // Taken only after the file has been read, so that slow reading does not hold up the
            // window or the other threads.
            const std::lock_guard<std::mutex> hold(row->lock);
            if (Row::Photo* p = row->Find(path)) {
                p->read = true;
                p->own = look.mark;
            }
        }
        return look;
    };
}

bool StripMarks::Give(const CString& path, bool differs, PhotoMark& mark)
{
    if (m_row == nullptr)
        return false;
    const std::lock_guard<std::mutex> hold(m_row->lock);
    Row::Photo* p = m_row->Find(path);
    if (p == nullptr)
        return false;
    const PhotoMark shown = p->given ? p->mark : p->read ? p->own : PhotoMark::None;
    // Only NoIptc stands against a record that does not differ. An own mark of Unreadable is
    // covered by a given None.
    if (!differs && shown == PhotoMark::NoIptc) {
        mark = shown;
        return false;
    }
    p->given = true;
    p->mark = differs ? PhotoMark::Edited : PhotoMark::None;
    mark = p->mark;
    return true;
}

StripMarks::PhotoMark StripMarks::Shown(const CString& path) const
{
    if (m_row == nullptr)
        return PhotoMark::None;
    const std::lock_guard<std::mutex> hold(m_row->lock);
    const Row::Photo* p = m_row->Find(path);
    return p == nullptr ? PhotoMark::None : p->given ? p->mark : p->read ? p->own : PhotoMark::None;
}

StripMarks::PhotoMark StripMarks::Left(const CString& path, bool written)
{
    if (m_row == nullptr)
        return PhotoMark::None;
    const std::lock_guard<std::mutex> hold(m_row->lock);
    Row::Photo* p = m_row->Find(path);
    if (p == nullptr)
        return PhotoMark::None;
    // Dropping the given mark is enough to bring the own one back; a photo not read yet shows None
    // until its reader is done.
    p->given = false;
    if (written) {
        p->read = true;
        p->own = PhotoMark::None;
    }
    return p->read ? p->own : PhotoMark::None;
}

std::string CDesk::Start()
{
    std::string status = status_text::kStart;
    // Loaded without chosen, as the path came from the settings and need not be put there again.
    if (const CString codes = CodesFile(); !codes.IsEmpty())
        status = LoadCodes(codes).status;
    for (std::size_t row = 0; row < kFirstMoreRow; ++row)
        if (const CString list = m_settings.Get(kWordLists, kFields[row].key); !list.IsEmpty())
            LoadWordList(m_words[row], list);
    // A file of codes that gives none says nothing at the start.
    return m_codes.Size() == 0 ? std::string(status_text::kStart) : status;
}

CString CDesk::CodesFile() const
{
    return m_settings.Get(kCodes, "file");
}

CDesk::Said CDesk::LoadCodes(const CString& path, bool chosen)
{
    std::ifstream in(path.Str(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    // The iterators read the stream's buffer and leave its state alone, so this catches a failed
    // open, which sets failbit without eofbit. An empty file goes on to the parser.
    if (!in.good() && !in.eof())
        return {false, status_text::CodesUnreadable(path)};
    if (!m_codes.Parse(text, error))
        return {false, status_text::NotCodes(path, error)};
    const std::string delimiter = m_settings.Get(kCodes, "delimiter", "=").Str();
    // Only the first byte of the setting counts, and an empty setting gives "=". A file that was
    // refused above leaves the earlier delimiter and codes in use.
    m_codeDelimiter = delimiter.empty() ? '=' : delimiter.front();
    // Put only after the file was read and parsed, so that a bad choice does not replace the one
    // kept for the next start.
    if (chosen)
        m_settings.Put(kCodes, "file", path);
    return {true, status_text::CodesLoaded(m_codes.Size(), path, m_codeDelimiter)};
}

bool CDesk::ReplaceCodes(CString& text) const
{
    if (m_codes.Size() == 0)
        return false;
    const std::string typed = BytesToText(text.View());
    if (typed.find(m_codeDelimiter) == std::string::npos)
        return false;
    bool changed = false;
    // The caller's text is assigned only when a code was found, so otherwise its bytes stay
    // exactly as they were.
    const std::string shown = m_codes.Replace(typed, m_codeDelimiter, changed);
    if (changed)
        text = CString(shown);
    return changed;
}

CDesk::Said CDesk::AddWordList(const CString& path)
{
    std::size_t fields = 0;
    // The file is read anew for each checked field. With none checked nothing is kept, and the
    // status text is given 0 fields.
    for (std::size_t row = 0; row < kFirstMoreRow; ++row)
        if (pad.fields[row].checked) {
            LoadWordList(m_words[row], path);
            m_settings.Put(kWordLists, kFields[row].key, path);
            ++fields;
        }
    return {true, status_text::WordsOffered(path, fields)};
}

void CDesk::OfferValues(const CIptcData& shown)
{
    for (std::size_t row = 0; row < kFirstMoreRow; ++row) {
        auto& words = m_words[row];
        const auto offer = [&](const CString& value) {
            // Words already offered keep their place; a new value goes to the end. The search is
            // linear, so its cost grows with the list.
            if (std::find(words.begin(), words.end(), value) == words.end())
                words.push_back(value);
        };
        if (!kFields[row].IsList() && !shown.Text(row).IsEmpty())
            offer(shown.Text(row));
        for (const CString& item : shown.Items(row))
            offer(item);
    }
}

std::vector<CString> CDesk::RecentTemplates() const
{
    std::vector<CString> recent;
    const std::string all = m_settings.Get(kTemplates, "recent").Str();
    std::size_t from = 0;
    while (from < all.size()) {
        const auto nl = all.find('\n', from);
        // The paths are kept in one setting, a line each, the latest first. Empty lines are passed
        // over.
        const std::string one = all.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
        if (!one.empty())
            recent.emplace_back(one);
        from = nl == std::string::npos ? all.size() : nl + 1;
    }
    return recent;
}

void CDesk::RememberTemplate(const CString& path)
{
    constexpr std::size_t kRecent = 5;
    std::vector<CString> recent = RecentTemplates();
    // Removed before it is put in front, so a template used again moves up and is not listed
    // twice: A, B, C becomes C, A, B after C is used.
    recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
    recent.insert(recent.begin(), path);
    std::string all;
    for (std::size_t i = 0; i < recent.size() && i < kRecent; ++i)
        all += (i ? "\n" : "") + recent[i].Str();
    m_settings.Put(kTemplates, "recent", CString(all));
}

CDesk::Said CDesk::LoadTemplate(const CString& path)
{
    std::ifstream in(path.Str(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    if (!in.good() && !in.eof())
        return {false, status_text::TemplateUnreadable(path)};
    if (!PadFromJson(text, pad, error))
        return {false, status_text::NotATemplate(path, error)};
    // Remembered only after the pad was read, so a file that is no template does not enter the
    // recent ones.
    RememberTemplate(path);
    return {true, status_text::TemplateLoaded(path)};
}

CDesk::Said CDesk::SaveTemplate(const CString& path)
{
    std::ofstream out(path.Str(), std::ios::binary | std::ios::trunc);
    out << PadToJson(pad);
    if (!out.good())
        return {false, status_text::TemplateUnwritable(path)};
    RememberTemplate(path);
    return {true, status_text::TemplateSaved(path)};
}

CDesk::Step CDesk::StepIn(const CString& from, std::size_t photos, std::size_t at, bool found, int direction)
{
    Step step;
    // A photo not found in the listing has the next one standing at its place already. At 2 of 5
    // photos, a step forward goes to 3 when found and to 2 when not; a step back goes to 1 either
    // way.
    if (direction > 0 && (found ? at + 1 : at) < photos) {
        step.go = true;
        step.to = found ? at + 1 : at;
    } else if (direction < 0 && at > 0) {
        step.go = true;
        step.to = at - 1;
    } else {
        step.status = status_text::AtEndOfFolder(status_text::DisplayName(from), direction > 0, photos);
        return step;
    }
    // Places count from 0, the status line from 1.
    step.status = status_text::StepPosition(step.to + 1, photos);
    return step;
}

std::string CDesk::ApplyQuestion(std::size_t photos) const
{
    std::vector<std::string> fields;
    for (const PadRow& r : PadRows())
        if (r.checked)
            fields.push_back(std::string(r.label) +
                             (r.action == PadAction::Replace ? "" : " (" + ActionWords(r.action) + ")"));
    return status_text::AskApplyPad(fields, photos);
}

std::string CDesk::SelectionNote(const CString& shown, const std::vector<CString>& selected)
{
    // Counts the selected photos other than the one shown, so a selection of just that photo gives
    // no note.
    const auto others = static_cast<std::size_t>(
        std::count_if(selected.begin(), selected.end(), [&](const CString& p) { return p != shown; }));
    return others == 0 || shown.IsEmpty()
               ? std::string()
               : status_text::EditsShownOnly(status_text::DisplayName(shown), others);
}

std::vector<PadRow> CDesk::PadRows() const
{
    std::vector<PadRow> rows;
    // Every field gets a row, checked or not, because TakePadRows finds the field again by the
    // row's index.
    for (std::size_t row = 0; row < kFieldCount; ++row) {
        const PadField& f = pad.fields[row];
        const bool list = kFields[row].IsList();
        rows.push_back({kFields[row].label, f.checked, f.action, CString(list ? Lines(f.items) : f.text),
                        list, CString(list ? std::string() : f.separator)});
    }
    return rows;
}

void CDesk::TakePadRows(const std::vector<PadRow>& rows)
{
    for (std::size_t i = 0; i < rows.size() && i < kFieldCount; ++i) {
        PadField& f = pad.fields[i];
        f.checked = rows[i].checked;
        f.action = rows[i].action;
        // The row's own flag decides which half of the field is taken: a text leaves the items
        // alone, a list leaves the text and separator alone.
        if (!rows[i].lines) {
            f.text = BytesToText(rows[i].text.View());
            f.separator = BytesToText(rows[i].separator.View());
            continue;
        }
        // One item a line; empty lines give none.
        f.items.clear();
        std::string item;
        // The added newline closes the last item, which would otherwise be lost: "a", an empty
        // line and "b" give the two items a and b.
        for (const char ch : BytesToText(rows[i].text.View()) + "\n") {
            if (ch != '\n') {
                item += ch;
            } else if (!item.empty()) {
                f.items.push_back(item);
                item.clear();
            }
        }
    }
}
