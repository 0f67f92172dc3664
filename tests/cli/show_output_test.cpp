// SPDX-License-Identifier: MIT
// show's output forms, written through the checked standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

#include "edit_input.h"
#include "jpeg_builder.h"
#include "show_output.h"
#include "temp_dir.h"

using namespace norvane::cli;

namespace {

// Each value tests one rule of some output form: the newline and quotes in the caption, the tab in
// the byline, the "; " inside a keyword, and two encodings. The country's byte F6 is not valid
// UTF-8 there, and the tests expect it back as C3 B6.
CIptcData Sample()
{
    CIptcData r;
    r.m_strCaption = "Two lines\nof \"caption\", with; all";
    r.m_strByline = "Ann\tTab";
    r.m_strCity = "\xC3\x85lesund"; // UTF-8
    r.m_strCountry = "Fj\xF6rd";    // Windows-1252
    r.m_saKeywords.Add("fjord");
    r.m_saKeywords.Add("dusk; late");
    r.m_saSupplementalCategories.Add("one");
    r.Text(RowOf("altText")) = "A fjord; dawn";
    r.Items(RowOf("personsShown")).Add("Nordmann, Kari"); // a cell of a JSON array
    r.Items(RowOf("personsShown")).Add("\xC3\x85se");
    return r;
}

// Runs the writer over the files into a temporary file and gives what it
// wrote.
struct Shown {
    std::string path;
    // Empty for a file that could be read. Otherwise the message is what gets shown, and the
    // record is not.
    std::string error;
    bool iptc;
    // The writer is handed a pointer to this record, so the vector has to stay alive while File
    // runs.
    CIptcData record;
};
std::string Print(const ShowWriterOptions& options, const std::vector<Shown>& files)
{
    TempDir dir;
    const std::string path = dir.File("out");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    {
        // The inner block ends the lives of the writer and the output before the descriptor is
        // closed and the file is read back.
        CheckedOutput out(fd);
        auto writer = MakeShowWriter(options, out);
        for (const auto& f : files)
            writer->File({f.path, f.error, f.iptc, &f.record});
        // The end of a JSON array cannot be written before it is known that no further file
        // follows, so End has to come after the last File and before Finish.
        writer->End();
        // The output is buffered, so a write error may show only here.
        EXPECT_TRUE(out.Finish());
    }
    ::close(fd);
    return fixture::ReadFile(path);
}

// One file for each outcome: read with IPTC data, failed, and read without IPTC data. The tests
// rely on this order when they index the result.
std::vector<Shown> ThreeFiles()
{
    return {{"a.jpg", "", true, Sample()}, {"b.jpg", "not a JPEG file", false, {}}, {"c.jpg", "", false, {}}};
}

TEST(ShowOutput, JsonArrayIsWhatTheWholeArrayPrintsAsByteForByte)
{
    // The counts 0 to 3 cover the places where printing piece by piece can go wrong: no element,
    // one without a comma, and several with commas between them.
    for (std::size_t n = 0; n <= 3; ++n) {
        std::vector<Shown> files = ThreeFiles();
        files.resize(n);
        // Made as an array from the start, so that with no files it prints as "[]". A default
        // value would print as "null".
        auto whole = nlohmann::ordered_json::array();
        for (const auto& f : files)
            whole.push_back(FileToJson({f.path, f.error, f.iptc, &f.record}));
        EXPECT_EQ(Print({ShowFormat::Json, false, {}}, files), whole.dump(2) + "\n") << n << " files";
    }
}

TEST(ShowOutput, JsonObjectsCarryEveryKeyInShowsOrder)
{
    const auto files = ThreeFiles();
    const std::string lines = Print({ShowFormat::JsonLines, false, {}}, files);
    std::istringstream in(lines);
    std::string line;
    std::vector<nlohmann::ordered_json> objects;
    // Splitting at newlines is enough, because JSON escapes the newline inside the caption and
    // each object stays on one line.
    while (std::getline(in, line))
        objects.push_back(nlohmann::ordered_json::parse(line));
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0].dump(), FileToJson({files[0].path, "", true, &files[0].record}).dump());
    EXPECT_EQ(objects[0]["caption"], "Two lines\nof \"caption\", with; all");
    EXPECT_EQ(objects[0]["country"], "Fj\xC3\xB6rd"); // shown as text
    EXPECT_EQ(objects[0]["keywords"], nlohmann::ordered_json::array({"fjord", "dusk; late"}));
    // The more fields after the sixteen and two, a text as text, a list as
    // an array.
    EXPECT_EQ(std::next(objects[0].find("keywords")).key(), "subLocation");
    EXPECT_EQ(objects[0]["altText"], "A fjord; dawn");
    EXPECT_EQ(objects[0]["personsShown"], nlohmann::ordered_json::array({"Nordmann, Kari", "\xC3\x85se"}));
    // A list without items is still present, as an empty array, so a reader need not check whether
    // the key exists.
    EXPECT_EQ(objects[2]["sceneCodes"], nlohmann::ordered_json::array());
    EXPECT_EQ(objects[1].dump(), R"({"file":"b.jpg","ok":false,"error":"not a JPEG file"})");
    EXPECT_EQ(objects[2]["iptc"], false);
    EXPECT_EQ(objects[2]["keywords"], nlohmann::ordered_json::array());
}

