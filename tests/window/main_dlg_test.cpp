// SPDX-License-Identifier: MIT
// The main dialog driven as a user drives it, on Qt's offscreen platform:
// typing, clicking, pressing keys, answering message boxes.
#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <unistd.h>

#include "dialog_runner.h"
#include "fault_hooks.h"
#include "file.h"
#include "jpeg_builder.h"
#include "main_app.h"
#include "main_dlg.h"
#include "temp_dir.h"
#include "ui_testing.h"
#include "version.h"
#include "window_driver.h"

using fixture::BoxText;
using fixture::Button;
using fixture::Bytes;
using fixture::Click;
using fixture::Control;
using fixture::Ds;
using fixture::Edit;
using fixture::Items;
using fixture::Lines;
using fixture::LoadRecord;
using fixture::RunDialog;
using fixture::Status;
using fixture::ToList;

namespace {

// What a user does in the path box: select what is there, type over it.
void TypePath(CMainDlg& dlg, const std::string& path)
{
    QLineEdit* edit = Edit(dlg, IDC_FILE_PATH);
    edit->setFocus();
    // With the old path selected, the first key replaces it. Without this, a second call in the
    // same dialog would add the new path to the old one.
    edit->selectAll();
    // The keys go in as real key events, so the box may complete inline as it does for a user. The
    // completion is left selected, which is how the check below tells it from typed text.
    QTest::keyClicks(edit, QString::fromStdString(path));
    // A completion the toolkit offered while typing is not part of it.
    if (edit->hasSelectedText())
        edit->del();
}
// Types over what the box holds, one key at a time; characters beyond
// ASCII arrive as a keyboard with that layout sends them.
template <typename Box> // a box of one line or of several
void Type(Box* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    // Delete on the full selection empties the box even when text is empty and the loop sends
    // nothing. editSaveAndLoadAgain clears the caption this way.
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : text) {
        // The loop goes by UTF-16 unit. Units below 0x80 fit the char that QTest::keyClick takes;
        // the others, such as ø or –, need the events built by hand.
        if (c.unicode() < 0x80) {
            QTest::keyClick(edit, c.toLatin1());
        } else {
            // Key code 0 names no physical key, so the box gets the character from the event's
            // text alone.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
            QApplication::sendEvent(edit, &release);
        }
    }
}

// Answers the next message box with the button of the given text, and
// keeps its text.
void AnswerMessageBox(const QString& button, QString* text = nullptr)
{
    // Call this before the step that opens the box. That step does not return until its modal box
    // is closed, so only a timer running in the box's own event loop can answer. The pointer in
    // text must still be valid when the timer fires.
    auto* timer = new QTimer;
    // The lambda holds its captures as constants, so the count of ticks sits behind a shared
    // pointer, which it can still change.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            // More than 300 empty ticks at 10 ms is about three seconds. Until then an answer that
            // found no box stays armed and would take the next one that opens.
            if (++*tries > 300)
                timer->deleteLater();
            return;
        }
        // Stopped before the click, because the click may open another box, and this answer is
        // meant for one box only. The deletion is deferred, so the captures stay usable to the end
        // of the lambda.
        timer->stop();
        timer->deleteLater();
        // Copied while the box is surely open; after the click it may be gone.
        if (text != nullptr)
            *text = box->text();
        // The text must match exactly, an ampersand for the shortcut letter included. The loop is
        // left right after the click, since the list of buttons belongs to a box that is now
        // closing.
        for (QAbstractButton* b : box->buttons())
            if (b->text() == button) {
                b->click();
                return;
            }
        // A box without that button is dismissed as Escape would do it. The test then fails at its
        // own checks instead of hanging in the modal loop.
        box->reject();
    });
    timer->start(10);
}

// beach.jpg: three fields and five keywords in file order.
const Bytes kBeach = fixture::JfifWithIptc({
    Ds(80, "Ingrid Haugen"),
    Ds(120, "Fjord at dusk"),
    Ds(90, "Alesund"),
    Ds(20, "Nature"),
    Ds(25, "dusk"),
    Ds(25, "Fjord"),
    Ds(25, "alpha"),
    Ds(25, "Norway"),
    Ds(25, "fjord"),
});

// A file for every way a load can end.
struct Files {
    // Declared first because members are initialised in order and the paths below call dir.File().
    // It is also destroyed last.
    TempDir dir;
    std::string beach = dir.File("beach.jpg");
    std::string other = dir.File("harbour.jpg");
    std::string plain = dir.File("plain.jpg");
    std::string notPhotoshop = dir.File("ducky.jpg");
    std::string noResource = dir.File("thumbs.jpg");
    std::string notes = dir.File("notes.txt");
    // Only the name exists: the constructor writes no such file, so opening it gives "No such file
    // or directory".
    std::string missing = dir.File("missing.jpg");
    // The slash at the end is part of the case: the status line is expected to name this path
    // "photos/".
    std::string folder = dir.File("photos") + "/";

