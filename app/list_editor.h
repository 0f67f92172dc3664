// SPDX-License-Identifier: MIT
// Editing one of the record's lists in its list box, the same in every
// window that shows one: Insert adds an item, F2 edits the selected one,
// Delete removes the selected; the session takes each change at once and
// the list box follows it.
#pragma once

#include <string>
#include <vector>

#include "session.h"
#include "status_texts.h"
#include "ui.h"

using ListWords = status_text::ItemWords;

// What an edit did: the status line's text (empty: nothing to say), and
// whether the record changed.
struct ListEditResult {
    std::string status;
    bool changed = false;
};

// Asks for a new item (the words offered as completion) and adds it.
ListEditResult AddListItem(CWnd* owner, CListBox& box, CSession& session, std::size_t row, const ListWords& w,
                           const std::vector<CString>& words);
// Asks for the first selected item's new text.
ListEditResult EditListItem(CWnd* owner, CListBox& box, CSession& session, std::size_t row,
                            const ListWords& w);
ListEditResult RemoveListItems(CListBox& box, CSession& session, std::size_t row, const ListWords& w);
