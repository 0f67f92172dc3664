// SPDX-License-Identifier: MIT
#include "session.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "field_checks.h"
#include "iptc_fields.h"
#include "status_texts.h"
#include "xmp_fields.h"

using status_text::DisplayName;

namespace {

bool Contains(const CStringArray& list, const CString& item)
{
    for (const CString& s : list)
        if (s == item)
            return true;
    return false;
}

// Two paths name one file when they lead to the same inode; a path to no
// file is compared as written.
bool SameFile(const CString& a, const CString& b)
{
    std::error_code ec;
    const bool same = std::filesystem::equivalent(a.Str(), b.Str(), ec);
    return ec ? a == b : same;
}

} // namespace

void CSession::SetText(std::size_t row, const CString& value)
{
    m_edited.Text(row) = value;
}

CSession::ListChange CSession::AddItem(std::size_t row, const CString& item)
{
    if (item.IsEmpty())
        return ListChange::Empty;
    CStringArray& items = m_edited.Items(row);
    if (Contains(items, item))
        return ListChange::AlreadyThere;
    items.Add(item);
    return ListChange::Done;
}

CSession::ItemsAdded CSession::AddItems(std::size_t row, const CString& typed)
{
    ItemsAdded r;
    const std::string text = typed.Str();
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t end = std::min(text.find_first_of(",;", from), text.size());
        std::size_t a = from, b = end;
        while (a < b && std::isspace(static_cast<unsigned char>(text[a])))
            ++a;
        while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1])))
            --b;
        const CString item(text.substr(a, b - a));
        if (AddItem(row, item) == ListChange::Done)
            r.added.push_back(item);
        else if (!item.IsEmpty() && std::find(r.added.begin(), r.added.end(), item) == r.added.end())
            r.there.push_back(item);
        from = end + 1;
    }
    return r;
}

CSession::ListChange CSession::EditItem(std::size_t row, int index, const CString& item)
{
    CStringArray& items = m_edited.Items(row);
    if (index < 0 || index >= items.GetSize())
        return ListChange::NoSuchItem;
    if (items[index] == item)
        return ListChange::Unchanged;
    if (item.IsEmpty())
        return ListChange::Empty;
    if (Contains(items, item))
        return ListChange::AlreadyThere;
    items[index] = item; // in its place: the record keeps the file's order
    return ListChange::Done;
}

void CSession::RemoveItems(std::size_t row, std::vector<int> indexes)
{
    CStringArray& items = m_edited.Items(row);
    // From the last, so that the items before keep their places.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
        if (*it >= 0 && *it < items.GetSize())
            items.RemoveAt(*it);
}

std::vector<const char*> CSession::Differing() const
{
    std::vector<const char*> keys;
    for (std::size_t row = 0; row < kFieldCount; ++row)
        if (!m_edited.SameRow(m_shown, row))
            keys.push_back(kFields[row].key);
    return keys;
}

CSession::Leave CSession::BeforeLeaving() const
{
    if (!Differs())
        return Leave::Go;
    // Typed before any photo was loaded: there is no file to save to.
    return HasPhoto() ? Leave::AskSave : Leave::AskDiscard;
}

std::string CSession::LeaveQuestion() const
{
    return HasPhoto() ? status_text::AskSaveChanges(DisplayName(m_path)) : status_text::AskDiscardUnloaded();
}