    Files()
    {
        std::filesystem::create_directory(folder);
        fixture::WriteFile(beach, kBeach);
        fixture::WriteFile(other, fixture::JfifWithIptc({Ds(80, "Per Olsen"), Ds(25, "harbour")}));
        // A proper JPEG start with a JFIF segment and no APP13, so there is no place where IPTC
        // data could be found.
        fixture::WriteFile(plain, fixture::Jpeg({fixture::Jfif()}));
        // Marker 0xED is APP13, but its payload does not begin as a Photoshop block. The length 8
        // is given because the text holds a NUL: five letters, the NUL and two more bytes.
        fixture::WriteFile(
            notPhotoshop,
            fixture::Jpeg({fixture::Jfif(), fixture::Segment(0xED, Bytes("Ducky\0\x01\x02", 8))}));
        // One step further than ducky.jpg: the APP13 segment is a Photoshop block, yet its one
        // resource is 0x0409 and not 0x0404, the one that carries IPTC.
        fixture::WriteFile(
            noResource,
            fixture::Jpeg({fixture::Jfif(), fixture::Segment(0xED, fixture::Photoshop({
                                                                       fixture::Resource(0x0409, "thumb"),
                                                                   }))}));
        fixture::WriteFile(notes, "just some notes\n");
    }
};

// While alive, opening for writing fails with openWrite and reading with
// read (0: the operation runs).
struct ScopedFaults : fixture::ScopedFileHook {
    // The two numbers are errno values. They are captured by value because the hook runs long
    // after the constructor's parameters are gone.
    ScopedFaults(int openWrite, int read)
        : ScopedFileHook([openWrite, read](file_faults::Op op, const CString&) {
              // Op::OpenWrite is matched alone, so the same file can still be opened for reading
              // while saving to it is refused.
              if (op == file_faults::Op::OpenWrite)
                  return openWrite;
              if (op == file_faults::Op::Read)
                  return read;
              // Operations of other kinds get 0 and run as usual, so a test sees the effect of the
              // one fault it asked for.
              return 0;
          })
    {
    }
};

