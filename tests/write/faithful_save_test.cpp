// SPDX-License-Identifier: MIT
// A save changes what the user changed and nothing else that a reader can
// see: lists keep their order, repeated fields the user left alone keep
// every occurrence, an empty Date Created is no invalid date, and a block
// holds one character set. Each table starts from files made by exiftool
// and by the builder, and reads the result with exiftool, exiv2 and our
// load.
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>
#include <vector>

#include "iptc_data.h"
#include "jpeg_builder.h"
#include "save_support.h"
#include "skips.h"
#include "temp_dir.h"

using namespace fixture;
using nlohmann::json;

namespace {

bool NeedPeers(const std::source_location at = std::source_location::current())
{
    return NeedTools({"exiftool", "exiv2"}, "they read the saved photo back", at);
}

std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

// A copy of plain_jfif.jpg that exiftool has written these tags into.
std::string MadeByExifTool(const TempDir& dir, const std::string& args)
{
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, ReadFile(NORVANE_FIXTURES "/plain_jfif.jpg"));
    int status = 0;
    Run("exiftool -q -overwrite_original " + args + " " + Quoted(path) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << args;
    return path;
}

// exiftool's IPTC tags; each value a list of strings, in file order.
std::map<std::string, std::vector<std::string>> ExifToolIptc(const std::string& path)
{
    const json j = json::parse(Run("exiftool -j -a -n -IPTC:All " + Quoted(path) + " 2>/dev/null")).at(0);
    std::map<std::string, std::vector<std::string>> out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "SourceFile")
            continue;
        auto& values = out[it.key()];
        const auto add = [&](const json& v) {
            values.push_back(v.is_string() ? v.get<std::string>() : v.dump());
        };
        if (it.value().is_array())
            for (const auto& v : it.value())
                add(v);
        else
            add(it.value());
    }
    return out;
}

// exiv2's IPTC datasets in file order: key and value bytes as it prints them.
using Exiv2Tags = std::vector<std::pair<std::string, std::string>>;
Exiv2Tags Exiv2Iptc(const std::string& path, std::string* err = nullptr)
{
    const std::string errFile = path + ".err";
    Exiv2Tags out;
    std::istringstream in(Run("exiv2 -pi " + Quoted(path) + " 2>" + Quoted(errFile)));
    // key, type, count, then the value after the count's padding.
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string key, type, count;
        fields >> key >> type >> count;
        const std::size_t at = line.find(count, line.find(type) + type.size()) + count.size();
        out.emplace_back(key, at + 2 <= line.size() ? line.substr(at + 2) : "");
    }
    if (err)
        *err = ReadFile(errFile);
    std::remove(errFile.c_str());
    return out;
}

std::vector<std::string> Exiv2Values(const Exiv2Tags& tags, const std::string& key)
{
    std::vector<std::string> out;
    for (const auto& [k, v] : tags)
        if (k == key)
            out.push_back(v);
    return out;
}

std::vector<std::string> Strings(const CStringArray& a)
{
    std::vector<std::string> out;
    for (const CString& s : a)
        out.emplace_back(s.View());
    return out;
}

CIptcData Load(const std::string& path)
{
    CIptcData r;
    IptcOutcome o;
    EXPECT_TRUE(r.LoadFromFile(CString(path), &o)) << o.Message();
    return r;
}

// Loads, edits and saves the file, as the window and the command line do.
void Edit(const std::string& path, const std::function<void(CIptcData&)>& edit)
{
    CIptcData r = Load(path);
    edit(r);
    IptcOutcome o;
    ASSERT_TRUE(r.SaveToFile(CString(path), &o)) << o.Message();
}

using Strs = std::vector<std::string>;

CStringArray List(const Strs& items)
{
    CStringArray a;
    for (const auto& i : items)
        a.Add(CString(i));
    return a;
}

} // namespace

// ---- Lists stand in the file in the record's order -------------------------

struct ListCase {
    const char* name;
    std::string exiftoolArgs; // empty: the builder's file below
    std::function<void(CIptcData&)> edit;
    Strs keywords;
    Strs categories;
    friend void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }
};

class ListOrder : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListOrder, EveryReaderSeesTheRecordsOrderAndASecondSaveChangesNothing)
{
    if (!NeedPeers())
        return;
    const ListCase& c = GetParam();
    TempDir dir;
    std::string path = dir.File("photo.jpg");
    if (c.exiftoolArgs.empty())
        WriteFile(path, JfifWithIptc({Ds(25, "old"), Ds(20, "old"), Ds(120, "caption")}));
    else
        path = MadeByExifTool(dir, c.exiftoolArgs);
    Edit(path, c.edit);

