// SPDX-License-Identifier: MIT
// The character set of a block without 1:90, and a block that cannot be
// walked to its end, as show and set meet them and as the peers then read
// the photo.
#include <gtest/gtest.h>

#include "jpeg_builder.h"
#include "run_tool.h"
#include "save_support.h"
#include "skips.h"
#include "temp_dir.h"

using namespace fixture;

namespace {

// Builds photos from raw IPTC datasets, runs set and show on them, and compares exit status,
// output and the file's bytes. The first test edits one field and looks at how the fields beside
// it are stored afterwards, through show and through exiv2. The second breaks the dataset chain,
// where show warns and carries on while set refuses and leaves the photo alone.
const Bytes kUtf8Declaration = Dataset(1, 90, "\x1B%G");

TEST(BlockCharset, AValueInUtf8IsNeverWrittenInAnotherCharacterSet)
{
    const struct {
        const char* name;
        Bytes datasets;
        const char* args;
        const char* shown;        // the caption as show prints it
        const char* exiv2Caption; // what exiv2 shows, byte for byte
        const char* exiv2SubLocation;
        // Whether the saved file must hold 1:90 with ESC % G, the sequence that announces UTF-8.
        // One declaration covers the block, so in the first row the caption's F6 byte has to
        // become C3 B6 once the block is declared, though the edit only adds an ASCII keyword.
        bool declared;
    } cases[] = {
        {"a Windows-1252 caption beside a carried UTF-8 sub-location",
         Cat({Ds(120, "Malm\xF6"), Ds(92, "K\xC3\xA5lltorp"), Ds(209, "\xC3\x85re")}), "--keyword=neu",
         "Malm\xC3\xB6", "Malm\xC3\xB6", "K\xC3\xA5lltorp", true},
        {"UTF-8 typed beside a Windows-1252 sub-location", Cat({Ds(120, "old"), Ds(92, "K\xE5lltorp")}),
         "--caption='Bl\xC3\xA5 \xE2\x80\x93 fjord'", "Bl\xC3\xA5 \xE2\x80\x93 fjord",
         "Bl\xC3\xA5 \xE2\x80\x93 fjord", "K\xC3\xA5lltorp", true},
        {"Windows-1252 alone stays so", Cat({Ds(120, "Malm\xF6"), Ds(92, "K\xE5lltorp")}), "--keyword=plain",
         "Malm\xC3\xB6", "Malm\xF6", "K\xE5lltorp", false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteFile(dir.File("a.jpg"), JfifWithIptc({c.datasets}));
        const ToolRun r = RunTool(dir.Path(), std::string("set ") + c.args + " a.jpg");
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        const Bytes after = ReadFile(dir.File("a.jpg"));
        EXPECT_EQ(after.find(kUtf8Declaration) != Bytes::npos, c.declared) << c.name;
        // The text as we show it is what it was.
        EXPECT_EQ(RunTool(dir.Path(), "show --field=caption a.jpg").out,
                  std::string("a.jpg\t") + c.shown + "\n")
            << c.name;
        // show prints UTF-8 whatever the block holds, so it cannot tell the two encodings apart: a
        // stored F6 and a stored C3 B6 both come out as C3 B6. exiv2 gives the stored bytes, which
        // is why the last row expects a bare F6 here.
        if (NeedTool("exiv2", "it reads the written text back in its own character set")) {
            const std::string caption = fixture::Run("cd " + Quoted(dir.Path()) +
                                                     " && exiv2 -q -g Iptc.Application2.Caption -Pv a.jpg");
            EXPECT_EQ(caption, std::string(c.exiv2Caption) + "\n") << c.name;
            const std::string sub = fixture::Run("cd " + Quoted(dir.Path()) +
                                                 " && exiv2 -q -g Iptc.Application2.SubLocation -Pv a.jpg");
            EXPECT_EQ(sub, std::string(c.exiv2SubLocation) + "\n") << c.name;
        }
    }
}

TEST(BlockCharset, ABrokenDatasetIsSaidByShowAndRefusedBySet)
{
    const struct {
        const char* name;
        Bytes datasets;
        // Where the walk stops, which need not be where the wrong length is. The block starts at
        // 50, and a dataset has a five-byte header. In the first row 1:90 claims one byte, so the
        // next header is looked for at 50 + 5 + 1 = 56 and a percent sign is found. In the last
        // row the caption ends at 58 and the keyword claims three bytes, giving 58 + 5 + 3 = 66,
        // one byte past the real header.
        std::size_t offset; // of the broken dataset in the file
        const char* refusal;
    } cases[] = {
        {"a 1:90 whose length is short",
         Cat({Bytes("\x1C\x01\x5A\x00\x01\x1B%G", 8), Ds(25, "plain"), Ds(25, "Vize")}), 56,
         "the IPTC block cannot be read past a broken dataset"},
        {"a 1:90 that runs past the block", Cat({Bytes("\x1C\x01\x5A\x00\x40\x1B%G", 8), Ds(25, "plain")}),
         50, "a dataset runs past the end of the IPTC block"},
        {"a keyword whose length is long",
         Cat({Ds(120, "cap"), Bytes("\x1C\x02\x19\x00\x03kw", 7), Ds(25, "next"), Ds(120, "more")}), 66,
         "the IPTC block cannot be read past a broken dataset"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const Bytes photo = JfifWithIptc({c.datasets});
        WriteFile(dir.File("a.jpg"), photo);
        const ToolRun shown = RunTool(dir.Path(), "show --field=keywords a.jpg");
        EXPECT_EQ(shown.status, 0) << c.name;
        EXPECT_EQ(shown.err,
                  "norvane-iptc: a.jpg: warning: the IPTC block cannot be read past a broken dataset at "
                  "offset " +
                      std::to_string(c.offset) + "; the fields behind it are not shown\n")
            << c.name;
        const ToolRun set = RunTool(dir.Path(), "set --keyword=new a.jpg");
        EXPECT_EQ(set.status, 1) << c.name;
        EXPECT_EQ(set.err, std::string("norvane-iptc: a.jpg: ") + c.refusal + "\n") << c.name;
        // Writing back only the datasets that could be walked would drop those behind the break,
        // such as "Vize" in the first row, so the photo must stay the same byte for byte.
        EXPECT_EQ(ReadFile(dir.File("a.jpg")), photo) << c.name;
    }
}

} // namespace