// The announcement hook is given a plain function, which can capture nothing, so what it hears is
// kept here. A test that uses it must clear it first.
std::vector<std::pair<int, CString>> g_announced;
void RecordAnnouncement(int id, const CString& text)
{
    g_announced.emplace_back(id, text);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the one it is named after. A QCOMPARE that fails inside a lambda given to RunDialog leaves
// only that lambda; the checks after RunDialog still run.
class MainDlgTest : public QObject {
    Q_OBJECT

private slots:
    void showMeFillsFieldsAndSortedLists();
    void showMeTwiceShowsEachKeywordOnce();
    void secondFileReplacesFirst();
    void failedShowMeKeepsTypedEdits();
    void enterRunsShowMe_data();
    void enterRunsShowMe();
    void closingEndsTheDialog_data();
    void closingEndsTheDialog();
    void statusMessages_data();
    void statusMessages();
    void editSaveAndLoadAgain();
    void untouchedLatin1SurvivesSave();
    void statusSaysWhereXmpDiffers();
    void saveSaysInPlaceAndKeepsAnotherProgramsChange();
    void failedReadShowsInTheStatusLine();
    void saveWithoutBlockAsks_data();
    void saveWithoutBlockAsks();
    void droppedFileIsShown();
    void pathCompletesInline();
    void helpShowsVersion();
    void statusLineIsAnnounced();
    void applicationRunsTheDialog();
};

void MainDlgTest::showMeFillsFieldsAndSortedLists()
{
    TempDir dir;
    const std::string path = dir.File("all.jpg");
    // Every field, each with its own value.
    const std::vector<std::pair<int, BYTE>> fields = {
        {IDC_BYLINE, 80},     {IDC_BYLINE_TITLE, 85},    {IDC_CREDITS, 110},  {IDC_SOURCE, 115},
        {IDC_CAPTION, 120},   {IDC_CAPTION_WRITER, 122}, {IDC_HEADLINE, 105}, {IDC_SPECIAL_INSTRUCTIONS, 40},
        {IDC_OBJECT_NAME, 5}, {IDC_DATE_CREATED, 55},    {IDC_CITY, 90},      {IDC_STATE, 95},
        {IDC_COUNTRY, 101},   {IDC_ORIG_TR, 103},        {IDC_CATEGORY, 15},  {IDC_COPYRIGHT, 116},
    };
    Bytes block;
    // The value carries its dataset number, so 80 gives "value 80". Two boxes wired to each
    // other's field would show the wrong number and not pass by chance.
    for (const auto& [id, ds] : fields)
        block += Ds(ds, "value " + std::to_string(ds));
    // The entries are neither in sorted order nor of one case, and "Fjord" and "fjord" differ in
    // case alone. A missing sort, a sort by bytes and a merge of equal words would each show.
    block += Ds(20, "Travel") + Ds(20, "arts") + Ds(25, "dusk") + Ds(25, "Fjord") + Ds(25, "alpha") +
             Ds(25, "Norway") + Ds(25, "fjord");
    fixture::WriteFile(
        path,
        fixture::Jpeg({fixture::Jfif(),
                       fixture::Segment(0xED, fixture::Photoshop({fixture::Resource(0x0404, block)}))}));

    CMainDlg dlg;
    // The lambda acts as the user while the dialog is open, and RunDialog returns once the dialog
    // has closed. Locals can therefore be captured by reference.
    RunDialog(dlg, [&] {
        TypePath(dlg, path);
        Click(dlg, IDC_SHOW_ME);
        for (const auto& [id, ds] : fields)
            QCOMPARE(BoxText(dlg, id), QString::fromStdString("value " + std::to_string(ds)));
        // Sorted as list boxes sort, without regard to case; equal entries
        // keep the file's order.
        QCOMPARE(Items(dlg, IDC_KEYWORDS), QStringList({"alpha", "dusk", "Fjord", "fjord", "Norway"}));
        // By bytes "Travel" would come first, as 'T' is 0x54 and 'a' is 0x61. "arts" on top shows
        // that case is ignored.
        QCOMPARE(Items(dlg, IDC_SUPPLEMENTAL_CATEGORIES), QStringList({"arts", "Travel"}));
        // The record keeps the file's order.
        QCOMPARE(ToList(dlg.m_session.Edited().m_saKeywords),
                 QStringList({"dusk", "Fjord", "alpha", "Norway", "fjord"}));
        // The 16 is the number of rows in the fields table; a dataset added there changes this
        // text too.
        QCOMPARE(Status(dlg), "Loaded 16 fields, 2 supplemental categories and 5 keywords from all.jpg");
    });
}

void MainDlgTest::showMeTwiceShowsEachKeywordOnce()
{
    Files f;
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, f.beach);
        // Three loads of the same path. If a load added to the lists instead of refilling them,
        // the five keywords would stand there 15 times in all. No box was edited, so no load has
        // unsaved work to ask about.
        for (int press = 0; press < 3; ++press)
            Click(dlg, IDC_SHOW_ME);
        QCOMPARE(Items(dlg, IDC_KEYWORDS), QStringList({"alpha", "dusk", "Fjord", "fjord", "Norway"}));
        QCOMPARE(Items(dlg, IDC_SUPPLEMENTAL_CATEGORIES), QStringList({"Nature"}));
        // "Save" writes the record's lists: once each, too.
        Click(dlg, IDC_SAVE);
        QCOMPARE(Status(dlg), "Saved beach.jpg");
    });
    // The file is read afresh, apart from the dialog, so this checks what reached the disk and not
    // what the boxes show.
    const CIptcData saved = LoadRecord(f.beach);
    QStringList keywords = ToList(saved.m_saKeywords);
    // This test does not fix the order of the saved keywords, so they are sorted before comparing.
    // QStringList sorts by character code, which puts the capitals first, unlike the list box
    // above.
    keywords.sort();
    QCOMPARE(keywords, QStringList({"Fjord", "Norway", "alpha", "dusk", "fjord"}));
    QCOMPARE(ToList(saved.m_saSupplementalCategories), QStringList({"Nature"}));
}

void MainDlgTest::secondFileReplacesFirst()
{
    Files f;
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, f.beach);
        Click(dlg, IDC_SHOW_ME);
        // Nothing was edited since the first load, so the second goes ahead without a question and
        // needs no AnswerMessageBox.
        TypePath(dlg, f.other);
        Click(dlg, IDC_SHOW_ME);
        QCOMPARE(Edit(dlg, IDC_BYLINE)->text(), "Per Olsen");
        QCOMPARE(BoxText(dlg, IDC_CAPTION), ""); // beach.jpg's caption is gone
        QCOMPARE(Edit(dlg, IDC_CITY)->text(), "");
        // harbour.jpg holds a byline and one keyword and nothing else. Boxes and lists it has no
        // value for must be emptied, not left with what beach.jpg put there.
        QCOMPARE(Items(dlg, IDC_KEYWORDS), QStringList({"harbour"}));
        QCOMPARE(Items(dlg, IDC_SUPPLEMENTAL_CATEGORIES), QStringList());
        // With a count of one the words are singular, and the supplemental categories, of which
        // there are none, are left out of the sentence.
        QCOMPARE(Status(dlg), "Loaded 1 field and 1 keyword from harbour.jpg");
    });
}

