// SPDX-License-Identifier: MIT
// The window's session without a window: loads, edits of text fields and
// lists alike, what differs, what the next action must ask, the save's
// questions and the stationery paste, each as the dialog drives it.
#include "session.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_journal.h"
#include "file_site.h"
#include "jpeg_builder.h"
#include "status_texts.h"
#include "temp_dir.h"

using fixture::Ds;

namespace {

// Three photos whose contents the expected texts count on. The first holds two text fields
// (datasets 80 and 90), two keywords (25) and one supplemental category (20), so adding a dataset
// here changes the "Loaded" and "Filled" texts below. The directory is declared first because the
// paths are made from it.
struct Photos {
    TempDir dir;
    std::string a = dir.File("a.jpg");
    std::string b = dir.File("b.jpg");
    std::string bare = dir.File("bare.jpg"); // no IPTC data
    Photos()
    {
        fixture::WriteFile(a, fixture::JfifWithIptc({Ds(80, "Ingrid Haugen"), Ds(90, "Bergen"),
                                                     Ds(25, "dusk"), Ds(25, "fjord"), Ds(20, "Nature")}));
        fixture::WriteFile(b, fixture::JfifWithIptc({Ds(80, "Per Olsen"), Ds(25, "harbour")}));
        fixture::WriteFile(bare, fixture::Jpeg({fixture::Jfif()}));
    }
};

// Reads the file afresh, past the session under test, so a check sees what is on disk and not what
// the session remembers. The load's result is not checked, so it suits files known to be readable.
CIptcData Read(const std::string& path)
{
    CIptcData r;
    r.LoadFromFile(CString(path));
    return r;
}

TEST(Session, LoadsAndSaysWhatItLoaded)
{
    Photos p;
    const struct {
        std::string path;
        bool ok;
        const char* status;
    } cases[] = {
        {p.a, true, "Loaded 2 fields, 1 supplemental category and 2 keywords from a.jpg"},
        {p.bare, true, "No IPTC data in bare.jpg"},
        {p.dir.File("missing.jpg"), false, "Cannot open missing.jpg: No such file or directory"},
    };
    for (const auto& c : cases) {
        // A new session for each case, so HasPhoto tells of this load alone. A photo without IPTC
        // data counts as loaded; only the file that cannot be opened leaves the session without a
        // photo.
        CSession s;
        const CSession::LoadResult r = s.Load(CString(c.path));
        EXPECT_EQ(r.ok, c.ok) << c.path;
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(s.HasPhoto(), c.ok);
        EXPECT_FALSE(s.Differs());
    }
}

// A photo a kill tore while it was saved in place, its journal beside it:
// the load puts it back first, shows what it held, and says so.
TEST(Session, ALoadPutsBackATornPhotoAndSaysSo)
{
    Photos p;
    const std::string old = fixture::ReadFile(p.a);
    struct stat st {};
    // Taken before the photo is torn, as the journal names the file by its inode number and its
    // old size.
    ASSERT_EQ(::stat(p.a.c_str(), &st), 0);
    CFileSite site;
    ASSERT_TRUE(site.Open(CString(p.a)));
    const std::size_t from = 4;
    // Holds a pointer into old and no copy of it, so old must stay alive and unchanged until Begin
    // has returned.
    const file_journal::Change change{static_cast<ULONGLONG>(st.st_ino),
                                      old.size(),
                                      from,
                                      reinterpret_cast<const BYTE*>(old.data()) + from,
                                      old.size(),
                                      0};
    // The journal has to be in place before the photo is damaged, since it holds the only copy of
    // the old bytes that the load can find. Begin returns 0 on success.
    ASSERT_EQ(file_journal::Begin(site.Directory(), site.Name(), change, CString(p.a)), 0);
    // Keeps the first four bytes and zeroes the rest at the same length, as if the save had
    // stopped partway through.
    fixture::WriteFile(p.a, old.substr(0, from) + std::string(old.size() - from, '\0'));
    CSession s;
    const CSession::LoadResult r = s.Load(CString(p.a));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.status,
              "Loaded 2 fields, 1 supplemental category and 2 keywords from a.jpg; a save in place was "
              "cut short: the photo was put back as it was before it");
    // The load repaired the file itself, byte for byte, and not just the record it shows.
    EXPECT_EQ(fixture::ReadFile(p.a), old);
}