TEST(ShowOutput, CsvCellsAreQuotedWhereTheyMustBe)
{
    // Commas, quotes and line breaks force quoting by the CSV rules; a semicolon and a space at
    // either end do so here as well. A quote inside is doubled: say "hi" becomes "say ""hi""".
    // Text beyond ASCII alone is no reason to quote.
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},           {"", ""},
        {"a,b", "\"a,b\""},           {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"a; b", "\"a; b\""},         {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""}, {" lead", "\" lead\""},
        {"tail ", "\"tail \""},       {"\xC3\x85lesund", "\xC3\x85lesund"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CsvCell(in), out) << in;
}

TEST(ShowOutput, CsvReadsBackIntoTheSameEdits)
{
    const auto files = ThreeFiles();
    const std::string csv = Print({ShowFormat::Csv, false, {}}, files);
    // The first CR LF ends the header row. The newline in the caption is a lone LF inside quotes,
    // so it cannot be mistaken for a row's end.
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
              "file,ok,iptc,byline,bylineTitle,credits,source,captionWriter,caption,headline,"
              "specialInstructions,objectName,dateCreated,city,state,country,origTR,category,copyright,"
              "supplementalCategories,keywords,subLocation,countryCode,intellectualGenre,subjectCodes,"
              "sceneCodes,altText,extendedDescription,creatorEmail,creatorUrl,creatorPhone,usageTerms,"
              "webStatement,licensorUrl,event,personsShown,digitalSourceType,aiSystemUsed,"
              "aiSystemVersionUsed,aiPromptInformation,aiPromptWriterName,dataMining,otherConstraints,"
              "modelReleaseStatus,modelReleaseIds,minorModelAgeDisclosure,propertyReleaseStatus,"
              "propertyReleaseIds,digitalImageGuid,imageSupplierImageId,eventIds,maxAvailWidth,"
              "maxAvailHeight,rating,error");
    // Nine commas stand between the two cells because eight empty columns lie between altText and
    // personsShown. The quotes of the JSON array are doubled, as in any quoted cell.
    EXPECT_NE(csv.find(",\"A fjord; dawn\",,,,,,,,,\"[\"\"Nordmann, Kari\"\",\"\"\xC3\x85se\"\"]\","),
              std::string::npos)
        << csv;
    std::istringstream in(csv);
    EditInput input;
    std::string error;
    ASSERT_TRUE(ReadCsvEdits(in, input, &error)) << error;
    const auto& objects = input.objects;
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0].file, "a.jpg");
    EXPECT_EQ(objects[1].edits.size(), 0u); // a file show could not read gives no edits
    // Empty cells count as edits too: c.jpg has no IPTC data, yet its row gives one edit for each
    // field.
    EXPECT_EQ(objects[2].edits.size(), kFieldCount);
    // Looked up by key, so the checks below do not depend on the order of the edits.
    std::map<std::string, FieldEdit> byKey;
    for (const auto& e : objects[0].edits)
        byKey.emplace(e.field->key, e);
    EXPECT_EQ(byKey.at("caption").text, "Two lines\nof \"caption\", with; all");
    EXPECT_EQ(byKey.at("byline").text, "Ann\tTab");
    EXPECT_EQ(byKey.at("country").text, "Fj\xC3\xB6rd");
    // An item holding the separator itself comes back whole.
    EXPECT_EQ(byKey.at("keywords").items, (std::vector<std::string>{"fjord", "dusk; late"}));
    EXPECT_EQ(byKey.at("supplementalCategories").items, std::vector<std::string>{"one"});
    EXPECT_EQ(byKey.at("altText").text, "A fjord; dawn");
    EXPECT_EQ(byKey.at("personsShown").items, (std::vector<std::string>{"Nordmann, Kari", "\xC3\x85se"}));
}