void MainDlgTest::failedShowMeKeepsTypedEdits()
{
    Files f;
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, f.beach);
        Click(dlg, IDC_SHOW_ME);
        // Two boxes are edited and the caption is not, so the checks below cover both typed values
        // and loaded ones.
        Type(Edit(dlg, IDC_BYLINE), "typed by hand");
        Type(Edit(dlg, IDC_HEADLINE), "new headline");
        TypePath(dlg, f.missing);
        AnswerMessageBox("Discard"); // the typed work goes only if the load succeeds
        Click(dlg, IDC_SHOW_ME);
        QCOMPARE(Edit(dlg, IDC_BYLINE)->text(), "typed by hand");
        QCOMPARE(Edit(dlg, IDC_HEADLINE)->text(), "new headline");
        QCOMPARE(BoxText(dlg, IDC_CAPTION), "Fjord at dusk");
        // The path box keeps the path that failed, although the fields still belong to beach.jpg.
        // A user can correct a typing error without starting over.
        QCOMPARE(Edit(dlg, IDC_FILE_PATH)->text(), QString::fromStdString(f.missing));
        QCOMPARE(Items(dlg, IDC_KEYWORDS), QStringList({"alpha", "dusk", "Fjord", "fjord", "Norway"}));
        QCOMPARE(Status(dlg), "Cannot open missing.jpg: No such file or directory");
        // Shown() still gives the byline as it was loaded, while the box holds the typed one. The
        // difference between the two is what marks the work as unsaved.
        QCOMPARE(dlg.m_session.Shown().m_strByline, CString("Ingrid Haugen"));
    });
}

void MainDlgTest::enterRunsShowMe_data()
{
    QTest::addColumn<int>("focus");
    QTest::newRow("path box") << IDC_FILE_PATH;
    // The caption box has several lines, where Enter would normally start a new one. This row
    // checks that the dialog takes the key first.
    QTest::newRow("edit box") << IDC_CAPTION;
    QTest::newRow("list box") << IDC_KEYWORDS;
}

void MainDlgTest::enterRunsShowMe()
{
    QFETCH(int, focus);
    Files f;
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, f.beach);
        QWidget* target = Control(dlg, focus);
        // TypePath left the focus in the path box, so it is moved to the control under test before
        // the key is sent there.
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(Edit(dlg, IDC_BYLINE)->text(), "Ingrid Haugen");
        QCOMPARE(Status(dlg), "Loaded 3 fields, 1 supplemental category and 5 keywords from beach.jpg");
    });
}

void MainDlgTest::closingEndsTheDialog_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape in the path box") << "escape";
    QTest::newRow("Exit button") << "exit";
    QTest::newRow("close box") << "close";
}

void MainDlgTest::closingEndsTheDialog()
{
    QFETCH(QString, how);
    Files f;
    // Read before the dialog touches the file; the last check compares against these bytes.
    const Bytes before = fixture::ReadFile(f.beach);
    CMainDlg dlg;
    const INT_PTR result = RunDialog(dlg, [&] {
        TypePath(dlg, f.beach);
        Click(dlg, IDC_SHOW_ME);
        // The unsaved byline is what makes closing ask. Without it the dialog would close at once,
        // and the answer armed below would wait for a box that never comes.
        Type(Edit(dlg, IDC_BYLINE), "unsaved");
        AnswerMessageBox("Discard");
        if (how == "escape") {
            QTest::keyClick(Edit(dlg, IDC_FILE_PATH), Qt::Key_Escape);
        } else if (how == "exit") {
            Click(dlg, IDCANCEL);
        } else {
            // close() takes the same way as the window's close box: a close event that the dialog
            // may refuse or turn into a question.
            ui_testing::WidgetOf(dlg.GetSafeHwnd())->close();
        }
    });
    // The three ways out must look alike to the caller: the same result, and no window handle left
    // behind.
    QCOMPARE(result, INT_PTR(IDCANCEL));
    QCOMPARE(dlg.GetSafeHwnd(), HWND(nullptr));
    QVERIFY(fixture::ReadFile(f.beach) == before); // closing never writes
}