CSession::LoadResult CSession::Load(const CString& path)
{
    LoadResult r;
    const std::string name = DisplayName(path);
    // The file goes into a fresh record, which replaces the session's only
    // when the load succeeds: a failed load leaves what was typed.
    // One read gives the record as readers see it (IIM, XMP and Exif
    // reconciled), where each value came from, and the stamp.
    CIptcData loaded;
    CLoadedPhoto photo;
    const BOOL ok = loaded.LoadFromFile(path, &r.outcome, photo);
    const CFileStamp stamp = photo.m_stamp;
    const PhotoSources sources = photo.m_sources;
    photo.Release();
    if (!ok && !IsNoIptcBlock(r.outcome.status)) {
        r.status = status_text::LoadFailed(r.outcome, name);
        return r;
    }
    // A file without an IPTC block loads with what its XMP and Exif hold
    // (an empty record without them), ready to be saved with a new block.
    r.ok = true;
    m_unreadable = CString();
    m_edited = loaded;
    m_shown = loaded;
    m_path = path;
    m_stamp = stamp;
    const bool block = ok && r.outcome.status == IptcStatus::Loaded;
    r.status = block                          ? status_text::Loaded(loaded, name)
               : status_text::IsEmpty(loaded) ? status_text::NoIptcData(name)
                                              : status_text::LoadedWithoutBlock(loaded, name);
    // Where the sources disagree, which one each shown value came from.
    m_sourceNote = status_text::Sources(sources);
    m_unreadableXmp = sources.unreadable > 0;
    r.status += m_sourceNote;
    // A save in place cut short that the load undid first (or could not).
    if (const std::string found = PutBackMessage(r.outcome); !found.empty())
        r.status += "; " + found;
    return r;
}

CSession::LoadResult CSession::StepTo(const CString& path)
{
    LoadResult r = Load(path);
    if (r.ok)
        return r;
    // The last photo saved stays, for a paste into the next one.
    m_path = CString();
    m_stamp = CFileStamp();
    m_shown = CIptcData();
    m_edited = CIptcData();
    m_sourceNote.clear();
    m_unreadableXmp = false;
    m_unreadable = path;
    m_unreadableWhy = r.status;
    return r;
}

std::string CSession::Refused(SaveAsk ask, const CString& path)
{
    const std::string name = DisplayName(path);
    switch (ask) {
    case SaveAsk::WriteIntoOther: return status_text::KeptItsFields(name);
    case SaveAsk::OverwriteChange: return status_text::KeptOthersChange(name);
    case SaveAsk::AddIptc: return status_text::StillNoIptc(name);
    case SaveAsk::ReplaceXmp: return status_text::XmpNotReplaced(name);
    case SaveAsk::None: break;
    }
    return std::string();
}

CSession::SaveResult CSession::Save(const CString& path)
{
    return Save(path, SaveAnswers());
}

CSession::SaveResult CSession::Save(const CString& path, const SaveAnswers& answers)
{
    SaveResult r;
    const std::string name = DisplayName(path);
    if (!HasPhoto() && !m_unreadable.IsEmpty() && SameFile(path, m_unreadable)) {
        r.status = status_text::NotSavedUnreadable(m_unreadableWhy);
        return r;
    }
    // Fields go into another photo only by choice.
    const bool own = HasPhoto() && SameFile(path, m_path);
    if (HasPhoto() && !own && !answers.writeIntoOther) {
        r.ask = SaveAsk::WriteIntoOther;
        r.question = status_text::AskWriteIntoOther(DisplayName(m_path), name);
        return r;
    }
    std::string date;
    if (!NormalizeIimDate(m_edited.m_strDateCreated.View(), date)) {
        r.status = status_text::NotADate(m_edited.m_strDateCreated);
        return r;
    }
    m_edited.m_strDateCreated = date;

    // Only the file the fields came from is checked for a change by
    // another program since the load; a copy into another photo replaces
    // what it holds.
    if (own && m_unreadableXmp && !answers.replaceXmp && !answers.keepXmp) {
        r.ask = SaveAsk::ReplaceXmp;
        r.question = status_text::AskReplaceXmp(name);
        return r;
    }
    const CFileStamp* loaded = own && !answers.overwriteChange ? &m_stamp : nullptr;
    IptcOutcome outcome;
    BOOL ok = m_edited.SaveToFile(path, &outcome, answers.addIptc ? TRUE : FALSE, loaded,
                                  own && answers.replaceXmp ? TRUE : FALSE);
    if (!ok && outcome.status == IptcStatus::FileChanged) {
        r.ask = SaveAsk::OverwriteChange;
        r.question = status_text::AskOverwriteChange(name);
        return r;
    }
    if (!ok && outcome.status == IptcStatus::NoBlockToReplace) {
        // A photo without IPTC data gets a new block, but only when asked.
        r.ask = SaveAsk::AddIptc;
        r.question = status_text::AskAddIptc(name);
        return r;
    }
    if (!ok) {
        r.status = status_text::SaveFailed(outcome, name);
        return r;
    }
    r.saved = true;
    r.status = status_text::Saved(outcome, name, answers.addIptc, m_edited);
    // The record now is what the file holds, and the next save starts from
    // the file as saved.
    m_shown = m_edited;
    m_path = path;
    m_unreadableXmp = own && m_unreadableXmp && !answers.replaceXmp;
    CFileStamp::OfPath(path, m_stamp);
    m_stationery = m_edited;
    m_stationeryPath = path;
    m_haveStationery = true;
    return r;
}