TEST(Session, FailedLoadKeepsTheEditedRecord)
{
    Photos p;
    CSession s;
    ASSERT_TRUE(s.Load(CString(p.a)).ok);
    s.SetText(KeyRow("byline"), "typed");
    // Load leaves the typed text and the path of the earlier photo alone when it fails. StepTo,
    // tested next, does the opposite and empties the session.
    EXPECT_FALSE(s.Load(CString(p.dir.File("missing.jpg"))).ok);
    EXPECT_EQ(s.Edited().m_strByline, CString("typed"));
    EXPECT_EQ(s.Path(), CString(p.a));
}

// A step onto a file that cannot be read shows that file, not the photo
// before under its name: no photo, empty fields, and a save into it
// refused with the reason; the last photo saved is still there to paste.
TEST(Session, StepOntoAnUnreadableFile)
{
    Photos p;
    const std::string gif = p.dir.File("gif.jpg");
    // The length is given because the text contains zero bytes; without it the string would end at
    // the first of them.
    fixture::WriteFile(gif, std::string("GIF89a\1\0\1\0\0\0\0;", 14));
    const struct {
        std::string path;
        const char* status;
    } cases[] = {
        {gif, "Not a JPEG file: gif.jpg"},
        {p.dir.File("missing.jpg"), "Cannot open missing.jpg: No such file or directory"},
    };
    for (const auto& c : cases) {
        CSession s;
        ASSERT_TRUE(s.Load(CString(p.a)).ok);
        s.SetText(KeyRow("city"), "Oslo");
        // The save makes this photo the one to paste from, which must still hold after the failed
        // step, and it leaves no unsaved edit behind.
        ASSERT_TRUE(s.Save(CString(p.a)).saved);
        const bool there = std::filesystem::exists(c.path);
        // Only one of the two paths exists. For the other, the test checks later that the refused
        // save has not created a file.
        const auto before = there ? fixture::ReadFile(c.path) : fixture::Bytes();
        const CSession::LoadResult r = s.StepTo(CString(c.path));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.status, c.status);
        EXPECT_FALSE(s.HasPhoto());
        EXPECT_TRUE(status_text::IsEmpty(s.Edited()));
        // The emptied record is also what it is compared with, so a failed step leaves nothing to
        // ask about until something is typed.
        EXPECT_EQ(s.BeforeLeaving(), CSession::Leave::Go);
        s.SetText(KeyRow("headline"), "typed there");
        EXPECT_EQ(s.BeforeLeaving(), CSession::Leave::AskDiscard); // no file to save to
        const CSession::SaveResult saved = s.Save(CString(c.path));
        EXPECT_FALSE(saved.saved);
        // There is no question that could let this save through: it is refused outright, with the
        // reason the step gave.
        EXPECT_EQ(saved.ask, CSession::SaveAsk::None);
        EXPECT_EQ(saved.status, std::string("Nothing saved: ") + c.status);
        EXPECT_EQ(std::filesystem::exists(c.path), there);
        if (there) {
            EXPECT_EQ(fixture::ReadFile(c.path), before);
        }
        EXPECT_TRUE(s.HasStationery());
        // StepTo drops the headline typed above without asking. The question is the caller's to
        // put, through BeforeLeaving, before it steps. A step that succeeds also clears the reason
        // kept for the unreadable file.
        EXPECT_TRUE(s.StepTo(CString(p.b)).ok);
        EXPECT_TRUE(s.Unreadable().IsEmpty());
    }
}