void MainDlgTest::statusMessages_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("save");
    // An errno for the hook to give when the file is opened for writing; 0 lets the open run.
    QTest::addColumn<int>("openWriteErrno");
    QTest::addColumn<QString>("status");
    // True where the load succeeds but finds no IPTC data: the boxes are then emptied. A load that
    // fails leaves them alone, and beach.jpg fills them, so those rows say false.
    QTest::addColumn<bool>("fieldsEmptied");

    QTest::newRow("loaded") << "beach" << false << 0
                            << "Loaded 3 fields, 1 supplemental category and 5 keywords from beach.jpg"
                            << false;
    QTest::newRow("no APP13") << "plain" << false << 0 << "No IPTC data in plain.jpg" << true;
    QTest::newRow("APP13 not Photoshop") << "ducky" << false << 0 << "No IPTC data in ducky.jpg" << true;
    QTest::newRow("no IPTC resource") << "thumbs" << false << 0 << "No IPTC data in thumbs.jpg" << true;
    QTest::newRow("not a JPEG") << "notes" << false << 0 << "Not a JPEG file: notes.txt" << false;
    QTest::newRow("missing") << "missing" << false << 0
                             << "Cannot open missing.jpg: No such file or directory" << false;
    // A path that ends in a slash is named by its last part, slash and all.
    QTest::newRow("a folder") << "folder" << false << 0 << "Cannot read photos/: not a regular file" << false;
    QTest::newRow("saved") << "beach" << true << 0 << "Saved beach.jpg" << false;
    // The error comes from the hook, not from the file's permission bits, so the row gives the
    // same result whichever user runs the tests.
    QTest::newRow("save read-only") << "beach" << true << EACCES
                                    << "Cannot save beach.jpg: the file is read-only" << false;
    QTest::newRow("save not a JPEG") << "notes" << true << 0 << "Cannot save notes.txt: not a JPEG file"
                                     << false;
    QTest::newRow("save missing")
        << "missing" << true << 0
        << "Cannot save missing.jpg: cannot open the file: No such file or directory" << false;
}

void MainDlgTest::statusMessages()
{
    QFETCH(QString, file);
    QFETCH(bool, save);
    QFETCH(int, openWriteErrno);
    QFETCH(QString, status);
    QFETCH(bool, fieldsEmptied);

    Files f;
    const std::map<QString, std::string> paths = {
        {"beach", f.beach}, {"plain", f.plain},     {"ducky", f.notPhotoshop}, {"thumbs", f.noResource},
        {"notes", f.notes}, {"missing", f.missing}, {"folder", f.folder},
    };
    // at() throws for a name that is not in the map, so a misspelt row stops here and does not
    // test an empty path.
    const std::string path = paths.at(file);
    // The missing file and the folder have no bytes to read, so they get an empty value that is
    // never compared.
    const Bytes before = file == "missing" || file == "folder" ? Bytes() : fixture::ReadFile(path);
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        // Something on show first, so that what a load changes can be seen.
        TypePath(dlg, f.other);
        Click(dlg, IDC_SHOW_ME);
        TypePath(dlg, path);
        // Set only after harbour.jpg is loaded, so the first load cannot fail. The hook stays
        // until the lambda ends.
        ScopedFaults faults(openWriteErrno, 0);
        if (save) // harbour.jpg's fields into another file: only by choice
            AnswerMessageBox("Write");
        Click(dlg, save ? IDC_SAVE : IDC_SHOW_ME);
        QCOMPARE(Status(dlg), status);
        // The byline tells the three outcomes apart: empty after a JPEG without IPTC data, "Ingrid
        // Haugen" when beach.jpg was loaded, and harbour.jpg's "Per Olsen" when the load failed
        // and changed nothing.
        if (!save)
            QCOMPARE(Edit(dlg, IDC_BYLINE)->text(), fieldsEmptied     ? ""
                                                    : file == "beach" ? "Ingrid Haugen"
                                                                      : "Per Olsen");
    });
    // A save that reports failure must leave the file as it was, byte for byte.
    if (save && status.startsWith("Cannot") && file != "missing")
        QVERIFY(fixture::ReadFile(path) == before);
}

void MainDlgTest::editSaveAndLoadAgain()
{
    Files f;
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, f.beach);
        Click(dlg, IDC_SHOW_ME);
        Type(Edit(dlg, IDC_HEADLINE), "Evening light");
        // An empty text clears the caption. The saved file must then have no caption, not the old
        // one.
        Type(Lines(dlg, IDC_CAPTION), "");
        Type(Edit(dlg, IDC_COPYRIGHT), "(c) 2026 I. Haugen");
        Click(dlg, IDC_SAVE);
        QCOMPARE(Status(dlg), "Saved beach.jpg");
        // A fresh dialog state from the file: what was saved comes back.
        Type(Edit(dlg, IDC_HEADLINE), "not saved");
        // The headline typed above is unsaved, so the reload asks first. Discard lets it go on,
        // and "Evening light" can then have come only from the file.
        AnswerMessageBox("Discard");
        Click(dlg, IDC_SHOW_ME);
        QCOMPARE(Edit(dlg, IDC_HEADLINE)->text(), "Evening light");
        QCOMPARE(BoxText(dlg, IDC_CAPTION), "");
        QCOMPARE(Edit(dlg, IDC_COPYRIGHT)->text(), "(c) 2026 I. Haugen");
        QCOMPARE(Edit(dlg, IDC_BYLINE)->text(), "Ingrid Haugen");
    });
    const CIptcData saved = LoadRecord(f.beach);
    QCOMPARE(saved.m_strHeadline, CString("Evening light"));
    // The city was never touched, so this shows that a save carries over the fields the user did
    // not edit.
    QCOMPARE(saved.m_strCity, CString("Alesund"));
    QCOMPARE(ToList(saved.m_saKeywords).size(), 5);
}

