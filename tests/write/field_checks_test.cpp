// SPDX-License-Identifier: MIT
// The values longer than IIM allows, each named with its length and limit.
#include <gtest/gtest.h>
#include <string>

#include "field_checks.h"
#include "iptc_data.h"
#include "jpeg_builder.h"
#include "temp_dir.h"

namespace {

// One 'x' is one byte, so n is the byte count that the checks compare with a limit.
CString Of(std::size_t n)
{
    return CString(std::string(n, 'x'));
}

} // namespace

// Order counts, because whole vectors are compared.
TEST(OverlongValues, NamesEachValuePastItsLimitAndNoOther)
{
    struct Case {
        const char* name;
        void (*edit)(CIptcData&);
        std::vector<std::string> described;
    };
    const Case cases[] = {
        {"NothingLong", [](CIptcData&) {}, {}},
        {"AtTheLimit",
         [](CIptcData& r) {
             // A value as long as its limit must not be listed: 32 for the by-line, 2000 for the
             // caption and 64 for one keyword.
             r.m_strByline = Of(32);
             r.m_strCaption = Of(2000);
             r.m_strDateCreated = "20240501";
             r.m_saKeywords.Add(Of(64));
         },
         {}},
        {"OneByteOver",
         [](CIptcData& r) {
             r.m_strCategory = "ABCD";
             // The category is set first, yet the caption is expected first, so the order of the
             // results does not follow the order of the edits.
             r.m_strCaption = Of(2001);
         },
         {"Caption (2:120) is 2001 bytes long; IIM allows 2000",
          "Category (2:15) is 4 bytes long; IIM allows 3"}},
        // Bytes, not characters: 17 letters of two bytes are 34.
        {"CountsBytes",
         [](CIptcData& r) {
             std::string city;
             for (int i = 0; i < 17; ++i)
                 city += "\xC3\xB8";
             r.m_strCity = CString(city);
         },
         {"City (2:90) is 34 bytes long; IIM allows 32"}},
        {"ListItems",
         [](CIptcData& r) {
             r.m_saKeywords.Add("short");
             // Items are counted from 1 in the description: "short" is item 1 and fits, so this
             // one is named as item 2.
             r.m_saKeywords.Add(Of(65));
             r.m_saSupplementalCategories.Add(Of(33));
         },
         {"Supplemental Categories item 1 (2:20) is 33 bytes long; IIM allows 32",
          "Keywords item 2 (2:25) is 65 bytes long; IIM allows 64"}},
    };
    for (const auto& c : cases) {
        CIptcData r;
        c.edit(r);
        std::vector<std::string> described;
        for (const OverlongValue& v : OverlongValues(r)) {
            described.push_back(Describe(v));
            EXPECT_GT(v.bytes, v.limit) << c.name;
        }
        EXPECT_EQ(described, c.described) << c.name;
    }
}

TEST(OverlongValues, AreStillSavedWhole)
{
    TempDir dir;
    const std::string path = dir.File("photo.jpg");
    // The photo starts with a City dataset, so the save below has an IPTC block to replace and
    // needs no create flag.
    fixture::WriteFile(path, fixture::JfifWithIptc({fixture::Ds(90, "Oslo")}));
    CIptcData r;
    r.m_strCity = Of(40);
    // Stops the test before element 0 of an empty result is read.
    ASSERT_EQ(OverlongValues(r).size(), 1u);
    EXPECT_EQ(OverlongValues(r)[0].key, std::string("city"));
    ASSERT_TRUE(r.SaveToFile(CString(path)));
    CIptcData back;
    ASSERT_TRUE(back.LoadFromFile(CString(path)));
    // 40 bytes against a limit of 32 must come back uncut: the check reports and the save does not
    // shorten.
    EXPECT_EQ(back.m_strCity, Of(40));
}