// Keywords typed several to a box: split at "," and ";", trimmed, empty
// ones dropped, each added once; those already there are named.
TEST(Session, SeveralItemsInOneBox)
{
    Photos p;
    const struct {
        const char* typed;
        std::vector<std::string> added;
        std::vector<std::string> there;
    } cases[] = {
        {"stalls, crowd", {"stalls", "crowd"}, {}},
        {"a; b ;; c", {"a", "b", "c"}, {}},
        {"dusk, market", {"market"}, {"dusk"}},
        {" , ; ", {}, {}},
        {"x, x", {"x"}, {}},
        {"one keyword", {"one keyword"}, {}},
    };
    for (const auto& c : cases) {
        CSession s;
        ASSERT_TRUE(s.Load(CString(p.a)).ok);
        // "there" names only what the list held before the call: "dusk, market" reports dusk,
        // while the second x of "x, x" is dropped and named nowhere. In "a; b ;; c" the gap
        // between the two semicolons is an empty item and is skipped.
        const CSession::ItemsAdded r = s.AddItems(KeyRow("keywords"), CString(c.typed));
        std::vector<std::string> added, there, keywords;
        for (const CString& i : r.added)
            added.push_back(i.Str());
        for (const CString& i : r.there)
            there.push_back(i.Str());
        EXPECT_EQ(added, c.added) << c.typed;
        EXPECT_EQ(there, c.there) << c.typed;
        for (const CString& k : s.Edited().Items(KeyRow("keywords")))
            keywords.push_back(k.Str());
        std::vector<std::string> expected = {"dusk", "fjord"};
        // New items go to the end in the order typed, behind the two keywords of the photo.
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(keywords, expected) << c.typed;
    }
}

// Ctrl+Shift+R: the last photo saved's first page replaces this one's
// whole, its empty fields and lists too; the page of more fields stays.
TEST(Session, PastePreviousReplacesTheFirstPage)
{
    Photos p;
    CSession s;
    EXPECT_EQ(s.PastePrevious().status, status_text::kNothingToPaste);
    ASSERT_TRUE(s.Load(CString(p.a)).ok);
    s.SetText(KeyRow("caption"), "Choir at the market");
    ASSERT_TRUE(s.Save(CString(p.a)).saved);
    ASSERT_TRUE(s.Load(CString(p.b)).ok);
    s.SetText(KeyRow("altText"), "b's own");
    const CSession::PasteResult r = s.PastePrevious();
    // A list counts as one field however many items change: byline, city, caption, supplemental
    // categories and keywords make five. The keyword harbour is replaced here, where
    // PasteStationery would have kept it.
    EXPECT_EQ(r.status, "Took a.jpg's fields: 5 fields changed; \"Save\" writes them");
    EXPECT_TRUE(r.listsChanged);
    // Rows below kFirstMoreRow are the first page. They are compared with the file on disk, empty
    // fields included, since the paste has to empty a box where the saved photo has nothing.
    for (std::size_t row = 0; row < kFirstMoreRow; ++row)
        if (kFields[row].IsList()) {
            EXPECT_EQ(s.Edited().Items(row), Read(p.a).Items(row)) << kFields[row].key;
        } else {
            EXPECT_EQ(s.Edited().Text(row), Read(p.a).Text(row)) << kFields[row].key;
        }
    EXPECT_EQ(s.Edited().Text(KeyRow("altText")), CString("b's own"));
    EXPECT_EQ(s.PastePrevious().status, "Took a.jpg's fields: none changed");
}