// Without a digest readers take XMP, and so do the boxes; the status line
// says where the sources disagree and which one was shown (a bag's order
// is no difference).
void MainDlgTest::statusSaysWhereXmpDiffers()
{
    TempDir dir;
    const std::string path = dir.File("both.jpg");
    // The packet differs from the IPTC block in caption and city, agrees in the headline, and
    // lists the keywords as b, a where the block has a, b. Two differences are therefore expected,
    // not four.
    const Bytes packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                         "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                         "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
                         "xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/'>"
                         "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>XMP "
                         "caption</rdf:li></rdf:Alt></dc:description>"
                         "<dc:subject><rdf:Bag><rdf:li>b</rdf:li><rdf:li>a</rdf:li></rdf:Bag></dc:subject>"
                         "<photoshop:City>Oslo</photoshop:City><photoshop:Headline>Same</photoshop:Headline>"
                         "</rdf:Description></rdf:RDF></x:xmpmeta>";
    // The length 29 keeps the NUL that ends the XMP header: 28 characters and the NUL. Built from
    // the literal alone, the header would stop before it, and the segment would not be known as
    // XMP.
    fixture::WriteFile(
        path, fixture::Jpeg({fixture::Jfif(),
                             fixture::Segment(0xE1, Bytes("http://ns.adobe.com/xap/1.0/\0", 29) + packet),
                             fixture::Segment(0xED, fixture::Photoshop({fixture::IptcResource(
                                                        {Ds(120, "IIM caption"), Ds(105, "Same"),
                                                         Ds(90, "Bergen"), Ds(25, "a"), Ds(25, "b")})}))}));
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, path);
        Click(dlg, IDC_SHOW_ME);
        // A field held by both sources counts once: caption, headline and city make three, though
        // six values are stored.
        QCOMPARE(Status(dlg),
                 "Loaded 3 fields and 2 keywords from both.jpg; sources differ in 2 fields: Caption, City "
                 "from XMP");
        QCOMPARE(BoxText(dlg, IDC_CAPTION), "XMP caption");
        QCOMPARE(Edit(dlg, IDC_CITY)->text(), "Oslo");
    });
}

// A hard-linked photo is rewritten in place, and the status line says so,
// as it says when the directory could not be synced after the swap; a photo
// another program changed after "Show Me!" is not overwritten.
void MainDlgTest::saveSaysInPlaceAndKeepsAnotherProgramsChange()
{
    Files f;
    // Two names now lead to one file. Swapping in a new file under one name would leave the other
    // with the old content, which is why a linked photo has to be written in place.
    QVERIFY(::link(f.beach.c_str(), f.dir.File("beach-link.jpg").c_str()) == 0);
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, f.beach);
        Click(dlg, IDC_SHOW_ME);
        Type(Edit(dlg, IDC_HEADLINE), "Linked");
        Click(dlg, IDC_SAVE);
        QCOMPARE(Status(dlg), "Saved beach.jpg in place");

        // Saved, but the sync of the directory after the swap failed.
        TypePath(dlg, f.plain);
        Click(dlg, IDC_SHOW_ME);
        // plain.jpg has no IPTC data, so the save asks before it adds any.
        AnswerMessageBox("Add");
        {
            // The hook lives for this one save and fails only the directory sync, which comes
            // after the new file is in place. The save has thus happened, and the status line must
            // say both things.
            fixture::ScopedFileHook hook([](file_faults::Op op, const CString&) {
                return op == file_faults::Op::SyncDirectory ? EIO : 0;
            });
            Click(dlg, IDC_SAVE);
        }
        QCOMPARE(Status(dlg), "Saved plain.jpg with new IPTC data, but the change may not yet be durable");

        // Another program edits the photo between "Show Me!" and "Save".
        TypePath(dlg, f.other);
        Click(dlg, IDC_SHOW_ME);
        // Loaded and saved without the dialog's knowledge, as another program would do it, after
        // the dialog took its own copy of the record.
        CIptcData theirs = LoadRecord(f.other);
        theirs.m_strCaption = "their caption";
        QVERIFY(theirs.SaveToFile(CString(f.other)));
        Type(Edit(dlg, IDC_HEADLINE), "mine");
        QString question;
        AnswerMessageBox("Cancel", &question); // the desk test answers it every other way
        Click(dlg, IDC_SAVE);
        // Only the start of the question is fixed here, so the rest of its wording can change
        // without breaking this test.
        QVERIFY2(question.startsWith("harbour.jpg was changed by another program since it was loaded."),
                 qPrintable(question));
        QCOMPARE(Status(dlg), "Nothing saved: harbour.jpg keeps the other program's change");
    });
    // Read through the second name. The new headline shows up there only because both names still
    // lead to the same file.
    QCOMPARE(LoadRecord(f.dir.File("beach-link.jpg")).m_strHeadline, CString("Linked"));
    const CIptcData other = LoadRecord(f.other);
    QCOMPARE(other.m_strCaption, CString("their caption"));
    // The caption is the other program's and the headline is empty, so nothing of the dialog's
    // "mine" got into the file.
    QCOMPARE(other.m_strHeadline, CString(""));
}