    const auto tags = ExifToolIptc(path);
    EXPECT_EQ(tags.count("Keywords") ? tags.at("Keywords") : Strs{}, c.keywords);
    EXPECT_EQ(tags.count("SupplementalCategories") ? tags.at("SupplementalCategories") : Strs{},
              c.categories);
    const Exiv2Tags lines = Exiv2Iptc(path);
    EXPECT_EQ(Exiv2Values(lines, "Iptc.Application2.Keywords"), c.keywords);
    EXPECT_EQ(Exiv2Values(lines, "Iptc.Application2.SuppCategory"), c.categories);
    const CIptcData back = Load(path);
    EXPECT_EQ(Strings(back.m_saKeywords), c.keywords);
    EXPECT_EQ(Strings(back.m_saSupplementalCategories), c.categories);

    // The window saves what it loaded: the file stays as it is.
    const Bytes first = ReadFile(path);
    Edit(path, [](CIptcData&) {});
    EXPECT_EQ(ReadFile(path), first);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, ListOrder,
    ::testing::Values(ListCase{"UntouchedListsOfAnExifToolFile",
                               "-Keywords=fjord -Keywords=dusk -Keywords=mountains -Keywords=Norway "
                               "-SupplementalCategories=a -SupplementalCategories=b",
                               [](CIptcData& r) { r.m_strCaption = "edited"; },
                               {"fjord", "dusk", "mountains", "Norway"},
                               {"a", "b"}},
                      ListCase{"AKeywordAppended",
                               "-Keywords=fjord -Keywords=dusk",
                               [](CIptcData& r) { r.m_saKeywords.Add("Norway"); },
                               {"fjord", "dusk", "Norway"},
                               {}},
                      ListCase{"ListsReplacedWithRepeats",
                               "",
                               [](CIptcData& r) {
                                   r.m_saKeywords = List({"c", "a", "b", "a"});
                                   r.m_saSupplementalCategories = List({"z", "y"});
                               },
                               {"c", "a", "b", "a"},
                               {"z", "y"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Repeated fields ---------------------------------------------------------

struct RepeatCase {
    const char* name;
    std::function<void(CIptcData&)> edit;
    Strs bylines;      // what exiftool lists afterwards
    std::string shown; // what our load holds
    // exiv2 leaves out a zero-length dataset at the block's very end, where
    // the By-line stands.
    Strs exiv2Bylines = bylines;
    friend void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }
};

class RepeatedFields : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatedFields, AFieldTheUserLeftAloneKeepsEveryOccurrence)
{
    if (!NeedPeers())
        return;
    const RepeatCase& c = GetParam();
    TempDir dir;
    const std::string path = MadeByExifTool(
        dir, "-By-line=Ann -By-line=Bob -Writer-Editor=X -Writer-Editor=Y -Caption-Abstract=old");
    Edit(path, c.edit);

    const auto tags = ExifToolIptc(path);
    EXPECT_EQ(tags.at("By-line"), c.bylines);
    EXPECT_EQ(tags.at("Writer-Editor"), (Strs{"X", "Y"})); // never touched
    const Exiv2Tags lines = Exiv2Iptc(path);
    EXPECT_EQ(Exiv2Values(lines, "Iptc.Application2.Byline"), c.exiv2Bylines);
    EXPECT_EQ(Exiv2Values(lines, "Iptc.Application2.Writer"), (Strs{"X", "Y"}));
    EXPECT_EQ(Load(path).m_strByline, CString(c.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Saves, RepeatedFields,
    ::testing::Values(
        RepeatCase{"AnUnrelatedEdit", [](CIptcData& r) { r.m_strCaption = "new"; }, {"Ann", "Bob"}, "Bob"},
        RepeatCase{"TheFieldEdited", [](CIptcData& r) { r.m_strByline = "Cy"; }, {"Cy"}, "Cy"},
        // The load shows the last; the first is another value.
        RepeatCase{"SetToTheFirstOccurrence", [](CIptcData& r) { r.m_strByline = "Ann"; }, {"Ann"}, "Ann"},
        RepeatCase{"Emptied", [](CIptcData& r) { r.m_strByline = ""; }, {""}, "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Where the occurrences stand, for any of the sixteen fields.
TEST(RepeatedFieldBytes, StayInOldOrderWhereTheRecordsDatasetWouldStand)
{
    struct Case {
        const char* name;
        Bytes oldBlock; // the old datasets
        std::function<void(CIptcData&)> edit;
        Bytes single; // the record's one dataset in the block...
        Bytes kept;   // ...and what stands in its place
    };
    const Case cases[] = {
        {"BylinesAroundOtherDatasets", Ds(80, "Ann") + Ds(120, "c") + Ds(92, "x") + Ds(80, "Bob"),
         [](CIptcData& r) { r.m_strCaption = "new"; }, Ds(80, "Bob"), Ds(80, "Ann") + Ds(80, "Bob")},
        {"ThreeObjectNames", Ds(5, "a") + Ds(5, "b") + Ds(5, "c"), [](CIptcData& r) { r.m_strCity = "Oslo"; },
         Ds(5, "c"), Ds(5, "a") + Ds(5, "b") + Ds(5, "c")},
        {"TwoDates", Ds(55, "20240501") + Ds(55, "20240502"), [](CIptcData& r) { r.m_strCity = "Oslo"; },
         Ds(55, "20240502"), Ds(55, "20240501") + Ds(55, "20240502")},
        {"AnEmptyLastOneCounts", Ds(116, "(c) A") + Ds(116, ""), [](CIptcData& r) { r.m_strCity = "Oslo"; },
         Ds(116, ""), Ds(116, "(c) A") + Ds(116, "")},
        {"ChangedIsReplaced", Ds(85, "a") + Ds(85, "b"), [](CIptcData& r) { r.m_strBylineTitle = "c"; },
         Ds(85, "c"), Ds(85, "c")},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.File("photo.jpg");
        const Bytes carried = Ds(92, "x");
        WriteFile(path, JfifWithIptc({c.oldBlock}));
        CIptcData record = Load(path);
        c.edit(record);
        ASSERT_TRUE(record.SaveToFile(CString(path))) << c.name;

        Bytes own = RecordDatasets(record, c.oldBlock);
        const std::size_t at = own.find(c.single);
        ASSERT_NE(at, Bytes::npos) << c.name;
        own.replace(at, c.single.size(), c.kept);
        const bool hasCarried = c.oldBlock.find(carried) != Bytes::npos;
        EXPECT_EQ(ReadFile(path), JfifWithIptc({own, hasCarried ? carried : Bytes()})) << c.name;
        EXPECT_EQ(Load(path).m_strCity, record.m_strCity) << c.name;
    }
}

// The window keeps the record it saved; saving it again must not change the
// file, whichever way the first save made the block one character set.
TEST(CharacterSetBytes, ASecondSaveOfTheSameRecordChangesNothing)
{
    const Bytes declaration = Dataset(1, 90, "\x1B%G");
    struct Case {
        const char* name;
        Bytes oldBlock;
        std::function<void(CIptcData&)> edit;
        Bytes front;  // in front of the record's datasets
        Bytes single; // the record's one dataset in the block...
        Bytes kept;   // ...and what stands in its place
        Bytes behind;
    };
    const Case cases[] = {
        // An arrow Windows-1252 has not: the By-lines go to UTF-8, both kept.
        {"ToUtf8", Ds(80, "Ann\xE9") + Ds(80, "G\xF6ta") + Ds(92, "\xE2\x86\x92"),
         [](CIptcData& r) { r.m_strCaption = "new"; }, declaration, Ds(80, "G\xF6ta"),
         Ds(80, "Ann\xC3\xA9") + Ds(80, "G\xC3\xB6ta"), Ds(92, "\xE2\x86\x92")},
        // A By-line in UTF-8 stays so; the Latin-1 value behind goes to UTF-8.
        {"Utf8StaysUtf8", Ds(80, "Ann") + Ds(80, "Bj\xC3\xB8rn") + Ds(92, "\xE5"),
         [](CIptcData& r) { r.m_strCaption = "new"; }, declaration, Ds(80, "Bj\xC3\xB8rn"),
         Ds(80, "Ann") + Ds(80, "Bj\xC3\xB8rn"), Ds(92, "\xC3\xA5")},
        // The same text in other bytes is the value left alone.
        {"SameTextInUtf8", Ds(80, "Ann") + Ds(80, "\xC5se"),
         [](CIptcData& r) { r.m_strByline = "\xC3\x85se"; }, "", Ds(80, "\xC3\x85se"),
         Ds(80, "Ann") + Ds(80, "\xC5se"), ""},
        // A block that declares UTF-8 gets a Latin-1 value in UTF-8.
        {"Latin1IntoUtf8", declaration + Ds(120, "old"), [](CIptcData& r) { r.m_strCaption = "caf\xE9"; },
         declaration, Ds(120, "caf\xE9"), Ds(120, "caf\xC3\xA9"), ""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.File("photo.jpg");
        WriteFile(path, JfifWithIptc({c.oldBlock}));
        CIptcData record = Load(path);
        c.edit(record);
        ASSERT_TRUE(record.SaveToFile(CString(path))) << c.name;

        Bytes own = RecordDatasets(record, c.oldBlock);
        const std::size_t at = own.find(c.single);
        ASSERT_NE(at, Bytes::npos) << c.name;
        own.replace(at, c.single.size(), c.kept);
        const Bytes first = ReadFile(path);
        EXPECT_EQ(first, JfifWithIptc({c.front, own, c.behind})) << c.name;
        ASSERT_TRUE(record.SaveToFile(CString(path))) << c.name;
        EXPECT_EQ(ReadFile(path), first) << c.name;
    }
}

// ---- An empty Date Created ---------------------------------------------------

struct DateCase {
    const char* name;
    std::string exiftoolArgs;
    std::function<void(CIptcData&)> edit;
    Strs dates; // the 2:55 values in the file afterwards, as exiftool shows them
    friend void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }
};

class DateCreated : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateCreated, IsWrittenOnlyWithAValueAndNoReaderWarns)
{
    if (!NeedPeers())
        return;
    const DateCase& c = GetParam();
    TempDir dir;
    const std::string path = MadeByExifTool(dir, c.exiftoolArgs);
    Edit(path, c.edit);

    const Exiv2Tags lines = [&] {
        std::string err;
        Exiv2Tags l = Exiv2Iptc(path, &err);
        EXPECT_EQ(err.find("date"), std::string::npos) << err;
        return l;
    }();
    EXPECT_EQ(Exiv2Values(lines, "Iptc.Application2.DateCreated").size(), c.dates.size());
    const auto tags = ExifToolIptc(path);
    EXPECT_EQ(tags.count("DateCreated") ? tags.at("DateCreated") : Strs{}, c.dates);
    const std::string validation = fixture::Run("exiftool -validate -warning -a " + Quoted(path) + " 2>&1");
    EXPECT_EQ(validation.find("IPTC"), std::string::npos) << validation;
    EXPECT_NE(validation.find("Validate"), std::string::npos) << validation;
}

INSTANTIATE_TEST_SUITE_P(
    Saves, DateCreated,
    ::testing::Values(
        DateCase{"NeverSet", "-Caption-Abstract=old", [](CIptcData& r) { r.m_strCaption = "new"; }, {}},
        DateCase{"Emptied", "-DateCreated=2024:05:01", [](CIptcData& r) { r.m_strDateCreated = ""; }, {}},
        DateCase{
            "Kept", "-DateCreated=2024:05:01", [](CIptcData& r) { r.m_strCity = "Oslo"; }, {"2024:05:01"}},
        DateCase{"Set",
                 "-Caption-Abstract=old",
                 [](CIptcData& r) { r.m_strDateCreated = "20261224"; },
                 {"2026:12:24"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- One character set --------------------------------------------------------

struct CharsetCase {
    const char* name;
    std::string caption;      // typed, in UTF-8
    std::string exiv2Caption; // the bytes exiv2 shows (it shows bytes as they are)
    std::string exiv2City;
    bool declared;
    friend void PrintTo(const CharsetCase& c, std::ostream* os) { *os << c.name; }
};

class CharacterSets : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(CharacterSets, EveryReaderReadsEveryValueAfterAnEditInUtf8)
{
    if (!NeedPeers())
        return;
    const CharsetCase& c = GetParam();
    TempDir dir;
    // Windows-1252 values and no 1:90, as older tools write.
    const std::string path =
        MadeByExifTool(dir, "-charset iptc=cp1252 -City=\xC3\x85lesund -By-line=Fj\xC3\xB6rd");
    ASSERT_EQ(Load(path).m_strCity, CString("\xC5lesund"));
    Edit(path, [&](CIptcData& r) { r.m_strCaption = CString(c.caption); });

    const auto tags = ExifToolIptc(path);
    EXPECT_EQ(tags.at("City"), Strs{"\xC3\x85lesund"});
    EXPECT_EQ(tags.at("By-line"), Strs{"Fj\xC3\xB6rd"});
    EXPECT_EQ(tags.at("Caption-Abstract"), Strs{c.caption});
    EXPECT_EQ(tags.count("CodedCharacterSet") == 1, c.declared);
    const Exiv2Tags lines = Exiv2Iptc(path);
    EXPECT_EQ(Exiv2Values(lines, "Iptc.Application2.City"), Strs{c.exiv2City});
    EXPECT_EQ(Exiv2Values(lines, "Iptc.Application2.Caption"), Strs{c.exiv2Caption});
}

INSTANTIATE_TEST_SUITE_P(Saves, CharacterSets,
                         ::testing::Values(
                             // Windows-1252 has every character, but a value typed
                             // in UTF-8 stays so: the block goes to UTF-8 and says so.
                             CharsetCase{"WithinWindows1252",
                                         "Bl\xC3\xA5"
                                         "b\xC3\xA6r \xE2\x80\x93 fjord",
                                         "Bl\xC3\xA5"
                                         "b\xC3\xA6r \xE2\x80\x93 fjord",
                                         "\xC3\x85lesund", true},
                             // An arrow it has not: the block goes to UTF-8 and says so.
                             CharsetCase{"BeyondWindows1252", "Fjord \xE2\x86\x92 sea",
                                         "Fjord \xE2\x86\x92 sea", "\xC3\x85lesund", true}),
                         [](const auto& info) { return std::string(info.param.name); });