TEST(ShowOutput, FieldLinesAreTabSeparatedWithListItemsJoined)
{
    const auto files = ThreeFiles();
    const auto keywords = FindFieldByKey("keywords");
    const auto byline = FindFieldByKey("byline");
    const auto caption = FindFieldByKey("caption");
    // The columns follow the order of the options. The tab inside the byline is printed as a
    // backslash and a t, so the real tabs only separate columns. The file that failed gets no
    // line, and c.jpg gets its name and three tabs with nothing between them.
    EXPECT_EQ(Print({ShowFormat::Fields, false, {keywords, byline, caption}}, files),
              "a.jpg\tfjord, dusk; late\tAnn\\tTab\tTwo lines\\nof \"caption\", with; all\n"
              "c.jpg\t\t\t\n");
}

TEST(ShowOutput, TextForOneFileAndForSeveral)
{
    auto files = ThreeFiles();
    files.resize(1);
    const std::string one = Print({ShowFormat::Text, false, {}}, files);
    EXPECT_EQ(one.substr(0, one.find('\n')), "File: a.jpg");
    EXPECT_NE(one.find("\nCaption: Two lines\\nof \"caption\", with; all\n"), std::string::npos);
    EXPECT_NE(one.find("\nKeywords: fjord; dusk; late\n"), std::string::npos);

    // The writer receives the files one by one and cannot tell at the first whether more follow,
    // so the caller says so through this flag.
    const std::string several = Print({ShowFormat::Text, true, {}}, ThreeFiles());
    std::istringstream in(several);
    std::string line;
    std::size_t lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        // A line for b.jpg would fail here, since a file with an error gives no text in this
        // output.
        EXPECT_TRUE(line.rfind("a.jpg: ", 0) == 0 || line.rfind("c.jpg: ", 0) == 0) << line;
    }
    EXPECT_EQ(lines, 18u + 2u + 1u); // a's fields, its alt text and persons shown, c's "(no IPTC data)"
    EXPECT_NE(several.find("\nc.jpg: (no IPTC data)\n"), std::string::npos);
    EXPECT_NE(several.find("\na.jpg: Country: Fj\xC3\xB6rd\n"), std::string::npos);
}

TEST(CheckedOutput, AWriteThatFailsIsAnError)
{
    // The device opens normally and then refuses every write with ENOSPC, which gives a failing
    // write without filling a disk.
    const int fd = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    CheckedOutput out(fd);
    out.Write("hello\n");
    EXPECT_FALSE(out.Failed()); // still in the buffer
    // Only now do the bytes reach the device, so the error appears here and not at Write.
    out.Flush();
    EXPECT_TRUE(out.Failed());
    EXPECT_EQ(out.Errno(), ENOSPC);
    ::close(fd);

    // A pipe whose reader is gone (SIGPIPE ignored, as a shell may leave it).
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    ::close(p[0]);
    // By default the signal would kill the test program at the write. When it is ignored, the
    // write returns EPIPE instead. The old handler is put back afterwards, so that other tests are
    // not affected.
    auto old = ::signal(SIGPIPE, SIG_IGN);
    CheckedOutput pipeOut(p[1]);
    pipeOut.Write(std::string(100000, 'x')); // larger than the buffer: written at once
    EXPECT_EQ(pipeOut.Errno(), EPIPE);
    ::signal(SIGPIPE, old);
    ::close(p[1]);
}

} // namespace