void MainDlgTest::untouchedLatin1SurvivesSave()
{
    TempDir dir;
    const std::string path = dir.File("latin1.jpg");
    // Latin-1 bytes (not UTF-8), one with a byte Windows-1252 leaves undefined.
    fixture::WriteFile(path, fixture::JfifWithIptc({Ds(80, "Caf\xE9 M\xFCller"), Ds(90, "\x81\x93quoted\x94"),
                                                    Ds(25, "S\xE6ter")}));
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, path);
        Click(dlg, IDC_SHOW_ME);
        QCOMPARE(Edit(dlg, IDC_BYLINE)->text(), QString::fromUtf8("Café Müller"));
        // Bytes 0x93 and 0x94 are read as Windows-1252 and become curly quotes. Byte 0x81 has no
        // character there and is kept as U+0081, so it is not lost.
        QCOMPARE(Edit(dlg, IDC_CITY)->text(), QString::fromUtf8("\u0081\u201Cquoted\u201D"));
        QCOMPARE(Items(dlg, IDC_KEYWORDS), QStringList({QString::fromUtf8("Sæter")}));
        Type(Edit(dlg, IDC_COUNTRY), QString::fromUtf8("Norge – Møre"));
        Click(dlg, IDC_SAVE);
        QCOMPARE(Status(dlg), "Saved latin1.jpg");
    });
    // Edited in UTF-8, which is never written in another character set: the
    // untouched values go to UTF-8 with it, their text as it was, and the
    // block says so. Readers see one character set.
    const CIptcData saved = LoadRecord(path);
    // The é was stored as the one byte E9 and is now the two bytes C3 A9. The text is the same,
    // only its encoding has changed.
    QCOMPARE(saved.m_strByline, CString("Caf\xC3\xA9 M\xC3\xBCller"));
    QCOMPARE(saved.m_strCity, CString("\xC2\x81\xE2\x80\x9Cquoted\xE2\x80\x9D"));
    QCOMPARE(saved.m_strCountry, CString("Norge \xE2\x80\x93 M\xC3\xB8re"));
    QCOMPARE(saved.m_saKeywords.GetAt(0), CString("S\xC3\xA6ter"));
}

void MainDlgTest::failedReadShowsInTheStatusLine()
{
    Files f;
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, f.beach);
        {
            // The block ends the fault before the second click. The same path must then load,
            // which shows that a failed read leaves nothing behind to block the next one.
            ScopedFaults faults(0, EIO);
            Click(dlg, IDC_SHOW_ME);
        }
        QCOMPARE(Status(dlg), "Cannot read beach.jpg: read failed: Input/output error");
        // The dialog goes on.
        Click(dlg, IDC_SHOW_ME);
        QCOMPARE(Edit(dlg, IDC_BYLINE)->text(), "Ingrid Haugen");
    });
}

void MainDlgTest::saveWithoutBlockAsks_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("status");
    QTest::newRow("Add") << "Add"
                         << "Saved plain.jpg with new IPTC data";
    QTest::newRow("Cancel") << "Cancel"
                            << "Nothing saved: plain.jpg still has no IPTC data";
}

void MainDlgTest::saveWithoutBlockAsks()
{
    QFETCH(QString, answer);
    QFETCH(QString, status);
    Files f;
    // Kept for the Cancel row, where the file must come through unchanged.
    const Bytes before = fixture::ReadFile(f.plain);
    CMainDlg dlg;
    QString question;
    RunDialog(dlg, [&] {
        TypePath(dlg, f.plain);
        Click(dlg, IDC_SHOW_ME);
        QCOMPARE(Status(dlg), "No IPTC data in plain.jpg");
        Type(Edit(dlg, IDC_BYLINE), "Ingrid Haugen");
        AnswerMessageBox(answer, &question);
        Click(dlg, IDC_SAVE);
        // Compared after the click has returned. By then the timer has answered the box and stored
        // its text.
        QCOMPARE(question, "plain.jpg has no IPTC data yet. Add it?");
        QCOMPARE(Status(dlg), status);
    });
    if (answer == "Add") {
        QCOMPARE(LoadRecord(f.plain).m_strByline, CString("Ingrid Haugen"));
    } else {
        QVERIFY(fixture::ReadFile(f.plain) == before);
    }
}