// Text fields and lists are edited the same way: in the edited record,
// and what differs from the photo is what the next action asks about.
TEST(Session, EditsOfTextAndListsDifferAlike)
{
    Photos p;
    const struct {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*edit)(CSession&);
        std::vector<std::string> differing;
    } cases[] = {
        {"nothing", [](CSession&) {}, {}},
        {"a text field", [](CSession& s) { s.SetText(KeyRow("city"), "Oslo"); }, {"city"}},
        {"typed back as it was",
         [](CSession& s) {
             s.SetText(KeyRow("city"), "Oslo");
             s.SetText(KeyRow("city"), "Bergen");
         },
         {}},
        {"a keyword added", [](CSession& s) { s.AddItem(KeyRow("keywords"), "boats"); }, {"keywords"}},
        {"a category removed",
         [](CSession& s) { s.RemoveItems(KeyRow("supplementalCategories"), {0}); },
         {"supplementalCategories"}},
        {"both",
         [](CSession& s) {
             s.SetText(KeyRow("byline"), "x");
             s.EditItem(KeyRow("keywords"), 0, "Dusk");
         },
         {"byline", "keywords"}},
        {"a more field and its list",
         [](CSession& s) {
             s.SetText(KeyRow("altText"), "A boat"); // rows of the page of more fields
             s.AddItem(KeyRow("personsShown"), "Per Olsen");
         },
         {"altText", "personsShown"}},
    };
    for (const auto& c : cases) {
        CSession s;
        ASSERT_TRUE(s.Load(CString(p.a)).ok);
        c.edit(s);
        std::vector<std::string> got;
        // Collected into strings so that the keys are compared by their text and not by their
        // addresses.
        for (const char* k : s.Differing())
            got.push_back(k);
        EXPECT_EQ(got, c.differing) << c.name;
        // The question follows from comparing values, not from whether an edit took place: a city
        // changed to Oslo and back to Bergen leaves nothing to ask.
        EXPECT_EQ(s.BeforeLeaving(), c.differing.empty() ? CSession::Leave::Go : CSession::Leave::AskSave)
            << c.name;
    }
    // Without a photo there is no file to save to, so the choice is to discard or to stay.
    CSession unloaded;
    unloaded.SetText(KeyRow("caption"), "typed first");
    EXPECT_EQ(unloaded.BeforeLeaving(), CSession::Leave::AskDiscard);
    EXPECT_EQ(unloaded.LeaveQuestion(), "Discard the fields typed so far?");
}

TEST(Session, ListChanges)
{
    Photos p;
    CSession s;
    ASSERT_TRUE(s.Load(CString(p.a)).ok);
    const auto kw = KeyRow("keywords");
    // The calls build on one another. After boats is added the list is dusk, fjord, boats, and the
    // indexes below count in that list.
    EXPECT_EQ(s.AddItem(kw, "dusk"), CSession::ListChange::AlreadyThere);
    EXPECT_EQ(s.AddItem(kw, ""), CSession::ListChange::Empty);
    EXPECT_EQ(s.AddItem(kw, "boats"), CSession::ListChange::Done);
    EXPECT_EQ(s.EditItem(kw, 0, "fjord"), CSession::ListChange::AlreadyThere);
    EXPECT_EQ(s.EditItem(kw, 0, ""), CSession::ListChange::Empty);
    // An item given its own text again is Unchanged, though that text is in the list. AlreadyThere
    // is for a text that another item holds, like fjord just above.
    EXPECT_EQ(s.EditItem(kw, 0, "dusk"), CSession::ListChange::Unchanged);
    EXPECT_EQ(s.EditItem(kw, 7, "x"), CSession::ListChange::NoSuchItem);
    // Counts as a change, so the comparison of items heeds upper and lower case.
    EXPECT_EQ(s.EditItem(kw, 1, "Fjord"), CSession::ListChange::Done);
    // The indexes mean places in the list as it was before the call, in any order and with
    // repeats. Taking 2 and 0 from dusk, Fjord, boats leaves Fjord.
    s.RemoveItems(kw, {2, 0, 2});
    ASSERT_EQ(s.Edited().m_saKeywords.GetSize(), 1);
    EXPECT_EQ(s.Edited().m_saKeywords[0], CString("Fjord")); // edited in its place
}

