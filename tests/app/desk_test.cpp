// SPDX-License-Identifier: MIT
// The desk without a window: the strip's marks as the photo shown is
// edited, the code replacements and word lists chosen once and read again
// at the next start, templates and the recent ones, and the pad's rows as
// its form shows them.
#include "desk.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "jpeg_builder.h"
#include "temp_dir.h"

using fixture::Ds;
using Mark = status_text::PhotoMark;

namespace {

// The desk's settings kept in a map, so nothing is written outside the test. A second CDesk built
// on the same object finds what the first one put there, which is how the tests play a restart of
// the program.
struct MemorySettings final : DeskSettings {
    std::map<std::string, CString> values;
    // A key that was put as an empty string gives that empty string; the fallback is for keys
    // never put. The lookup goes through find so that asking for a key does not create it.
    CString Get(const char* section, const char* key, const CString& fallback) const override
    {
        const auto it = values.find(std::string(section) + "/" + key);
        return it == values.end() ? fallback : it->second;
    }
    // Section and key are joined with a slash, "Codes" and "file" becoming "Codes/file", and a
    // later Put replaces the earlier value. A slash inside a section or key could make two
    // different pairs meet in one entry.
    void Put(const char* section, const char* key, const CString& value) override
    {
        values[std::string(section) + "/" + key] = value;
    }
};

// These index the pad's fields, the pad's rows and the word lists alike, so they must move with
// the field table. The tests need one text field and one list here: kCity is read from text,
// kKeywords from items.
constexpr std::size_t kCity = 10; // rows of the field table
constexpr std::size_t kKeywords = 17;

// One photo of each own mark.
struct Shoot {
    // Declared before the paths because members are initialised in order of declaration and each
    // path asks dir for its name.
    TempDir dir;
    CString iptc = CString(dir.File("iptc.jpg"));
    CString bare = CString(dir.File("bare.jpg"));
    CString broken = CString(dir.File("broken.jpg"));
    Shoot()
    {
        // One file for each result a reader can give: IPTC data gives None, a JPEG without it
        // NoIptc, and plain text Unreadable.
        fixture::WriteFile(iptc.Str(), fixture::JfifWithIptc({Ds(90, "Bergen")}));
        fixture::WriteFile(bare.Str(), fixture::Jpeg({fixture::Jfif()}));
        fixture::WriteFile(broken.Str(), "not a JPEG\n");
    }
};

TEST(DeskMarks, OwnMarksAndTheShownPhotosMark)
{
    Shoot s;
    StripMarks marks;
    marks.SetPhotos({s.iptc, s.bare, s.broken});
    // The reader does two things at once: it returns what it found in the file, and it records the
    // mark in the StripMarks it came from, which is why Shown knows of the broken file afterwards.
    const auto read = marks.Reader();
    EXPECT_EQ(read(s.iptc).mark, Mark::None);
    EXPECT_EQ(read(s.bare).mark, Mark::NoIptc);
    EXPECT_EQ(read(s.broken).mark, Mark::Unreadable);
    EXPECT_EQ(marks.Shown(s.broken), Mark::Unreadable);

    // Each step: the photo shown, whether its record differs, and what
    // the window is told and then shows.
    const struct {
        const char* what;
        CString path;
        bool differs;
        // Whether Give returns true, meaning that the window has a mark to draw. Where it is false
        // the mark passed in is not looked at.
        bool given;
        Mark shown;
    } steps[] = {
        {"no IPTC stands while nothing is typed", s.bare, false, false, Mark::NoIptc},
        {"typed", s.bare, true, true, Mark::Edited},
        {"typed back: the window's mark, not the file's", s.bare, false, true, Mark::None},
        {"a photo with IPTC", s.iptc, false, true, Mark::None},
        {"edited", s.iptc, true, true, Mark::Edited},
        {"saved", s.iptc, false, true, Mark::None},
        {"not in the row", CString(s.dir.File("other.jpg")), true, false, Mark::None},
    };
    // The steps share one StripMarks and depend on their order. The photo without IPTC data keeps
    // NoIptc until it is edited once; after that, typing the text back gives None, because a mark
    // given by the window outranks the one read from the file.
    for (const auto& step : steps) {
        // Starts at a value that no step expects to be given, so a Give that returns true without
        // setting the mark fails the test.
        Mark mark = Mark::Unreadable;
        EXPECT_EQ(marks.Give(step.path, step.differs, mark), step.given) << step.what;
        if (step.given) {
            EXPECT_EQ(mark, step.shown) << step.what;
        }
        EXPECT_EQ(marks.Shown(step.path), step.shown) << step.what;
    }
}

// A photo left shows its file's mark again; one a batch wrote has IPTC
// data now, whatever was read of it.
TEST(DeskMarks, APhotoLeftOrWrittenShowsItsFile)
{
    Shoot s;
    StripMarks marks;
    marks.SetPhotos({s.iptc, s.bare});
    const auto read = marks.Reader();
    // Both files are read first, since the mark that Left returns to for a discarded edit is the
    // one the reader recorded.
    read(s.iptc);
    read(s.bare);
    const struct {
        const char* what;
        CString path;
        bool written;
        Mark shown;
    } cases[] = {
        {"edited, then discarded", s.bare, false, Mark::NoIptc},
        {"edited, then discarded", s.iptc, false, Mark::None},
        {"written by the pad", s.bare, true, Mark::None},
        {"not in the row", CString(s.dir.File("other.jpg")), false, Mark::None},
    };
    // Each case marks its photo as edited and then leaves it. The discard of the bare photo must
    // come before its write: both act on the same StripMarks, and the write turns its NoIptc into
    // None.
    for (const auto& c : cases) {
        Mark mark = Mark::None;
        marks.Give(c.path, true, mark);
        EXPECT_EQ(marks.Left(c.path, c.written), c.shown) << c.what;
        EXPECT_EQ(marks.Shown(c.path), c.shown) << c.what;
    }
}

TEST(DeskMarks, AMarkGivenBeforeTheFileIsReadWinsAndANewRowForgetsTheOld)
{
    Shoot s;
    StripMarks marks;
    marks.SetPhotos({s.bare});
    const auto oldRead = marks.Reader();
    Mark mark = Mark::Edited;
    // With nothing read yet, an unedited photo is still news to the window, so Give returns true.
    // In the first test the same call returned false, because NoIptc had been read by then. The
    // late read that follows must not bring NoIptc back.
    EXPECT_TRUE(marks.Give(s.bare, false, mark));
    EXPECT_EQ(mark, Mark::None);
    oldRead(s.bare);
    EXPECT_EQ(marks.Shown(s.bare), Mark::None);

    // A reader of the row before (a thread still running) marks nothing
    // of the new one.
    marks.SetPhotos({s.bare});
    // The new row holds the same path as the old one, so a path alone cannot show that this reader
    // is out of date. It has to be tied to the row it was made for, and only a reader taken after
    // SetPhotos may mark the new row.
    oldRead(s.bare);
    EXPECT_EQ(marks.Shown(s.bare), Mark::None);
    marks.Reader()(s.bare);
    EXPECT_EQ(marks.Shown(s.bare), Mark::NoIptc);
}

TEST(DeskCodes, ChosenOnceReadAtEachStart)
{
    TempDir dir;
    const CString codes(dir.File("codes.txt"));
    const CString empty(dir.File("empty.txt"));
    const CString wrong(dir.File("wrong.txt"));
    // A line is a code, a tab and the text. wrong.txt has a space where the tab belongs, and
    // empty.txt holds nothing but a comment line, which is valid but yields no codes.
    fixture::WriteFile(codes.Str(), "cc8\tDaren Bram\nosl\tOslo\n");
    fixture::WriteFile(empty.Str(), "// none yet\n");
    fixture::WriteFile(wrong.Str(), "cc8 Daren Bram\n");
    const struct {
        const char* name;
        CString file;     // chosen last time
        // A remembered file that is gone, malformed or empty does not disturb the start: the usual
        // start text appears. The reason is given when such a file is loaded through LoadCodes, as
        // checked below.
        const char* said; // at the start
        std::size_t codes;
    } cases[] = {
        {"none chosen", CString(), status_text::kStart, 0},
        {"codes", codes, "2 code replacements from codes.txt: type =code= in any box", 2},
        {"a file without codes", empty, status_text::kStart, 0},
        {"no such file", CString(dir.File("gone.txt")), status_text::kStart, 0},
        {"not such a file", wrong, status_text::kStart, 0},
    };
    for (const auto& c : cases) {
        MemorySettings settings;
        if (!c.file.IsEmpty())
            settings.Put("Codes", "file", c.file);
        CDesk desk(settings);
        EXPECT_EQ(desk.Start(), c.said) << c.name;
        EXPECT_EQ(desk.CodeCount(), c.codes) << c.name;
    }

    MemorySettings settings;
    CDesk desk(settings);
    EXPECT_EQ(desk.LoadCodes(CString(dir.File("gone.txt")), true).status,
              "Cannot read the code replacements gone.txt");
    EXPECT_EQ(desk.LoadCodes(wrong, true).status,
              "Not a file of code replacements: wrong.txt: line 1 has no code and tab");
    EXPECT_TRUE(desk.CodesFile().IsEmpty()); // a file that failed is not kept
    // The delimiter is a setting of its own.
    settings.Put("Codes", "delimiter", "#");
    // The delimiter was put after the desk was built, so the load has to read it afresh. The
    // status then names #code#, where the default in the table above gave =code=.
    const CDesk::Said said = desk.LoadCodes(codes, true);
    EXPECT_TRUE(said.ok);
    EXPECT_EQ(said.status, "2 code replacements from codes.txt: type #code# in any box");
    EXPECT_EQ(desk.CodesFile(), codes);
}

TEST(DeskCodes, ReplacedInABoxsText)
{
    TempDir dir;
    const CString codes(dir.File("codes.txt"));
    // The literal is cut after \xb8 because a hex escape takes in every hex digit that follows,
    // and the "be" of "benhavn" would count as two more.
    fixture::WriteFile(codes.Str(), "cc8\tDaren Bram\nk\xc3\xb8\tK\xc3\xb8"
                                    "benhavn\n");
    MemorySettings settings;
    CDesk desk(settings);
    CString text("=cc8=");
    EXPECT_FALSE(desk.ReplaceCodes(text)); // no codes yet
    ASSERT_TRUE(desk.LoadCodes(codes).ok);
    const struct {
        const char* typed;
        const char* shown;
        bool replaced;
    } cases[] = {
        {"By =cc8=", "By Daren Bram", true},
        {"By =cc8", "By =cc8", false},
        {"=nope=", "=nope=", false},
        {"plain", "plain", false},
        // A box's bytes that are no UTF-8 are read as Windows-1252.
        {"\xe9 =k\xf8=",
         "\xc3\xa9 K\xc3\xb8"
         "benhavn",
         true},
        {"\xe9 =nope=", "\xe9 =nope=", false},
    };
    // ReplaceCodes changes its argument in place, and false means that it left the bytes alone.
    // The byte \xe9 becomes \xc3\xa9 when a code in the same text is replaced, but stays a single
    // byte beside the unknown =nope=. The typed k\xf8 finds its code because it is converted
    // before the lookup.
    for (const auto& c : cases) {
        text = CString(c.typed);
        EXPECT_EQ(desk.ReplaceCodes(text), c.replaced) << c.typed;
        EXPECT_EQ(text, CString(c.shown)) << c.typed;
    }
}

TEST(DeskWords, ListsForTheCheckedFieldsAndTheValuesShown)
{
    TempDir dir;
    const CString places(dir.File("places.txt"));
    // Mixed line ends and an empty line on purpose: the list must come out as just Bergen and
    // Oslo, with no carriage return left on a word.
    fixture::WriteFile(places.Str(), "Bergen\r\n\nOslo\n");
    MemorySettings settings;
    {
        // This desk is gone before the next one is built, so the settings are all that can carry
        // the list over.
        CDesk desk(settings);
        // A word list goes to the rows checked in the pad at that moment, here two; the row before
        // kCity is unchecked and gets none.
        desk.pad.fields[kCity].checked = true;
        desk.pad.fields[kKeywords].checked = true;
        EXPECT_EQ(desk.AddWordList(places).status, "Words of places.txt offered in 2 boxes");
        EXPECT_EQ(desk.Words(kCity), std::vector<CString>({CString("Bergen"), CString("Oslo")}));
        EXPECT_TRUE(desk.Words(kCity - 1).empty());
    }
    // The next start reads them again; the values shown join them once.
    CDesk desk(settings);
    desk.Start();
    EXPECT_EQ(desk.Words(kKeywords), std::vector<CString>({CString("Bergen"), CString("Oslo")}));
    CIptcData shown;
    shown.m_strCity = "Tromsø";
    shown.m_saKeywords.Add("Oslo");
    shown.m_saKeywords.Add("fjord");
    // Offered twice to show that a value joins once. The new words go behind those of the file,
    // and the keyword Oslo, already in the file's list, is not repeated: Bergen, Oslo, fjord.
    desk.OfferValues(shown);
    desk.OfferValues(shown);
    EXPECT_EQ(desk.Words(kCity),
              std::vector<CString>({CString("Bergen"), CString("Oslo"), CString("Tromsø")}));
    EXPECT_EQ(desk.Words(kKeywords),
              std::vector<CString>({CString("Bergen"), CString("Oslo"), CString("fjord")}));
}

TEST(DeskTemplates, SavedLoadedAndRecent)
{
    TempDir dir;
    MemorySettings settings;
    CDesk desk(settings);
    desk.pad.fields[kCity] = {true, PadAction::Replace, "Bergen", {}};
    std::vector<std::string> saved;
    for (const char* name : {"t1.json", "t2.json", "t3.json", "t4.json", "t5.json", "t6.json"}) {
        saved.push_back(dir.File(name));
        EXPECT_EQ(desk.SaveTemplate(CString(saved.back())).status, std::string("Saved the template ") + name);
    }
    // Loading one brings it to the front; five are kept, none twice.
    EXPECT_TRUE(desk.LoadTemplate(CString(saved[3])).ok);
    // After six saves the list is t6, t5, t4, t3, t2, with t1 pushed out as the sixth. Loading t4
    // moves it to the front instead of adding it again: t4, t6, t5, t3, t2.
    EXPECT_EQ(desk.RecentTemplates(),
              std::vector<CString>({CString(saved[3]), CString(saved[5]), CString(saved[4]),
                                    CString(saved[2]), CString(saved[1])}));

    fixture::WriteFile(dir.File("list.json"), "[1, 2]");
    const struct {
        std::string path;
        // Null marks the case that is saved rather than loaded; its expected text stands in the
        // loop.
        const char* said;
    } refused[] = {
        {dir.File("gone.json"), "Cannot read the template gone.json"},
        {dir.File("list.json"), "Not a template: list.json: not one object of fields"},
        {dir.Path() + "/no folder/t.json", nullptr},
    };
    // Differs from the text in the saved templates, so a load that touched the pad before it
    // failed would show.
    desk.pad.fields[kCity].text = "Oslo";
    for (const auto& r : refused) {
        const CDesk::Said said =
            r.said != nullptr ? desk.LoadTemplate(CString(r.path)) : desk.SaveTemplate(CString(r.path));
        EXPECT_FALSE(said.ok) << r.path;
        EXPECT_EQ(said.status, r.said != nullptr ? r.said : "Cannot write the template t.json");
    }
    // What failed leaves the pad and the recent list as they were.
    EXPECT_EQ(desk.pad.fields[kCity].text, "Oslo");
    EXPECT_EQ(desk.RecentTemplates().front(), CString(saved[3]));
}

TEST(DeskPad, RowsAsTheFormShowsThem)
{
    MemorySettings settings;
    CDesk desk(settings);
    // The order is checked, action, text, items. A list keeps its values in items and a text field
    // in text, while the form's row has one text for both, with the items joined by line breaks.
    desk.pad.fields[kKeywords] = {true, PadAction::Prepend, {}, {"dusk", "fjord"}};
    std::vector<PadRow> rows = desk.PadRows();
    ASSERT_EQ(rows.size(), kFieldCount);
    const PadRow& keywords = rows[kKeywords];
    EXPECT_STREQ(keywords.label, kFields[kKeywords].label);
    EXPECT_TRUE(keywords.lines);
    EXPECT_EQ(keywords.action, PadAction::Prepend);
    EXPECT_EQ(keywords.text, CString("dusk\nfjord"));
    EXPECT_FALSE(rows[kCity].lines);
    for (std::size_t i = kFirstMoreRow; i < kFieldCount; ++i)
        EXPECT_EQ(rows[i].lines, kFields[i].IsList());

    // Back from the form: one item a line, empty lines none, and bytes
    // that are no UTF-8 read as Windows-1252.
    rows[kCity] = {rows[kCity].label,    true,  PadAction::FillEmpty,
                   CString("Troms\xf8"), false, CString(" - ")};
    // Splits into five pieces, of which three are empty and dropped, leaving two items. The rows
    // are the test's own copy, so the pad sees this only through TakePadRows.
    rows[kKeywords].text = CString("\nsea\n\nsk\xf8y\n");
    desk.TakePadRows(rows);
    EXPECT_TRUE(desk.pad.fields[kCity].checked);
    EXPECT_EQ(desk.pad.fields[kCity].action, PadAction::FillEmpty);
    EXPECT_EQ(desk.pad.fields[kCity].text, "Troms\xc3\xb8");
    EXPECT_EQ(desk.pad.fields[kCity].separator, " - ");
    EXPECT_EQ(desk.PadRows()[kCity].separator, CString(" - "));
    EXPECT_EQ(desk.pad.fields[kKeywords].items, std::vector<std::string>({"sea", "sk\xc3\xb8y"}));
    EXPECT_EQ(desk.PadRows()[kKeywords].text, CString("sea\nsk\xc3\xb8y"));
}

// Ctrl+Shift+S's question names the checked fields in the form's order,
// with each action but Replace, and counts the photos.
TEST(DeskPad, ApplyQuestionNamesTheFields)
{
    MemorySettings settings;
    CDesk desk(settings);
    desk.pad.fields[kCity] = {true, PadAction::FillEmpty, "Bergen", {}};
    desk.pad.fields[kKeywords] = {true, PadAction::Replace, {}, {"market"}};
    // Set last but named first in the question, which shows that the order comes from the field
    // table and not from the order of checking.
    desk.pad.fields[RowOf("caption")] = {true, PadAction::Append, "Frame {seq}", {}};
    EXPECT_EQ(desk.ApplyQuestion(48),
              "Apply 3 fields to 48 photos?\n\nCaption (append), City (fill empty), Keywords");
    // A fresh pad brings back the default action, which the question leaves unnamed, and a single
    // field and photo take the singular.
    desk.pad = Pad();
    desk.pad.fields[kCity].checked = true;
    EXPECT_EQ(desk.ApplyQuestion(1), "Apply 1 field to 1 photo?\n\nCity");
}

// Typing edits the photo shown alone; the note counts the others selected.
TEST(DeskSelection, TypingEditsTheShownPhotoAlone)
{
    const CString a("/shoot/a.jpg"), b("/shoot/b.jpg"), c("/shoot/c.jpg");
    const struct {
        CString shown;
        std::vector<CString> selected;
        const char* note;
    } cases[] = {
        {a, {}, ""},
        {a, {a}, ""},
        {a, {a, b}, "Editing a.jpg only; the other photo selected takes the pad's fields (Ctrl+Shift+S)"},
        {b,
         {a, b, c},
         "Editing b.jpg only; the 2 other photos selected take the pad's fields (Ctrl+Shift+S)"},
        {a, {b, c}, "Editing a.jpg only; the 2 other photos selected take the pad's fields (Ctrl+Shift+S)"},
        {CString(), {b, c}, ""},
    };
    // The note counts the selected photos other than the one shown. With b shown, a, b and c make
    // two others; with a shown and only b and c selected it is two again. With no photo shown, or
    // no other selected, there is no note.
    for (const auto& t : cases)
        EXPECT_EQ(CDesk::SelectionNote(t.shown, t.selected), t.note) << t.selected.size();
}

TEST(DeskSteps, ThroughTheFolder)
{
    const CString from("/shoot/img2.jpg");
    const struct {
        const char* what;
        // A count and an index from 0. When found is false, at is the place the missing photo
        // would take, so the next photo is the one at that index and the previous one is just
        // before it: with at 1, photo 2 or photo 1 of 3.
        std::size_t photos, at;
        bool found;
        int direction;
        bool go;
        std::size_t to;
        const char* status;
    } cases[] = {
        {"next", 3, 1, true, +1, true, 2, " (3 of 3)"},
        {"previous", 3, 1, true, -1, true, 0, " (1 of 3)"},
        {"past the last", 3, 2, true, +1, false, 0, "img2.jpg is the last JPEG in its folder (3 photos)"},
        {"before the first", 3, 0, true, -1, false, 0, "img2.jpg is the first JPEG in its folder (3 photos)"},
        // A photo gone from the folder: the one in its place is next.
        {"gone, next", 3, 1, false, +1, true, 1, " (2 of 3)"},
        {"gone, previous", 3, 1, false, -1, true, 0, " (1 of 3)"},
        {"gone, past the last", 3, 3, false, +1, false, 0,
         "img2.jpg is the last JPEG in its folder (3 photos)"},
        {"an empty folder", 0, 0, false, +1, false, 0, "img2.jpg is the last JPEG in its folder"},
    };
    for (const auto& c : cases) {
        const CDesk::Step step = CDesk::StepIn(from, c.photos, c.at, c.found, c.direction);
        EXPECT_EQ(step.go, c.go) << c.what;
        if (c.go) {
            EXPECT_EQ(step.to, c.to) << c.what;
        }
        // For a step that goes, the status is only a tail to put behind another text, counted from
        // 1: index 2 of 3 gives " (3 of 3)". A step that cannot go gets a whole sentence, without
        // the count if the folder is empty.
        EXPECT_EQ(step.status, c.status) << c.what;
    }

    // From the photo the last step went to, until a photo is chosen otherwise.
    MemorySettings settings;
    CDesk desk(settings);
    EXPECT_TRUE(desk.StepFrom(CString()).IsEmpty());
    EXPECT_EQ(desk.StepFrom(from), from);
    // The remembered path wins over the one passed in, so stepping can go on past a file that
    // could not be shown. An empty path forgets it.
    desk.SteppedTo(CString("/shoot/broken.jpg"));
    EXPECT_EQ(desk.StepFrom(from), CString("/shoot/broken.jpg"));
    desk.SteppedTo(CString());
    EXPECT_EQ(desk.StepFrom(from), from);
}

} // namespace
