// SPDX-License-Identifier: MIT
#include "edit_list.h"

#include <algorithm>
#include <cstring>

// Turns a sorted list of edits into the new size and the new bytes. Both forms of Add insert by
// offset, Disjoint checks the finished list against the original's size, and both forms of Apply
// walk it through ForEachPiece. Disjoint must hold before NewSize or Apply is relied on, since
// these check no bounds themselves.
bool EditList::Add(std::size_t at, std::size_t removed, std::size_t size, BYTE*& out)
{
    Edit e;
    e.at = at;
    e.removed = removed;
    e.size = size;
    // One byte is asked for even when size is 0, so that null means failure alone.
    e.bytes.reset(static_cast<BYTE*>(heap::Alloc(size ? size : 1)));
    if (!e.bytes)
        return false;
    out = e.bytes.get();
    const auto place = std::upper_bound(m_edits.begin(), m_edits.end(), at,
                                        [](std::size_t o, const Edit& t) { return o < t.at; });
    m_edits.insert(place, std::move(e));
    return true;
}

bool EditList::Add(std::size_t at, std::size_t removed, std::string_view bytes)
{
    BYTE* out = nullptr;
    if (!Add(at, removed, bytes.size(), out))
        return false;
    if (!bytes.empty())
        std::memcpy(out, bytes.data(), bytes.size());
    return true;
}

std::size_t EditList::NewSize(std::size_t oldSize) const
{
    for (const Edit& e : m_edits)
        oldSize = oldSize - e.removed + e.size;
    return oldSize;
}

// The list is sorted, so from is the end of the last removed run: after an edit at 4 that removes
// 3, one at 7 passes and one at 6 fails. Comparing removed with oldSize - at avoids a sum that
// could overflow.
bool EditList::Disjoint(std::size_t oldSize) const
{
    std::size_t from = 0;
    for (const Edit& e : m_edits) {
        if (e.at < from || e.at > oldSize || e.removed > oldSize - e.at)
            return false;
        from = e.at + e.removed;
    }
    return true;
}

void EditList::Apply(const BYTE* original, std::size_t oldSize, BYTE* out) const
{
    ForEachPiece(
        oldSize,
        [&](std::size_t from, std::size_t to) {
            std::memcpy(out, original + from, to - from);
            out += to - from;
            return true;
        },
        [&](const Edit& e) {
            std::memcpy(out, e.Data(), e.size);
            out += e.size;
            return true;
        });
}

std::string EditList::Apply(std::string_view original) const
{
    std::string out;
    out.reserve(NewSize(original.size()));
    ForEachPiece(
        original.size(),
        [&](std::size_t from, std::size_t to) {
            out.append(original.substr(from, to - from));
            return true;
        },
        [&](const Edit& e) {
            out.append(e.View());
            return true;
        });
    return out;
}