TEST(Session, SaveWritesTheEditedRecord)
{
    Photos p;
    CSession s;
    ASSERT_TRUE(s.Load(CString(p.a)).ok);
    s.SetText(KeyRow("dateCreated"), "2024-05-01");
    s.AddItem(KeyRow("keywords"), "boats");
    const CSession::SaveResult r = s.Save(CString(p.a));
    EXPECT_TRUE(r.saved);
    EXPECT_EQ(r.ask, CSession::SaveAsk::None);
    EXPECT_EQ(r.status, "Saved a.jpg");
    EXPECT_FALSE(s.Differs());
    // The save puts the date into its eight-digit form in the edited record as well as in the
    // file. If the record kept the typed dashes, it would differ from the saved photo right after
    // the save.
    EXPECT_EQ(s.Edited().m_strDateCreated, CString("20240501"));
    const CIptcData saved = Read(p.a);
    EXPECT_EQ(saved.m_strDateCreated, CString("20240501"));
    EXPECT_EQ(saved.m_saKeywords.GetSize(), 3);
}

// Each question, answered yes and no, as the dialog answers it.
TEST(Session, SaveAsksBeforeItWrites)
{
    const struct {
        const char* name;
        CSession::SaveAsk ask;
        const char* question;
        const char* refused;
    } cases[] = {
        {"into another photo", CSession::SaveAsk::WriteIntoOther,
         "The fields come from a.jpg. Write them into b.jpg?", "Nothing saved: b.jpg keeps its fields"},
        {"over another program's change", CSession::SaveAsk::OverwriteChange,
         "a.jpg was changed by another program since it was loaded. Overwrite that change with these fields, "
         "or reload the photo?",
         "Nothing saved: a.jpg keeps the other program's change"},
        {"a new block", CSession::SaveAsk::AddIptc, "bare.jpg has no IPTC data yet. Add it?",
         "Nothing saved: bare.jpg still has no IPTC data"},
    };
    for (const auto& c : cases) {
        // Both answers start from new files and a new session, because a save that goes through
        // changes the photo and the session's path.
        for (const bool yes : {false, true}) {
            Photos p;
            CSession s;
            std::string target = p.a;
            if (c.ask == CSession::SaveAsk::AddIptc)
                target = p.bare;
            ASSERT_TRUE(s.Load(CString(target)).ok);
            // Changed after the load, so that the session holds the fields of a.jpg while the save
            // is aimed at b.jpg.
            if (c.ask == CSession::SaveAsk::WriteIntoOther)
                target = p.b;
            if (c.ask == CSession::SaveAsk::OverwriteChange) {
                // Written after the session has loaded the photo and through a record of its own,
                // so the session can learn of it only from the file.
                CIptcData other = Read(p.a);
                other.m_strCaption = "written by another program";
                ASSERT_TRUE(other.SaveToFile(CString(p.a)));
            }
            s.SetText(KeyRow("headline"), "typed");
            const std::string before = fixture::ReadFile(target);
            // The first call carries no answers. It must return the question and leave the file's
            // bytes alone; the caller asks and then calls Save again.
            CSession::SaveResult r = s.Save(CString(target));
            EXPECT_FALSE(r.saved) << c.name;
            EXPECT_EQ(r.ask, c.ask) << c.name;
            EXPECT_EQ(r.question, c.question);
            EXPECT_EQ(fixture::ReadFile(target), before) << c.name;
            if (!yes) {
                // A "no" is not passed back to the session: the caller just does not save again,
                // and takes the text to show from Refused.
                EXPECT_EQ(CSession::Refused(r.ask, CString(target)), c.refused);
                continue;
            }
            CSession::SaveAnswers answers;
            // Only the answer to the question asked is set. If the save had a second question, it
            // would come back unsaved and the check below would fail.
            answers.writeIntoOther = c.ask == CSession::SaveAsk::WriteIntoOther;
            answers.overwriteChange = c.ask == CSession::SaveAsk::OverwriteChange;
            answers.addIptc = c.ask == CSession::SaveAsk::AddIptc;
            r = s.Save(CString(target), answers);
            EXPECT_TRUE(r.saved) << c.name << ": " << r.status;
            EXPECT_EQ(Read(target).m_strHeadline, CString("typed")) << c.name;
            EXPECT_EQ(s.Path(), CString(target)); // the next save goes where this one went
        }
    }
}