void MainDlgTest::droppedFileIsShown()
{
    Files f;
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        QWidget* w = ui_testing::WidgetOf(dlg.GetSafeHwnd());
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(f.beach))});
        // A drop counts only after the window has accepted the drag, so the enter event goes first
        // and its answer is checked.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &drop);
        // The drop has to do two things at once: put the path in the box and load the file without
        // a further click.
        QCOMPARE(Edit(dlg, IDC_FILE_PATH)->text(), QString::fromStdString(f.beach));
        QCOMPARE(Edit(dlg, IDC_BYLINE)->text(), "Ingrid Haugen");
    });
}

void MainDlgTest::pathCompletesInline()
{
    Files f;
    CMainDlg dlg;
    const INT_PTR result = RunDialog(dlg, [&] {
        // TypePath is not used here, because it deletes the very completion this test looks for.
        QLineEdit* path = Edit(dlg, IDC_FILE_PATH);
        const QString full = QString::fromStdString(f.beach);
        // Six characters less than "beach.jpg" leaves "bea". No other name in Files starts so,
        // which makes the completion certain.
        const QString typed = full.left(full.size() - 6); // ".../bea"
        // The file-system model reads the directory in the background; the
        // completion comes once it has.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The path is typed again on every try, since a completion is offered in answer to
                // a key. Waiting after one round of typing could miss it for good.
                path->setFocus();
                path->selectAll();
                QTest::keyClicks(path, typed);
                return path->text() == full;
            }(),
            5000);
        QCOMPARE(path->selectedText(), "ch.jpg"); // the completed part, to be typed over or taken
        // The completion goes into the box itself, with no list dropping down, as an open popup
        // would catch the Enter below.
        QVERIFY(QApplication::activePopupWidget() == nullptr);
        QTest::keyClick(path, Qt::Key_Return);
        QCOMPARE(Edit(dlg, IDC_BYLINE)->text(), "Ingrid Haugen");
        // Escape, with a completion pending, still closes the dialog.
        path->selectAll();
        QTest::keyClicks(path, typed);
        QTest::keyClick(path, Qt::Key_Escape);
    });
    QCOMPARE(result, INT_PTR(IDCANCEL));
}

void MainDlgTest::helpShowsVersion()
{
    CMainDlg dlg;
    QString text;
    RunDialog(dlg, [&] {
        AnswerMessageBox("OK", &text);
        // F1 is pressed on a button and not on the window, so the key must work from where the
        // focus is. The version macro below has to be a string literal, as it is joined to the
        // text before it.
        QTest::keyClick(Button(dlg, IDC_SHOW_ME), Qt::Key_F1);
        QVERIFY2(text.contains("Norvane " NORVANE_VERSION_STRING), qPrintable(text));
    });
}

void MainDlgTest::statusLineIsAnnounced()
{
    Files f;
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        // Cleared, and the hook set, with the dialog already open, so nothing announced while it
        // opened is counted.
        g_announced.clear();
        ui_testing::SetAnnounceHook(&RecordAnnouncement);
        TypePath(dlg, f.beach);
        Click(dlg, IDC_SHOW_ME);
        Click(dlg, IDC_SHOW_ME); // the same text again is no news
        TypePath(dlg, f.missing);
        Click(dlg, IDC_SHOW_ME);
        // Taken away while the dialog is still open, so that closing it adds nothing to the
        // record.
        ui_testing::SetAnnounceHook(nullptr);
        const std::vector<std::pair<int, CString>> expected = {
            {IDC_STATUS, "Loaded 3 fields, 1 supplemental category and 5 keywords from beach.jpg"},
            {IDC_STATUS, "Cannot open missing.jpg: No such file or directory"},
        };
        // Three loads give two entries: the repeated success is left out and the failure is kept.
        // Order counts as well.
        QVERIFY(g_announced == expected);
        // A screen reader reads the status line by its text.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(Control(dlg, IDC_STATUS));
        QVERIFY(iface != nullptr);
        QCOMPARE(iface->text(QAccessible::Name), Status(dlg));
    });
}

void MainDlgTest::applicationRunsTheDialog()
{
    CWnd* mainWindow = nullptr;
    // A timer of 0 ms fires as soon as an event loop runs. Here that is the modal loop inside
    // InitInstance, which does not return before the dialog closes.
    QTimer::singleShot(0, [&] {
        mainWindow = theApp.m_pMainWnd;
        if (auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            QCOMPARE(w->windowTitle(), "Norvane App");
            // Escape ends the dialog, and InitInstance cannot return without it.
            QTest::keyClick(w, Qt::Key_Escape);
        }
    });
    // By the MFC convention FALSE means that the program is to end and not start its message loop.
    // For a program that is one dialog this is the normal way out, not an error.
    QCOMPARE(theApp.InitInstance(), FALSE);
    QVERIFY(mainWindow != nullptr); // the dialog was the main window while it ran
}

// The macro makes the QApplication and runs the slots. The moc output is included after it because
// the Q_OBJECT class is defined in this .cpp file and not in a header.
QTEST_MAIN(MainDlgTest)
#include "main_dlg_test.moc"
