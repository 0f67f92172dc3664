// SPDX-License-Identifier: MIT
// Building the block: its byte layout, its order, and what happens when a
// buffer cannot be had.
#include <gtest/gtest.h>

#include "fault_hooks.h"
#include "heap.h"
#include "iptc_data.h"
#include "iptc_fields.h"
#include "jpeg_builder.h"
#include "save_plan.h"

using namespace fixture;

namespace {

Bytes Build(const CIptcData& record)
{
    UINT32 size = 0;
    BYTE* block = record.BuildBlock(size);
    EXPECT_NE(block, nullptr);
    Bytes out(reinterpret_cast<const char*>(block), size);
    heap::Free(block);
    return out;
}

// A more field's value: a text field's, or an item added to a list.
void More(CIptcData& r, std::string_view key, const char* value)
{
    const std::size_t row = RowOf(key);
    if (kFields[row].IsList())
        r.Items(row).Add(value);
    else
        r.Text(row) = value;
}

// Refuses the nth allocation, counted from 1.
struct ScopedAllocFailure : ScopedAllocHook {
    explicit ScopedAllocFailure(int nth) : ScopedAllocHook(RefuseNthAllocation(nth)) {}
};

} // namespace

TEST(BuildBlock, EmptyRecordGivesSixteenEmptyDatasetsIn82Bytes)
{
    const Bytes block = Build(CIptcData{});
    ASSERT_EQ(block.size(), 82u);
    EXPECT_EQ(block.substr(0, 2), Be16(80));
    const BYTE order[] = {15, 116, 40, 105, 122, 120, 103, 101, 95, 90, 55, 5, 115, 110, 85, 80};
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(block.substr(2 + 5 * i, 5), Ds(order[i], "")) << "dataset " << i;
}

TEST(BuildBlock, ListsComeFirstLastItemFirst)
{
    CIptcData r;
    r.m_saKeywords.Add("a");
    r.m_saKeywords.Add("bc");
    r.m_saSupplementalCategories.Add("x");
    const Bytes block = Build(r);
    EXPECT_EQ(block.substr(0, 2), Be16(99));
    EXPECT_EQ(block.substr(2, 24), Ds(25, "bc") + Ds(25, "a") + Ds(20, "x") + Ds(15, ""));
}

TEST(BuildBlock, BylineEndsTheBlockAndZeroBytesCount)
{
    CIptcData r;
    r.m_strByline = "ab";
    r.m_strCaption = CString("a\0b", 3);
    const Bytes block = Build(r);
    EXPECT_EQ(block.substr(0, 2), Be16(85));
    EXPECT_EQ(block.substr(block.size() - 7), Ds(80, "ab"));
    EXPECT_NE(block.find(Ds(120, Bytes("a\0b", 3))), Bytes::npos);
}

// The more fields IIM holds stand behind the sixteen, by dataset number; a
// text field without a value gives no dataset, a list its items last first
// (and the save, straight from the table, the same in the record's order).
TEST(BuildBlock, MoreFieldsStandBehindTheSixteenByNumber)
{
    CIptcData r;
    More(r, "subLocation", "Bryggen");
    More(r, "intellectualGenre", "000:Current");
    More(r, "subjectCodes", "IPTC:01000000");
    More(r, "subjectCodes", "IPTC:15000000");
    const Bytes more =
        Ds(4, "000:Current") + Ds(12, "IPTC:15000000") + Ds(12, "IPTC:01000000") + Ds(92, "Bryggen");
    const Bytes block = Build(r);
    EXPECT_EQ(block.substr(0, 2), Be16(80 + more.size()));
    EXPECT_EQ(block.substr(block.size() - more.size() - 5), Ds(80, "") + more);
    EXPECT_EQ(RecordDatasets(r).substr(80),
              Ds(4, "000:Current") + Ds(12, "IPTC:01000000") + Ds(12, "IPTC:15000000") + Ds(92, "Bryggen"));
}

TEST(PrependDataset, EncodesInFrontOfTheAccumulation)
{
    UINT32 total = 0;
    BYTE* acc = CIptcData::PrependDataset(nullptr, 25, total, "abc");
    acc = CIptcData::PrependDataset(acc, 116, total, "");
    ASSERT_EQ(total, 13u);
    EXPECT_EQ(Bytes(reinterpret_cast<char*>(acc), total), Ds(116, "") + Ds(25, "abc"));
    heap::Free(acc);
}

TEST(BuildBlock, ADatasetWithoutABufferIsLeftOutAndTheLengthAgrees)
{
    CIptcData r;
    r.m_strByline = "first"; // made first: the first allocation
    ScopedAllocFailure fail(1);
    UINT32 size = 0;
    BYTE* b = r.BuildBlock(size);
    ASSERT_NE(b, nullptr);
    const Bytes got(reinterpret_cast<char*>(b), size);
    heap::Free(b);
    EXPECT_EQ(got.size(), 77u); // the fifteen other datasets, all empty
    EXPECT_EQ(got.substr(0, 2), Be16(75));
    EXPECT_EQ(got.find(Bytes("\x1C\x02\x50", 3)), Bytes::npos);
}

TEST(BuildBlock, NoBufferForTheFinishedBlockGivesNull)
{
    ScopedAllocFailure fail(17); // sixteen datasets, then the block
    UINT32 size = 99;
    EXPECT_EQ(CIptcData{}.BuildBlock(size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST(BuildBlock, DatasetsBeyond65535BytesAreNotMadeIntoABlock)
{
    CIptcData r;
    r.m_strCaption = CString(std::string(40000, 'c'));
    r.m_strHeadline = CString(std::string(40000, 'h'));
    UINT32 size = 99;
    EXPECT_EQ(r.BuildBlock(size), nullptr);
    EXPECT_EQ(size, 0u);
}

// The save builds its datasets straight from the field table; the public
// builder, handed the record with its lists reversed, gives the same bytes.
TEST(BuildBlock, TheSavesDatasetsAreTheBuildersForTheReversedLists)
{
    auto reversed = [](const CIptcData& r) {
        CIptcData out = r;
        for (CStringArray* list : {&out.m_saKeywords, &out.m_saSupplementalCategories}) {
            const CStringArray items = *list;
            list->RemoveAll();
            for (int i = items.GetSize(); i-- > 0;)
                list->Add(items[i]);
        }
        return out;
    };
    std::vector<CIptcData> records(4);
    records[1].m_strByline = "Ann";
    records[1].m_strCity = "Troms\xC3\xB8";
    records[1].m_saKeywords.Add("a");
    records[1].m_saKeywords.Add("bc");
    records[1].m_saKeywords.Add("a");
    records[1].m_saSupplementalCategories.Add("x");
    records[2].m_strCaption = CString("\0\xFF\x1C\x02\x50\0", 6);
    records[2].m_saKeywords.Add(CString("\0", 1));
    records[2].m_saKeywords.Add("");
    records[3].m_strCaption = CString(std::string(0x7FFF, 'c'));
    for (int i = 0; i < 300; ++i)
        records[3].m_saSupplementalCategories.Add(CString(std::to_string(i)));
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(RecordDatasets(records[i]), Build(reversed(records[i])).substr(2));
    }
}