// A photo whose XMP packet cannot be read: the save asks whether to
// replace it with one holding the fields; "keep it" saves the IIM and
// leaves the packet, "replace" writes a packet every reader takes.
TEST(Session, AnUnreadablePacketIsReplacedOrKeptAsAsked)
{
    // The length takes in the zero byte that ends the signature of an XMP segment; without it the
    // packet would not be recognised as one.
    const std::string sig("http://ns.adobe.com/xap/1.0/\0", 29);
    // Well-formed XML without the RDF element that holds the properties, so the packet is found
    // but gives no fields.
    const std::string broken = "<x:xmpmeta xmlns:x='adobe:ns:meta/'>no RDF here</x:xmpmeta>";
    for (const char* answer : {"keep", "replace"}) {
        TempDir dir;
        const std::string path = dir.File("broken.jpg");
        fixture::WriteFile(path,
                           fixture::Jpeg({fixture::Jfif(), fixture::Segment(0xE1, sig + broken),
                                          fixture::Segment(0xED, fixture::Photoshop({fixture::IptcResource(
                                                                     {Ds(120, "Old caption")})}))}));
        CSession s;
        const CSession::LoadResult loaded = s.Load(CString(path));
        ASSERT_TRUE(loaded.ok);
        // An unreadable packet does not stop the load. The fields come from the IPTC data, and the
        // status gets a note added at its end.
        EXPECT_NE(loaded.status.find("; the XMP packet cannot be read"), std::string::npos) << loaded.status;
        s.SetText(KeyRow("headline"), "typed");
        const std::string before = fixture::ReadFile(path);
        CSession::SaveResult r = s.Save(CString(path));
        EXPECT_EQ(r.ask, CSession::SaveAsk::ReplaceXmp);
        EXPECT_EQ(r.question,
                  "The XMP packet of broken.jpg cannot be read: programs that read XMP keep showing "
                  "its old values. Replace it with one that holds these fields?");
        EXPECT_EQ(CSession::Refused(r.ask, CString(path)),
                  "Nothing saved: broken.jpg keeps its fields and its XMP");
        EXPECT_EQ(fixture::ReadFile(path), before);

        CSession::SaveAnswers answers;
        // One of the two is true in each run. Saving without either, as above, brings the
        // question.
        answers.replaceXmp = std::string(answer) == "replace";
        answers.keepXmp = !answers.replaceXmp;
        r = s.Save(CString(path), answers);
        ASSERT_TRUE(r.saved) << answer << ": " << r.status;
        const std::string after = fixture::ReadFile(path);
        if (answers.replaceXmp) {
            EXPECT_EQ(after.find(broken), std::string::npos) << answer;
            EXPECT_NE(after.find("<photoshop:Headline>typed</photoshop:Headline>"), std::string::npos);
            // The caption was not edited here. It stands in the new packet because that is made
            // from the whole record, not just from the changed field.
            EXPECT_NE(after.find(">Old caption</rdf:li>"), std::string::npos);
        } else {
            EXPECT_NE(after.find(broken), std::string::npos) << answer;
        }
        EXPECT_EQ(Read(path).m_strHeadline, CString("typed")) << answer;
        // Asked once: the next save goes on without the question.
        s.SetText(KeyRow("city"), "Oslo");
        // The same answers are passed again, so in the "keep" run the choice still covers the
        // packet left in the file.
        r = s.Save(CString(path), answers);
        EXPECT_TRUE(r.saved) << answer;
    }
}

