// SPDX-License-Identifier: MIT
#include "list_editor.h"

#include <cstddef>

#include "status_texts.h"

namespace {

// The index in the record's list of the list box's entry: equal entries
// stand in the list box in the record's order (each goes behind its
// equals), so the n-th equal entry is the n-th equal item.
int RecordIndex(const CListBox& box, const CStringArray& list, int entry)
{
    CString text;
    box.GetText(entry, text);
    // Counts the equal entries above this one. With a, a, b in the box and b, a, a in the record,
    // entry 1 has nth 1, so the match at index 1 is passed over and index 2 is returned.
    int nth = 0;
    for (int i = 0; i < entry; ++i) {
        CString other;
        box.GetText(i, other);
        nth += other == text ? 1 : 0;
    }
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == text && nth-- == 0)
            return i;
    return -1;
}

std::vector<int> Selection(const CListBox& box)
{
    std::vector<int> selected(static_cast<std::size_t>(box.GetSelCount()));
    if (!selected.empty())
        box.GetSelItems(static_cast<int>(selected.size()), selected.data());
    return selected;
}

void SelectOnly(CListBox& box, int entry)
{
    // An index of -1 addresses every entry, so the whole selection is cleared before the one entry
    // is selected.
    box.SetSel(-1, FALSE);
    box.SetSel(entry, TRUE);
}

} // namespace

ListEditResult AddListItem(CWnd* owner, CListBox& box, CSession& session, std::size_t row, const ListWords& w,
                           const std::vector<CString>& words)
{
    CString item;
    // Keywords come several to a box, as "stalls, crowd; market".
    const bool several = row == KeyRow("keywords");
    // A cancelled box and an empty item both end here, with nothing changed and nothing to say.
    if (!InputBox(owner, "Add " + w.item, "New " + w.item + ":", item, words, several ? ",;" : "") ||
        item.IsEmpty())
        return {};
    if (!several) {
        if (session.AddItem(row, item) == CSession::ListChange::AlreadyThere)
            return {status_text::ItemAlreadyThere(w, item), false};
        // AddString returns the place the box gave the entry, which need not be the end.
        SelectOnly(box, box.AddString(item));
        return {status_text::ItemAdded(w, item), true};
    }
    const CSession::ItemsAdded added = session.AddItems(row, item);
    // Nothing was new: the status names the first item that was there already, or stays empty when
    // the text held no item at all.
    if (added.added.empty())
        return {added.there.empty() ? std::string() : status_text::ItemAlreadyThere(w, added.there.front()),
                false};
    int last = -1;
    for (const CString& one : added.added)
        last = box.AddString(one);
    // The index is used only for a single item. After several, the selection is left to the box.
    if (added.added.size() == 1)
        SelectOnly(box, last);
    return {added.added.size() == 1 ? status_text::ItemAdded(w, added.added.front())
                                    : status_text::ItemsAdded(w, added.added),
            true};
}

ListEditResult EditListItem(CWnd* owner, CListBox& box, CSession& session, std::size_t row,
                            const ListWords& w)
{
    const std::vector<int> selected = Selection(box);
    if (selected.empty())
        return {status_text::SelectItemToEdit(w), false};
    const CStringArray& items = session.Edited().Items(row);
    // With several entries selected, only the first is edited.
    const int entry = selected.front();
    const int index = RecordIndex(box, items, entry);
    if (index < 0)
        return {};
    // A copy, taken before the session changes the list, so that the status can still name the old
    // text.
    const CString before = items[index];
    CString item = before;
    if (!InputBox(owner, "Edit " + w.item, w.title + ":", item))
        return {};
    // The session decides first. The box is touched only after Done, so a refused edit leaves both
    // as they were.
    switch (session.EditItem(row, index, item)) {
    case CSession::ListChange::Done: break;
    case CSession::ListChange::Empty: return {status_text::ItemCannotBeEmpty(w), false};
    case CSession::ListChange::AlreadyThere: return {status_text::ItemAlreadyThere(w, item), false};
    default: return {};
    }
    // Taken out and added again, so that the box places the new text itself.
    box.DeleteString(entry);
    SelectOnly(box, box.AddString(item));
    return {status_text::ItemChanged(w, before, item), true};
}

ListEditResult RemoveListItems(CListBox& box, CSession& session, std::size_t row, const ListWords& w)
{
    const std::vector<int> selected = Selection(box);
    if (selected.empty())
        return {status_text::SelectItemsToRemove(w), false};
    // The record's indexes of the entries, all taken before any goes.
    std::vector<int> indexes;
    for (const int entry : selected)
        indexes.push_back(RecordIndex(box, session.Edited().Items(row), entry));
    session.RemoveItems(row, indexes);
    // From the last entry up, as each deletion moves those below it: with 1 and 3 selected,
    // deleting 1 first would turn 3 into 2.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        box.DeleteString(*it);
    return {status_text::ItemsRemoved(w, selected.size()), true};
}
