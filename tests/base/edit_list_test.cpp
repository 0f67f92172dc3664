// SPDX-License-Identifier: MIT
// The one list of edits: where they stand, what the new bytes are, and
// which lists would write one edit over another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit_list.h"
#include "fault_hooks.h"

namespace {

// One edit at an offset of the original: take out removed bytes and put bytes there. With removed
// 0 it is an insert, and with empty bytes a removal.
struct E {
    std::size_t at, removed;
    std::string bytes;
};

struct EditCase {
    const char* name;
    std::vector<E> edits; // in the order they are added
    std::string expected; // "0123456789" edited
    bool disjoint = true;
};

EditList ListOf(const std::vector<E>& edits)
{
    EditList list;
    for (const E& e : edits)
        EXPECT_TRUE(list.Add(e.at, e.removed, e.bytes));
    return list;
}

} // namespace

TEST(EditList, GivesTheOriginalWithTheEditsMade)
{
    const std::string original = "0123456789";
    const EditCase cases[] = {
        {"none", {}, "0123456789"},
        {"a replace", {{2, 3, "ab"}}, "01ab56789"},
        {"an insert and a removal", {{10, 0, "end"}, {0, 1, ""}}, "123456789end"},
        {"added out of order", {{8, 1, "x"}, {1, 1, "y"}, {4, 2, "zz"}}, "0y23zz67x9"},
        {"two inserts at one offset stay in the order added", {{5, 0, "a"}, {5, 0, "b"}}, "01234ab56789"},
        {"an insert before a replace at its offset", {{5, 0, "i"}, {5, 2, "r"}}, "01234ir789"},
        {"overlapping", {{2, 4, "a"}, {4, 1, "b"}}, "", false},
        {"past the end", {{9, 2, "a"}}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EditList list = ListOf(c.edits);
        // The size is needed because an edit reaching past the end is refused as well: {9, 2}
        // would end at 11 of 10 bytes. Lists that fail here are not applied.
        ASSERT_EQ(list.Disjoint(original.size()), c.disjoint);
        if (!c.disjoint)
            continue;
        EXPECT_EQ(list.Apply(original), c.expected);
        EXPECT_EQ(list.NewSize(original.size()), c.expected.size());
        // The buffer has exactly the new size, and the filler shows any byte that Apply leaves
        // unwritten.
        std::string out(c.expected.size(), '?');
        list.Apply(reinterpret_cast<const BYTE*>(original.data()), original.size(),
                   reinterpret_cast<BYTE*>(out.data()));
        EXPECT_EQ(out, c.expected);
    }
}

TEST(EditList, StopsWhereAPieceSaysSoAndRefusesWithoutABuffer)
{
    const EditList list = ListOf({{2, 1, "x"}, {6, 0, "y"}});
    std::vector<std::string> pieces;
    // Kept stretches and edits come in order of offset. After 0-2 and "x", the stretch 3-6 returns
    // false because 3 < 3 does not hold, so "y" at offset 6 is never reached.
    const bool whole = list.ForEachPiece(
        10,
        [&](std::size_t from, std::size_t to) {
            pieces.push_back(std::to_string(from) + "-" + std::to_string(to));
            return from < 3;
        },
        [&](const EditList::Edit& e) {
            pieces.emplace_back(e.View());
            return true;
        });
    EXPECT_FALSE(whole);
    EXPECT_EQ(pieces, (std::vector<std::string>{"0-2", "x", "3-6"}));

    EditList refused;
    // While the hook lives it refuses every allocation, so Add has to report failure and leave no
    // half-made edit in the list.
    fixture::ScopedAllocHook hook([](std::size_t) { return true; });
    EXPECT_FALSE(refused.Add(0, 0, "z"));
    EXPECT_TRUE(refused.Empty());
}