TEST(Session, SaveRefusesWhatItCannotWrite)
{
    Photos p;
    CSession s;
    ASSERT_TRUE(s.Load(CString(p.a)).ok);
    s.SetText(KeyRow("dateCreated"), "May Day");
    CSession::SaveResult r = s.Save(CString(p.a));
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.status, "Nothing saved: DateCreated \"May Day\" is no date; a date looks like 20240501, "
                        "2024-05-01 or 2024:05:01");
    // An empty date is accepted, so the next refusal can only come from the file.
    s.SetText(KeyRow("dateCreated"), "");
    if (geteuid() != 0) { // root writes into anything
        // The directory is made read-only too, because on a POSIX system a file can be replaced
        // through a writable directory whatever its own mode says.
        ASSERT_EQ(chmod(p.dir.Path().c_str(), 0555), 0);
        ASSERT_EQ(chmod(p.a.c_str(), 0444), 0);
        r = s.Save(CString(p.a));
        // Put back before the checks: the temporary directory cannot be emptied while it is
        // read-only.
        chmod(p.dir.Path().c_str(), 0755);
        EXPECT_FALSE(r.saved);
        EXPECT_EQ(r.status, "Cannot save a.jpg: the file is read-only");
        EXPECT_TRUE(s.Differs());
    }
}

TEST(Session, PasteFillsEmptyFieldsAndAddsMissingItems)
{
    Photos p;
    CSession s;
    // Opening a photo is not enough to have something to paste; it takes a save in this session.
    EXPECT_EQ(s.PasteStationery().status,
              "Nothing to paste yet: Ctrl+Shift+V fills the empty boxes from the last photo saved here.");
    ASSERT_TRUE(s.Load(CString(p.a)).ok);
    s.SetText(KeyRow("headline"), "Evening light");
    s.SetText(KeyRow("altText"), "A boat at the quay"); // a row of the page of more fields: not pasted unseen
    ASSERT_TRUE(s.Save(CString(p.a)).saved);
    ASSERT_TRUE(s.Load(CString(p.b)).ok);
    const CSession::PasteResult r = s.PasteStationery();
    EXPECT_TRUE(s.Edited().Text(KeyRow("altText")).IsEmpty());
    // The two boxes are city and headline, as byline already has a value. Both keywords of a.jpg
    // are missing in b.jpg and join harbour, which makes three, and the category list was empty.
    EXPECT_EQ(r.status,
              "Filled 2 boxes, 2 keywords and 1 supplemental category from a.jpg; \"Save\" writes them");
    EXPECT_EQ(s.Edited().m_strByline, CString("Per Olsen")); // not empty: kept
    EXPECT_EQ(s.Edited().m_strCity, CString("Bergen"));
    EXPECT_EQ(s.Edited().m_strHeadline, CString("Evening light"));
    EXPECT_EQ(s.Edited().m_saKeywords.GetSize(), 3);
    EXPECT_TRUE(s.Differs()); // nothing written until saved
    // Read from disk: the paste changes the edited record alone, and b.jpg has no city until it is
    // saved.
    EXPECT_EQ(Read(p.b).m_strCity, CString());
}

TEST(StatusTexts, Words)
{
    EXPECT_EQ(status_text::DisplayName(CString("/photos/a.jpg")), "a.jpg");
    // A path that ends in a slash keeps its last folder name, so the text shown is not empty.
    EXPECT_EQ(status_text::DisplayName(CString("/photos/")), "photos/");
    EXPECT_EQ(status_text::DisplayName(CString("a.jpg")), "a.jpg");
    EXPECT_EQ(status_text::Count(1, "box", "boxes"), "1 box");
    // Only a count of one takes the singular; zero goes with the plural.
    EXPECT_EQ(status_text::Count(0, "box", "boxes"), "0 boxes");
    EXPECT_EQ(status_text::JoinAnd({"a"}), "a");
    EXPECT_EQ(status_text::JoinAnd({"a", "b", "c"}), "a, b and c");
    EXPECT_EQ(status_text::AtEndOfFolder("img1.jpg", false, 3),
              "img1.jpg is the first JPEG in its folder (3 photos)");
    // The flag picks "last" over "first", and a count of 0 leaves out the bracket with the number
    // of photos.
    EXPECT_EQ(status_text::AtEndOfFolder("x.jpg", true, 0), "x.jpg is the last JPEG in its folder");
    // Takes the position as people count it, from 1, so a caller with an index has to add one. The
    // leading space lets the text be put straight behind another status.
    EXPECT_EQ(status_text::StepPosition(3, 120), " (3 of 120)");
}

} // namespace
