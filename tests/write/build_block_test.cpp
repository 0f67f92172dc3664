// SPDX-License-Identifier: MIT
// Building the block as a save builds it: the record's datasets in the
// field table's order, and the block they make.
#include <gtest/gtest.h>

#include "iptc_data.h"
#include "iptc_fields.h"
#include "jpeg_builder.h"
#include "save_block.h"

using namespace fixture;

namespace {

// A more field's value: a text field's, or an item added to a list.
void More(CIptcData& r, std::string_view key, const char* value)
{
    const std::size_t row = RowOf(key);
    if (kFields[row].IsList())
        r.Items(row).Add(value);
    else
        r.Text(row) = value;
}

// The block a save creates for the record, as it stands in the file.
Bytes Created(const CIptcData& record)
{
    BlockContent content;
    EXPECT_TRUE(ContentForCreate(record, content).Ok());
    Bytes out(content.BlockBytes(), '\0');
    WriteBlock(content, reinterpret_cast<BYTE*>(out.data()));
    return out;
}

const Bytes kRecordVersion = Ds(0, Bytes("\x00\x04", 2));

// The record's datasets without its empty fields, which a created block
// leaves out (the photo held none of them).
Bytes WithoutEmptyFields(const CIptcData& record)
{
    Bytes all = RecordDatasets(record);
    for (std::size_t row = 0; row < kFirstMoreRow; ++row)
        if (const std::size_t at = all.find(Ds(kFields[row].dataset, ""));
            !kFields[row].IsList() && at != Bytes::npos)
            all.erase(at, 5);
    return all;
}

} // namespace

TEST(BlockBuilder, EmptyRecordGivesSixteenEmptyDatasetsIn80Bytes)
{
    const Bytes datasets = RecordDatasets(CIptcData{});
    ASSERT_EQ(datasets.size(), 80u);
    const BYTE order[] = {15, 116, 40, 105, 122, 120, 103, 101, 95, 90, 55, 5, 115, 110, 85, 80};
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(datasets.substr(5 * i, 5), Ds(order[i], "")) << "dataset " << i;
}

TEST(BlockBuilder, ListsComeFirstInTheRecordsOrder)
{
    CIptcData r;
    r.m_saKeywords.Add("a");
    r.m_saKeywords.Add("bc");
    r.m_saSupplementalCategories.Add("x");
    const Bytes datasets = RecordDatasets(r);
    EXPECT_EQ(datasets.size(), 99u);
    EXPECT_EQ(datasets.substr(0, 24), Ds(25, "a") + Ds(25, "bc") + Ds(20, "x") + Ds(15, ""));
}

TEST(BlockBuilder, BylineEndsTheSixteenAndZeroBytesCount)
{
    CIptcData r;
    r.m_strByline = "ab";
    r.m_strCaption = CString("a\0b", 3);
    const Bytes datasets = RecordDatasets(r);
    EXPECT_EQ(datasets.size(), 85u);
    EXPECT_EQ(datasets.substr(datasets.size() - 7), Ds(80, "ab"));
    EXPECT_NE(datasets.find(Ds(120, Bytes("a\0b", 3))), Bytes::npos);
}

// The more fields IIM holds stand behind the sixteen, by dataset number; a
// text field without a value gives no dataset, a list its items in the
// record's order.
TEST(BlockBuilder, MoreFieldsStandBehindTheSixteenByNumber)
{
    CIptcData r;
    More(r, "subLocation", "Bryggen");
    More(r, "intellectualGenre", "000:Current");
    More(r, "subjectCodes", "IPTC:01000000");
    More(r, "subjectCodes", "IPTC:15000000");
    EXPECT_EQ(RecordDatasets(r).substr(75), Ds(80, "") + Ds(4, "000:Current") + Ds(12, "IPTC:01000000") +
                                                Ds(12, "IPTC:15000000") + Ds(92, "Bryggen"));
}

// A created block: its length, 2:00, the record's datasets (the empty
// fields left out, UTF-8 declared where a value needs it), and a pad byte when the
// datasets' length is odd.
TEST(BlockBuilder, ACreatedBlockHoldsTheRecordBehindItsVersion)
{
    CIptcData plain;
    plain.m_strByline = "Ann";
    CIptcData utf8 = plain;
    utf8.m_strCity = "Troms\xC3\xB8";
    const struct {
        const char* name;
        CIptcData record;
        Bytes datasets;
    } rows[] = {
        {"Empty", CIptcData{}, kRecordVersion + WithoutEmptyFields(CIptcData{})},
        {"Plain", plain, kRecordVersion + WithoutEmptyFields(plain)},
        {"Utf8", utf8,
         Bytes("\x1C\x01\x5A\x00\x03\x1B\x25\x47", 8) + kRecordVersion + WithoutEmptyFields(utf8)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes pad(row.datasets.size() & 1, '\0');
        EXPECT_EQ(Created(row.record), Be16(static_cast<unsigned>(row.datasets.size())) + row.datasets + pad);
    }
}

TEST(BlockBuilder, DatasetsBeyond65535BytesAreNotMadeIntoABlock)
{
    CIptcData r;
    r.m_strCaption = CString(std::string(30000, 'c'));
    r.m_strHeadline = CString(std::string(30000, 'h'));
    r.m_strCity = CString(std::string(30000, 'y'));
    BlockContent content;
    EXPECT_TRUE(ContentForCreate(r, content).Is(IptcStatus::BlockTooLarge));
}