CSession::PasteResult CSession::PasteStationery()
{
    PasteResult r;
    if (!m_haveStationery) {
        r.status = status_text::kNothingToPaste;
        return r;
    }
    // The window's first page alone: a field of the page of more fields
    // is not pasted unseen.
    for (std::size_t row = 0; row < kFirstMoreRow; ++row) {
        const CString& given = m_stationery.Text(row);
        if (!kFields[row].IsList() && m_edited.Text(row).IsEmpty() && !given.IsEmpty()) {
            m_edited.Text(row) = given;
            r.filled.push_back(row);
        }
    }
    // The lists in the window's words, keywords first.
    std::vector<std::string> parts;
    for (const std::size_t row : {KeyRow("keywords"), KeyRow("supplementalCategories")}) {
        std::size_t n = 0;
        for (const CString& item : m_stationery.Items(row))
            if (AddItem(row, item) == ListChange::Done)
                ++n;
        const status_text::ItemWords w = status_text::ListItemWords(row);
        if (n > 0)
            parts.push_back(status_text::Count(n, w.item.c_str(), w.items.c_str()));
        r.listsChanged = r.listsChanged || n > 0;
    }
    r.status = status_text::Pasted(r.filled.size(), parts, DisplayName(m_stationeryPath));
    return r;
}

CSession::PasteResult CSession::PastePrevious()
{
    PasteResult r;
    if (!m_haveStationery) {
        r.status = status_text::kNothingToPaste;
        return r;
    }
    std::size_t lists = 0;
    for (std::size_t row = 0; row < kFirstMoreRow; ++row) {
        if (kFields[row].IsList()) {
            if (!(m_edited.Items(row) == m_stationery.Items(row))) {
                m_edited.Items(row) = m_stationery.Items(row);
                r.listsChanged = true;
                ++lists;
            }
        } else if (!(m_edited.Text(row) == m_stationery.Text(row))) {
            m_edited.Text(row) = m_stationery.Text(row);
            r.filled.push_back(row);
        }
    }
    r.status = status_text::PastedPrevious(r.filled.size() + lists, DisplayName(m_stationeryPath));
    return r;
}

CSession::PasteResult CSession::PastePad(const Pad& pad)
{
    PasteResult r;
    const CIptcData before = m_edited;
    PadPhoto photo{m_path, 1, ReadPhotoFacts(m_path)};
    ApplyPad(pad, photo, m_edited);
    // A box filled on the first page, or any other field changed.
    std::size_t others = 0;
    for (std::size_t row = 0; row < kFieldCount; ++row) {
        if (m_edited.SameRow(before, row))
            continue;
        if (row < kFirstMoreRow && !kFields[row].IsList())
            r.filled.push_back(row);
        else
            ++others;
        r.listsChanged = r.listsChanged || (row < kFirstMoreRow && kFields[row].IsList());
    }
    r.status = status_text::PastedPad(r.filled.size() + others);
    return r;
}
