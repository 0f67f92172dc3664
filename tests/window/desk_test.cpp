// SPDX-License-Identifier: MIT
// The window as a captioning desk, driven as a photographer drives it on
// Qt's offscreen platform: typed work is kept or dropped only by an
// answer, "Save" writes where the fields came from, the lists are edited,
// long texts get room, the photo shows, the folder is stepped through,
// a series is filled in one go, files come from outside and by drops.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "dialog_runner.h"
#include "digital_source_types.h"
#include "fault_hooks.h"
#include "jpeg_builder.h"
#include "main_app.h"
#include "main_dlg.h"
#include "temp_dir.h"
#include "ui_testing.h"
#include "version.h"
#include "window_driver.h"

using fixture::BoxText;
using fixture::Bytes;
using fixture::Click;
using fixture::Control;
using fixture::Ds;
using fixture::Edit;
using fixture::Items;
using fixture::Lines;
using fixture::List;
using fixture::LoadRecord;
using fixture::RunDialog;
using fixture::Status;
using fixture::ToList;
using fixture::Window;

namespace {

// Types over what the box holds, as a keyboard does.
void Type(QWidget* edit, const QString& text)
{
    // The old text is selected first, so the first character typed replaces it. An empty text
    // sends no key at all and leaves the box as it was, only selected. The events go straight to
    // the widget with sendEvent, so this works while the window is not the active one, unlike Key
    // below.
    edit->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->selectAll();
    else if (auto* lines = qobject_cast<QPlainTextEdit*>(edit))
        lines->selectAll();
    // Each character goes out as a press and a release of its own, so the box sees every
    // intermediate text. "Norw\t" is four plain characters, with key code 0 and their text, then a
    // real Tab, which is what lets one string both type a prefix and take the word offered for it.
    for (const QChar c : text) {
        // A tab is the key that takes a completion on offer.
        const int key = c == QLatin1Char('\t') ? int(Qt::Key_Tab) : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QApplication::sendEvent(edit, &release);
    }
}
void TypePath(CMainDlg& dlg, const std::string& path)
{
    QLineEdit* edit = Edit(dlg, IDC_FILE_PATH);
    Type(edit, QString::fromStdString(path));
    // A completion written into the box stands selected behind the typed text. Deleting the
    // selection leaves exactly the path given, so a neighbour with a longer name cannot be loaded
    // by mistake.
    if (edit->hasSelectedText()) // a completion the toolkit offered
        edit->del();
}
// In milliseconds: half a minute. It is an upper limit only, as the waits that use it end as soon
// as the window is active.
constexpr int kActiveWaitMs = 30000;

void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // As after a question has closed: the window is the active one again.
    // The window system may call the window active before the
    // application does, and a key goes to the application's focus: wait
    // for that, as long as a loaded machine needs.
    if (!w->isActiveWindow()) {
        // A QTRY or QVERIFY macro that fails returns from the function it stands in. Here that
        // means the key is not sent when the window never becomes active; the test that called
        // goes on, already marked as failed.
        w->window()->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(w->isActiveWindow(), kActiveWaitMs);
    }
    w->setFocus();
    QTest::keyClick(w, key, modifiers);
}

// What the next window of its own that opens over the dialog (a question,
// an input box, an editor) was, and how it was answered.
struct Asked {
    QString text;  // a question's text, or an input box's first text
    QString title; // its accessible name
    int count = 0;
};

// Tells the dialog from a question by its direct children: the dialog's controls carry the
// property "norvane_id". Answer and the long text test poll for the active modal window, and would
// type into the dialog itself if it were not ruled out here.
bool IsMainDialog(const QWidget* w)
{
    for (const QWidget* c : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (c->property("norvane_id").isValid())
            return true;
    return false;
}

// Matches the start of the title only, because the rest names the photo, as in "More fields of
// a.jpg".
bool IsMoreFieldsPage(const QWidget* w)
{
    return w->windowTitle().startsWith("More fields");
}

// Answers the next window that opens: a question with the button of that
// text ("" for Escape), an input box or an editor by typing text (unless
// null) and pressing the button ("" for Escape).
void Answer(Asked* asked, const QString& button, const QString& typed = QString())
{
    // Call this before the step that opens the window. A modal window runs its own event loop
    // inside that step, so the test's next line is not reached until the window has closed, and
    // only a timer ticking in that loop can answer it. The lambda copies the pointer asked, so
    // what it points to must live until the answer is given.
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* w = QApplication::activeModalWidget();
        // The main dialog and the page of more fields are modal too; what
        // is wanted opens above them.
        if (w == nullptr || IsMainDialog(w) || IsMoreFieldsPage(w)) {
            // The timer ticks every 10 ms, so after about three seconds without a window it gives
            // up. Without this limit an answer that found no question would stay armed and press a
            // button in some later window.
            if (++*tries > 300) {
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        // Stopped before anything is typed or pressed: the button may open another window and run
        // its loop, and a further tick there would answer that one too. deleteLater is used
        // because the timer is still sending the signal that runs this code.
        timer->stop();
        timer->deleteLater();
        // Recorded before the typing below, so for an input box the text is what the window
        // offered at first. The count grows with each window answered, so one Asked can serve
        // several calls and show how many questions there were.
        if (asked != nullptr) {
            ++asked->count;
            asked->title = w->accessibleName();
            if (auto* box = qobject_cast<QMessageBox*>(w))
                asked->text = box->text();
            else if (auto* line = w->findChild<QLineEdit*>())
                asked->text = line->text();
            else if (auto* editor = w->findChild<QPlainTextEdit*>())
                asked->text = editor->toPlainText();
        }
        // Null and empty differ here. The default QString() leaves the window's text alone, while
        // an empty but non-null text clears an editor of several lines.
        if (!typed.isNull()) {
            if (auto* line = w->findChild<QLineEdit*>())
                Type(line, typed);
            else if (auto* editor = w->findChild<QPlainTextEdit*>())
                editor->setPlainText(typed);
        }
        // Escape stands for closing a window without choosing a button. The same key is sent at
        // the end when no button has the wanted text, so that a wrong label ends in a failed
        // comparison rather than in a modal loop that waits for ever.
        if (button.isEmpty()) {
            QTest::keyClick(w, Qt::Key_Escape);
            return;
        }
        // The "&" that marks a button's shortcut letter is taken out before comparing, so "&Save"
        // answers to "Save". text() returns a copy, and the button keeps its own.
        for (auto* b : w->findChildren<QPushButton*>())
            if (b->text().remove('&') == button) {
                b->click();
                return;
            }
        QTest::keyClick(w, Qt::Key_Escape);
    });
    timer->start(10);
}

// Drops the file on the widget as the toolkit delivers a drop: to the
// nearest widget, from the one under the pointer up, that takes drops.
void DropOn(QWidget* target, const std::string& path)
{
    // A scroll area, such as a list or a box of several lines, shows its content in a viewport, a
    // child widget that lies under the pointer. The search for a widget that takes drops has to
    // begin there.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(target))
        target = area->viewport();
    QWidget* w = target;
    while (w != nullptr && !w->acceptDrops())
        w = w->parentWidget();
    QVERIFY(w != nullptr);
    // The event's point must be in the coordinates of w, which may be an ancestor of the target.
    // Both are mapped to the window and subtracted: a target at (100, 50) dropped on the window
    // itself gives (103, 53).
    const QPoint at = target->mapTo(w->window(), QPoint(3, 3)) - w->mapTo(w->window(), QPoint(0, 0));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    // The toolkit delivers a drop only where the drag was accepted on entering, so the enter event
    // goes first and must be accepted. Both events carry the same data, which lives on this stack
    // frame until sendEvent returns.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);
}

// What exiftool reads of the file's IPTC data: tag name to value(s).
QJsonObject Exiftool(const std::string& path)
{
    // "-G0" puts the general group before each tag, which is why callers ask for "IPTC:City" and
    // the like. "-j" prints an array with one object per file, and with a single file the first is
    // the answer. A run that does not finish within 20 seconds gives an empty object.
    QProcess p;
    p.start("exiftool", {"-j", "-G0", "-IPTC:all", QString::fromStdString(path)});
    if (!p.waitForFinished(20000))
        return {};
    const QJsonArray all = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    return all.isEmpty() ? QJsonObject() : all.first().toObject();
}
QStringList ExiftoolList(const std::string& path, const char* tag)
{
    const QJsonValue v = Exiftool(path).value(QStringLiteral("IPTC:") + tag);
    QStringList out;
    // exiftool prints a list tag with one item as a plain value and with several as an array, so
    // both shapes become a list here. It also prints values that look like numbers without quotes;
    // toVariant turns those back into text. A tag the file lacks gives an empty list.
    if (v.isArray()) {
        for (const QJsonValue& item : v.toArray())
            out << item.toVariant().toString();
    } else if (!v.isUndefined()) {
        out << v.toVariant().toString();
    }
    return out;
}

// a.jpg and b.jpg side by side, each with its own caption data.
struct Folder {
    // Declared first because the paths below are built from it, and members are set up in the
    // order they are declared. It is also destroyed last, taking the photos with it. The third
    // path is never written, so loading it has to fail.
    TempDir dir;
    std::string a = dir.File("a.jpg");
    std::string b = dir.File("b.jpg");
    std::string missing = dir.File("missing.jpg");
    Folder()
    {
        // The counts in the expected status lines come from here. By-line, caption and city make
        // "3 fields", dataset 20 the one supplemental category, and the two 25s the keywords.
        // b.jpg shares none of these values, so a box shows at once which file it came from.
        fixture::WriteFile(
            a, fixture::JfifWithIptc({Ds(80, "Ingrid Haugen"), Ds(120, "Fjord at dusk"), Ds(90, "Alesund"),
                                      Ds(20, "Nature"), Ds(25, "dusk"), Ds(25, "fjord")}));
        fixture::WriteFile(b, fixture::JfifWithIptc({Ds(80, "Per Olsen"), Ds(25, "harbour")}));
    }
};

// A shoot: frames 1 to n, each with its own caption; one without IPTC.
struct Shoot {
    TempDir dir;
    std::vector<std::string> photos;
    explicit Shoot(int n, int bare = -1)
    {
        // Names count from 1 and the vector from 0, so photos[2] is frame3.jpg with the caption
        // "frame 3". bare is an index into the vector: Shoot(5, 3) leaves frame4.jpg without IPTC,
        // and the default -1 matches no photo.
        for (int i = 1; i <= n; ++i) {
            photos.push_back(dir.File("frame" + std::to_string(i) + ".jpg"));
            if (i - 1 == bare)
                fixture::WriteFile(photos.back(), fixture::Jpeg({fixture::Jfif(), fixture::ScanTail()}));
            else
                fixture::WriteFile(photos.back(),
                                   fixture::JfifWithIptc({Ds(120, "frame " + std::to_string(i))}));
        }
    }
};

// The words the window offers under the box being typed in; none while
// the list is hidden.
QStringList Offered(QWidget* window)
{
    QStringList words;
    // Looks for lists by object name, because the window holds other list widgets, the keywords
    // among them. A hidden list may still have rows from the last word typed, so only a visible
    // one counts as an offer.
    for (auto* list : window->findChildren<QListWidget*>("completions"))
        if (list->isVisible())
            for (int i = 0; i < list->count(); ++i)
                words << list->item(i)->text();
    return words;
}

CFilmstrip& Strip(CMainDlg& dlg)
{
    return dlg.m_strip;
}
QListWidget* StripWidget(CMainDlg& dlg)
{
    return qobject_cast<QListWidget*>(Control(dlg, IDC_FILMSTRIP));
}
void ClickFrame(CMainDlg& dlg, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QListWidget* strip = StripWidget(dlg);
    // The item's rectangle is in viewport coordinates and may lie outside what is shown. Scrolling
    // first brings the frame into view, so the click at its centre lands on it.
    strip->scrollToItem(strip->item(row));
    const QRect at = strip->visualItemRect(strip->item(row));
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, modifiers, at.center());
}

// One row of the pad as a test sets it: the field's label, its action
// and its value ("" leaves the row unchecked).
struct PadRow {
    QString label;
    QString action;
    QString value;
};

// Fills the pad when it next opens and presses the button; several calls
// answer the pad's openings in the order they were made.
int g_padCalls = 0;
// Together with g_padCalls this makes a queue. FillPad hands out turns 0, 1, 2 and so on, and an
// answer acts only while g_padAnswered equals its turn. Two calls before one click therefore wait
// side by side: the first answers the pad, the second the pad that opens after it.
int g_padAnswered = 0;
void FillPad(const std::vector<PadRow>& rows, const QString& button, const QString& recent = QString())
{
    auto* timer = new QTimer;
    // The turn is fixed at the call, not when the pad opens, so the order of the calls decides. It
    // is copied into the lambda with the rows and the button's name, which may be temporaries of
    // the caller.
    const int turn = g_padCalls++;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* w = QApplication::activeModalWidget();
        if (w == nullptr || w->accessibleName() != "Stationery pad" || g_padAnswered != turn ||
            w->property("norvane_answered").toBool()) {
            // A pad that never opens (a test that failed before it) lets
            // the next answers go on.
            if (++*tries > 1000) {
                timer->stop();
                timer->deleteLater();
                if (g_padAnswered == turn)
                    ++g_padAnswered;
            }
            return;
        }
        // Both marks are set before any button is pressed. A press can open another window, and
        // the next answer's timer goes on ticking in that window's loop. The property keeps that
        // answer from this same pad, so it waits for a fresh one.
        w->setProperty("norvane_answered", true);
        ++g_padAnswered;
        timer->stop();
        timer->deleteLater();
        for (const PadRow& r : rows) {
            // The null string clears the row's check box, while "" still checks it. A test can
            // thus mark City for "Word list for the checked fields…" without giving it a text, and
            // uncheck it later by passing QString().
            for (auto* c : w->findChildren<QCheckBox*>())
                if (c->accessibleName() == r.label)
                    c->setChecked(!r.value.isNull());
            // The controls are found by their accessible names: the label alone for the check box,
            // "City: action" for the drop-down and "City: value" for the box. The value may be in
            // a box of one line or of several, so both kinds are searched, and the one that does
            // not exist is simply not found.
            for (auto* c : w->findChildren<QComboBox*>())
                if (c->accessibleName() == r.label + ": action")
                    c->setCurrentText(r.action);
            for (auto* e : w->findChildren<QLineEdit*>())
                if (e->accessibleName() == r.label + ": value")
                    e->setText(r.value);
            for (auto* e : w->findChildren<QPlainTextEdit*>())
                if (e->accessibleName() == r.label + ": value")
                    e->setPlainText(r.value);
        }
        for (auto* b : w->findChildren<QPushButton*>())
            if (b->text() == button) {
                // "Recent templates" is a button with a menu. Its entry is triggered directly by
                // its text, without opening the menu, which would start a popup loop of its own.
                if (!recent.isEmpty()) {
                    for (QAction* a : b->menu()->actions())
                        if (a->text() == recent)
                            a->trigger();
                    return;
                }
                b->click();
                return;
            }
    });
    timer->start(10);
}

// The path the file window gives while the test runs.
std::string g_chosenFile;
// Stands in for the file window, as a plain function and not a lambda with captures, so its answer
// has to come from a global. An empty path gives false, as when no file was chosen.
bool ChooseTheFile(bool, CString& path)
{
    path = CString(g_chosenFile);
    return !g_chosenFile.empty();
}
// The hook reads the path when the window asks, so this may be called after FillPad, as long as
// the pad has not opened yet. It stays in place until SetChooseFileHook(nullptr), which the tests
// call so that the next one does not inherit the path.
void ChooseFileAnswer(const std::string& path)
{
    g_chosenFile = path;
    ui_testing::SetChooseFileHook(&ChooseTheFile);
}

// Runs the body on the page of more fields when it next opens, then
// closes the page by Escape if the body left it open.
void OnPage(const std::function<void(QWidget*)>& body)
{
    // To be called before the key or click that opens the page, for the same reason as Answer: the
    // body runs inside the page's own modal loop. What the body refers to in the test must still
    // exist then, which holds as long as the page opens within the same block.
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* w = QApplication::activeModalWidget();
        if (w == nullptr || !IsMoreFieldsPage(w)) {
            // Gives up after about three seconds without running the body, and says nothing. Tests
            // that depend on the body therefore set a flag in it and check that flag afterwards.
            if (++*tries > 300) {
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        // On a loaded machine the page may be shown before it is active:
        // a key sent now would wait for it, and answers meant for what the
        // body opens would run meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(w->isActiveWindow(), kActiveWaitMs);
        // A check that fails in the body returns from the body alone, so control comes back here
        // and the page is still closed. Otherwise its modal loop would hold up the test. A body
        // that has closed the page itself, as the one on the page's layout does, leaves nothing to
        // do.
        body(w);
        if (w->isVisible())
            QTest::keyClick(w, Qt::Key_Escape);
    });
    timer->start(10);
}

// The page's editor of the row with that label.
QWidget* PageEditor(QWidget* page, const QString& label)
{
    // Both conditions are needed: the label beside an editor shows the same words, but an editor
    // is known by its "norvane_id" together with its accessible name. The search goes to any
    // depth, so it does not depend on how the page nests its widgets.
    for (QWidget* c : page->findChildren<QWidget*>())
        if (c->property("norvane_id").isValid() && c->accessibleName() == label)
            return c;
    return nullptr;
}

// What the editor shows: a box's text, a list's items, the drop-down's entry.
QStringList Shown(QWidget* editor)
{
    // Gives a list for each kind of editor, so that a test can compare a text and a list's rows in
    // the same way. The single value of a box is a list of one even when it is empty, while an
    // empty list widget gives no items.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        return {line->text()};
    if (auto* lines = qobject_cast<QPlainTextEdit*>(editor))
        return {lines->toPlainText()};
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        return {combo->currentText()};
    QStringList items;
    if (auto* list = qobject_cast<QListWidget*>(editor))
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
    return items;
}

const IptcField* MoreFieldLabelled(const QString& label)
{
    for (const IptcField& f : kMoreFields)
        if (label == f.label)
            return &f;
    return nullptr;
}

// What exiftool reads of the tag (group and name, as kMoreFields has it).
QStringList ExiftoolTag(const std::string& path, const char* tag)
{
    QProcess p;
    // "-G1" names the exact group, so the keys read "XMP-iptcExt:Event" and not just "XMP:Event".
    // "-n" asks for the values as stored, without exiftool's readable wording, so a source type
    // comes back as its full address.
    p.start("exiftool", {"-j", "-G1", "-n", "-XMP:all", "-IPTC:all", QString::fromStdString(path)});
    if (!p.waitForFinished(20000))
        return {};
    const QJsonArray all = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    const QJsonValue v = all.isEmpty() ? QJsonValue() : all.first().toObject().value(QString::fromUtf8(tag));
    QStringList out;
    if (v.isArray()) {
        for (const QJsonValue& item : v.toArray())
            out << item.toVariant().toString();
    } else if (!v.isUndefined()) {
        out << v.toVariant().toString();
    }
    return out;
}

// What `norvane-iptc show --field` prints of the field: its value, a
// list's items joined by ", ".
QString ShowField(const std::string& path, const char* key)
{
    QProcess p;
    p.start(NORVANE_BIN "/norvane-iptc",
            {"show", QStringLiteral("--field=") + key, QString::fromStdString(path)});
    if (!p.waitForFinished(20000))
        return {};
    // The value is what follows the first tab of the line. Section 1 to the end is taken, so a tab
    // inside the value stays. Trimming drops the line break, and with an empty value also the tab,
    // which still gives an empty string.
    const QString line = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return line.section('\t', 1);
}

} // namespace

// Qt Test runs the private slots in the order they are declared here, initTestCase before them. A
// slot whose name ends in _data is no test of its own: it fills the table for the slot of the same
// name, which then runs once per row. The tests share one process, and with it the settings
// folder, the file window's hook and the pad's two counters.
class DeskTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void codesReplacedWhileTyping();
    void completionOffersWords();
    void addBoxCompletesItems();
    void captionOfSeveralLines();
    void typedWorkAsks_data();
    void typedWorkAsks();
    void saveTargetAsks_data();
    void saveTargetAsks();
    void fileChangedAsks_data();
    void fileChangedAsks();
    void listEdits_data();
    void listEdits();
    void longTextEditor_data();
    void longTextEditor();
    void loadedValueShowsFromItsStart();
    void previewFollowsLoads_data();
    void previewFollowsLoads();
    void folderSteps_data();
    void folderSteps();
    void stepOntoAnUnreadableFile();
    void saveAndNextThroughAShoot();
    void pastePreviousReplaces();
    void keysListed();
    void stationeryPaste_data();
    void stationeryPaste();
    void keysAfterAQuestion_data();
    void keysAfterAQuestion();
    void windowKeysFromEachControl_data();
    void windowKeysFromEachControl();
    void stripShowsTheFolder();
    void stripClickLoadsAndSelects();
    void marksAfterDiscardAndThePad();
    void longNamesKeepTheirMarks();
    void highlightIsThePhotoShown_data();
    void highlightIsThePhotoShown();
    void padAppliesToTheSelection_data();
    void padAppliesToTheSelection();
    void padCancelStopsBetweenPhotos();
    void applyKeyAsksWithCounts();
    void typingWithSeveralSelected();
    void padTemplates();
    void fileArgument_data();
    void fileArgument();
    void dropsOnEachControl_data();
    void dropsOnEachControl();
    void dateCreated_data();
    void dateCreated();
    void longValueWarns();
    void moreFieldsPage_data();
    void moreFieldsPage();
    void moreFieldsTypingAsks_data();
    void moreFieldsTypingAsks();
    void padGivesMoreFields();
    void morePageFollowsTheTable();
    void unknownSourceTypeIsKept();
    void pageSaves();
    void pageValueWarns();
};

// What the window remembers goes to a folder of this run's own.
void DeskTest::initTestCase()
{
    // Static, because the folder has to outlast this function and the tests that follow, and is
    // removed when the program ends. The path is set before the first window is made, so the
    // windows neither read nor change the settings of the person running the tests. What one
    // test's window remembers is still there for the next test's.
    static TempDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(settings.Path()));
}

// A file of codes chosen in the pad; "=cc8=" typed in any box becomes
// "Daren Bram" as its closing "=" is typed, an unknown code stays, and the
// file is remembered for the next window.
void DeskTest::codesReplacedWhileTyping()
{
    Folder f;
    const std::string codes = f.dir.File("codes.txt");
    fixture::WriteFile(codes, "// staff\ncc8\tDaren Bram\nosl\tOslo\n");
    ChooseFileAnswer(codes);
    {
        CMainDlg dlg;
        RunDialog(dlg, [&] {
            TypePath(dlg, f.a);
            Click(dlg, IDC_SHOW_ME);
            // Two answers for one click. The first presses the button that reads the codes, with
            // the file window answered by the hook; the second closes the pad when it comes back.
            // With the first alone, the click would not return.
            FillPad({}, "Code replacements…");
            FillPad({}, "Close");
            Click(dlg, IDC_PAD);
            // Two, not three: the line starting with "//" is not counted as a code.
            QCOMPARE(Status(dlg), "2 code replacements from codes.txt: type =code= in any box");
            // The text is typed one character at a time, so the replacement happens in the middle
            // of typing and the rest must land behind the new words. "=xx=" is closed in the same
            // way, but has no entry and stays with its signs.
            Type(Lines(dlg, IDC_CAPTION), "By =cc8= at =xx=");
            QCOMPARE(BoxText(dlg, IDC_CAPTION), "By Daren Bram at =xx=");
            Type(Edit(dlg, IDC_CITY), "=osl=");
            QCOMPARE(Edit(dlg, IDC_CITY)->text(), "Oslo");
            // On the page of more fields too.
            OnPage([&](QWidget* page) {
                Type(PageEditor(page, "AI Prompt Writer Name"), "=cc8=");
                QCOMPARE(Shown(PageEditor(page, "AI Prompt Writer Name")), QStringList({"Daren Bram"}));
            });
            Click(dlg, IDC_MORE_FIELDS);
            Key(Edit(dlg, IDC_CITY), Qt::Key_S, Qt::ControlModifier);
        });
    }
    // With the hook gone the second window has no file given to it. Its codes can only come from
    // what the first window stored, and the first has ended with the block above.
    ui_testing::SetChooseFileHook(nullptr);
    QCOMPARE(LoadRecord(f.a).m_strCaption, CString("By Daren Bram at =xx="));
    QCOMPARE(ShowField(f.a, "aiPromptWriterName"), "Daren Bram");
    CMainDlg again;
    RunDialog(again, [&] {
        TypePath(again, f.b);
        Click(again, IDC_SHOW_ME);
        Type(Edit(again, IDC_HEADLINE), "=cc8=");
        QCOMPARE(Edit(again, IDC_HEADLINE)->text(), "Daren Bram");
        // In F2's larger box too.
        Answer(nullptr, "OK", "=cc8= at the =osl= market");
        Key(Lines(again, IDC_CAPTION), Qt::Key_F2);
        QCOMPARE(BoxText(again, IDC_CAPTION), "Daren Bram at the Oslo market");
        Key(Lines(again, IDC_CAPTION), Qt::Key_S, Qt::ControlModifier);
    });
    QCOMPARE(Exiftool(f.b).value("IPTC:Caption-Abstract").toString(), "Daren Bram at the Oslo market");
}

// A box offers its word list and the values used before in a list under
// it; the box holds what was typed until Tab or a click takes a word, and
// Escape, Enter or Save leave the typed text as it is.
void DeskTest::completionOffersWords()
{
    Folder f;
    const std::string words = f.dir.File("cities.txt");
    fixture::WriteFile(words, "Bergen\nTrondheim\n");
    ChooseFileAnswer(words);
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, f.a);
        Click(dlg, IDC_SHOW_ME);
        // The value "" checks City without giving it a text, so the word list chosen through the
        // hook is attached to that field alone. The second answer closes the pad that comes back.
        FillPad({{"City", "Replace", ""}}, "Word list for the checked fields…");
        FillPad({}, "Close");
        Click(dlg, IDC_PAD);
        // Leaving a.jpg for b.jpg matters: a.jpg's values are now the ones used before, and the
        // offers further down for City, By-line and Caption come from them.
        TypePath(dlg, f.b);
        Click(dlg, IDC_SHOW_ME);
        // As a keyboard types, in the active window.
        const auto typeKeys = [&](int id, const char* text) {
            // Key waits until the window is active, and Ctrl+A selects the old text so that the
            // new text replaces it. keyClicks then sends real key codes, unlike Type, which sends
            // 0 for plain characters.
            Key(Edit(dlg, id), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(Edit(dlg, id), text);
        };
        typeKeys(IDC_CITY, "Tro");
        QCOMPARE(Edit(dlg, IDC_CITY)->text(), "Tro");
        QCOMPARE(Offered(Window(dlg)), QStringList({"Trondheim"}));
        // Tab would normally move the focus on. With a word on offer it takes the word, and the
        // check on the focus two lines down makes sure that it does only that.
        Key(Edit(dlg, IDC_CITY), Qt::Key_Tab);
        QCOMPARE(Edit(dlg, IDC_CITY)->text(), "Trondheim");
        QVERIFY(Edit(dlg, IDC_CITY)->hasFocus());
        QCOMPARE(Offered(Window(dlg)), QStringList());
        typeKeys(IDC_CITY, "Ale"); // a.jpg's, loaded before: taken by a click
        auto* list = Window(dlg)->findChild<QListWidget*>("completions");
        QCOMPARE(Offered(Window(dlg)), QStringList({"Alesund"}));
        // Taken by a click this time. The list is a window child found by its object name, and the
        // click goes to its viewport at the centre of the first row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QCOMPARE(Edit(dlg, IDC_CITY)->text(), "Alesund");
        typeKeys(IDC_BYLINE, "Ing"); // no list for Byline: a.jpg's value, not taken
        QCOMPARE(Offered(Window(dlg)), QStringList({"Ingrid Haugen"}));
        // Escape has two meanings in this window: it closes the list when one is open and leaves
        // the dialog otherwise. The dialog must still be visible after this one.
        Key(Edit(dlg, IDC_BYLINE), Qt::Key_Escape);
        QCOMPARE(Offered(Window(dlg)), QStringList());
        QVERIFY(Window(dlg)->isVisible());
        // The offers are kept per field. "Fj" begins a.jpg's caption, but Headline has had no such
        // value, so nothing may show here, while the same two letters in Caption are offered the
        // whole line.
        typeKeys(IDC_HEADLINE, "Fj"); // a.jpg's caption is no headline
        QCOMPARE(Offered(Window(dlg)), QStringList());
        QPlainTextEdit* caption = Lines(dlg, IDC_CAPTION);
        Key(caption, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(caption, "Fj"); // offered, never taken
        QCOMPARE(Offered(Window(dlg)), QStringList({"Fjord at dusk"}));
        // Saved while the offer is still open. The file must get "Fj" and not the word under it,
        // which the last lines of this test read back through exiftool.
        Key(caption, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Status(dlg), "Saved b.jpg");
        // Ctrl+Z steps back through what was typed alone.
        QStringList undone;
        // Four steps are more than the two letters need. Each text met on the way back must be a
        // beginning of "Fj", that is "Fj", "F" or empty; if the offered caption had ever been put
        // into the box, undo would bring it up and fail here.
        for (int i = 0; i < 4; ++i) {
            Key(caption, Qt::Key_Z, Qt::ControlModifier);
            undone << caption->toPlainText();
        }
        for (const QString& text : undone)
            QVERIFY2(QString("Fj").startsWith(text), qPrintable(text));
    });
    ui_testing::SetChooseFileHook(nullptr);
    const QJsonObject saved = Exiftool(f.b);
    QCOMPARE(saved.value("IPTC:City").toString(), "Alesund");
    QCOMPARE(saved.value("IPTC:By-line").toString(), "Ing");
    QCOMPARE(saved.value("IPTC:Caption-Abstract").toString(), "Fj");
    QCOMPARE(saved.value("IPTC:Headline").toString(), "Fj");
}

// The box that adds a keyword or a category offers the list's word list
// and the items of the photos loaded before; OK adds what the box holds,
// a word taken by Tab or what was typed; a keyword box takes several
// keywords separated by "," or ";".
void DeskTest::addBoxCompletesItems()
{
    Folder f;
    const std::string words = f.dir.File("keywords.txt");
    fixture::WriteFile(words, "Norway\nNorth Cape\n");
    ChooseFileAnswer(words);
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, f.a);
        Click(dlg, IDC_SHOW_ME);
        FillPad({{"Keywords", "Replace", ""}}, "Word list for the checked fields…");
        FillPad({}, "Close");
        Click(dlg, IDC_PAD);
        TypePath(dlg, f.b);
        Click(dlg, IDC_SHOW_ME);
        // The answer is armed first, then Insert opens the box and returns once it has closed, so
        // the count can be read at once. A count of 1 shows that the box opened and that only one
        // did. A "\t" in the text takes the word offered at that point.
        const auto add = [&](int id, const char* typed) {
            Asked asked;
            Answer(&asked, "OK", typed);
            Key(List(dlg, id), Qt::Key_Insert);
            QCOMPARE(asked.count, 1);
        };
        add(IDC_KEYWORDS, "Norw\t");               // the word list's
        add(IDC_KEYWORDS, "fj\t");                 // a.jpg's, loaded before
        add(IDC_KEYWORDS, "Oslo");                 // nothing to complete
        add(IDC_KEYWORDS, "Nor");                  // offered, not taken
        add(IDC_SUPPLEMENTAL_CATEGORIES, "Nat\t"); // a.jpg's, loaded before
        // The list is sorted on screen without regard to case, so "Nor" and "Norway" stand between
        // "harbour" and "Oslo". b.jpg's own "harbour" is still there, and "Nor" went in as typed
        // though two words were offered for it.
        QCOMPARE(Items(dlg, IDC_KEYWORDS), QStringList({"fjord", "harbour", "Nor", "Norway", "Oslo"}));
        // Several keywords in one box, each offered its words.
        add(IDC_KEYWORDS, "stalls; North C\t, crowd ,");
        QCOMPARE(Status(dlg), "Added 3 keywords: stalls, North Cape, crowd; \"Save\" writes them");
        QCOMPARE(Items(dlg, IDC_KEYWORDS),
                 QStringList({"crowd", "fjord", "harbour", "Nor", "North Cape", "Norway", "Oslo", "stalls"}));
        QCOMPARE(Items(dlg, IDC_SUPPLEMENTAL_CATEGORIES), QStringList({"Nature"}));
    });
    ui_testing::SetChooseFileHook(nullptr);
}

// Made taller, the window gives Caption room for several lines; Shift+Enter
// breaks a line, the value is saved and read back with its break, and the
// box offers words as the others do.
void DeskTest::captionOfSeveralLines()
{
    Folder f;
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, f.a);
        Click(dlg, IDC_SHOW_ME);
        TypePath(dlg, f.b);
        Click(dlg, IDC_SHOW_ME);
        QPlainTextEdit* caption = Lines(dlg, IDC_CAPTION);
        const int oneLine = caption->height();
        Window(dlg)->resize(Window(dlg)->size() + QSize(0, 240));
        // The layout follows the resize later, so the height is polled. Of the 240 pixels added
        // Caption must get at least 60.
        QTRY_VERIFY(caption->height() >= oneLine + 60);
        QCOMPARE(caption->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        Key(caption, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(caption, "Fj"); // a.jpg's, loaded before
        QCOMPARE(caption->toPlainText(), "Fj");
        Key(caption, Qt::Key_Tab);
        QCOMPARE(caption->toPlainText(), "Fjord at dusk");
        Key(caption, Qt::Key_End);
        // Shift+Enter, because Enter alone in Caption loads the file named in the path box. End
        // comes first so that the break goes behind the completed text.
        Key(caption, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(caption, "second line");
        Key(caption, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Status(dlg), "Saved b.jpg");
    });
    // Read by exiftool as well as by a second window: the first shows that the break is stored as
    // one "\n", the second that loading gives it back to the box.
    QCOMPARE(Exiftool(f.b).value("IPTC:Caption-Abstract").toString(), "Fjord at dusk\nsecond line");
    CMainDlg again;
    RunDialog(again, [&] {
        TypePath(again, f.b);
        Click(again, IDC_SHOW_ME);
        QCOMPARE(Lines(again, IDC_CAPTION)->toPlainText(), "Fjord at dusk\nsecond line");
    });
}

void DeskTest::typedWorkAsks_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("answer"); // "" when no edit was typed: no question
    QTest::addColumn<bool>("goesOn");    // the action happened
    QTest::addColumn<bool>("saved");     // a.jpg has the typed by-line

    // Seven ways of leaving a photo, with three answers for each, make 21 rows. Save is the only
    // answer that changes a.jpg, and Cancel the only one of the three that stays. The rows added
    // below cover Escape on the question, leaving with nothing typed, and an action that fails
    // after Discard.
    const char* actions[] = {"Show Me!", "Enter", "drop", "next", "Escape", "Exit", "close box"};
    for (const char* action : actions) {
        QTest::addRow("%s, Save", action) << action << "Save" << true << true;
        QTest::addRow("%s, Discard", action) << action << "Discard" << true << false;
        QTest::addRow("%s, Cancel", action) << action << "Cancel" << false << false;
    }
    QTest::addRow("Show Me!, Escape on the question") << "Show Me!"
                                                      << "Escape" << false << false;
    QTest::addRow("Show Me!, nothing typed") << "Show Me!"
                                             << "" << true << false;
    QTest::addRow("Exit, nothing typed") << "Exit"
                                         << "" << true << false;
    QTest::addRow("next, nothing typed") << "next"
                                         << "" << true << false;
    // Discard goes on; the action then fails and the boxes stay.
    QTest::addRow("missing file, Discard") << "missing"
                                           << "Discard" << false << false;
}

void DeskTest::typedWorkAsks()
{
    QFETCH(QString, action);
    QFETCH(QString, answer);
    QFETCH(bool, goesOn);
    QFETCH(bool, saved);
    Folder f;
    const Bytes before = fixture::ReadFile(f.a);
    CMainDlg dlg;
    Asked asked;
    // These three end the dialog when they succeed, the others load b.jpg. The difference decides
    // what may be looked at afterwards.
    bool closes = action == "Escape" || action == "Exit" || action == "close box";
    const INT_PTR result = RunDialog(dlg, [&] {
        TypePath(dlg, f.a);
        Click(dlg, IDC_SHOW_ME);
        if (!answer.isEmpty())
            Type(Edit(dlg, IDC_BYLINE), "typed by hand");
        // Armed just before the action and only when a question is due. The typing above must come
        // first, as it is what makes the window ask.
        if (!answer.isEmpty())
            Answer(&asked, answer == "Escape" ? QString() : answer);
        if (action == "Show Me!" || action == "missing") {
            TypePath(dlg, action == "missing" ? f.missing : f.b);
            Click(dlg, IDC_SHOW_ME);
        } else if (action == "Enter") {
            TypePath(dlg, f.b);
            // Enter is pressed in Caption and not in the path box, so the test also covers that
            // the key loads from another control.
            Key(Control(dlg, IDC_CAPTION), Qt::Key_Return);
        } else if (action == "drop") {
            DropOn(Window(dlg), f.b);
        } else if (action == "next") {
            // A step needs no path: b.jpg follows a.jpg in the folder.
            Key(Edit(dlg, IDC_CITY), Qt::Key_PageDown, Qt::ControlModifier);
        } else if (action == "Escape") {
            Key(Edit(dlg, IDC_CITY), Qt::Key_Escape);
        } else if (action == "Exit") {
            Click(dlg, IDCANCEL);
        } else {
            Window(dlg)->close();
        }
        // Once the dialog has ended its controls are not to be read, so the body stops here. Which
        // way it ended is checked through the result below.
        if (closes && goesOn)
            return; // the dialog has ended
        if (goesOn) {
            QCOMPARE(Edit(dlg, IDC_BYLINE)->text(), "Per Olsen");
            QCOMPARE(Items(dlg, IDC_KEYWORDS), QStringList({"harbour"}));
        } else {
            // After Cancel, or a load that failed, the typed by-line and a.jpg's keywords must
            // both still be there. Looking at the by-line alone would miss a load that had already
            // replaced the lists.
            QCOMPARE(Edit(dlg, IDC_BYLINE)->text(), "typed by hand");
            QCOMPARE(Items(dlg, IDC_KEYWORDS), QStringList({"dusk", "fjord"}));
            QVERIFY(Window(dlg)->isVisible());
        }
        if (action == "drop" && !goesOn) // the path box too stays as it was
            QCOMPARE(Edit(dlg, IDC_FILE_PATH)->text(), QString::fromStdString(f.a));
    });
    // IDCANCEL is the dialog's own result when it has ended. The rows that stay expect -2, which
    // RunDialog gives for a dialog still open when the body returns.
    if (closes)
        QCOMPARE(result, goesOn ? INT_PTR(IDCANCEL) : INT_PTR(-2));
    if (answer.isEmpty()) {
        QCOMPARE(asked.count, 0);
    } else {
        QCOMPARE(asked.count, 1);
        QCOMPARE(asked.text, "Save changes to a.jpg?");
        QCOMPARE(asked.title, "Norvane App");
    }
    if (saved)
        QCOMPARE(LoadRecord(f.a).m_strByline, CString("typed by hand"));
    else
        QVERIFY(fixture::ReadFile(f.a) == before);
}

void DeskTest::saveTargetAsks_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("answer"); // "" for no question
    QTest::addColumn<QString>("status");
    QTest::newRow("the file loaded") << "a"
                                     << ""
                                     << "Saved a.jpg";
    QTest::newRow("the file loaded, by another path") << "a2"
                                                      << ""
                                                      << "Saved a.jpg";
    QTest::newRow("another file, Write") << "b"
                                         << "Write"
                                         << "Saved b.jpg";
    QTest::newRow("another file, Cancel") << "b"
                                          << "Cancel"
                                          << "Nothing saved: b.jpg keeps its fields";
}

void DeskTest::saveTargetAsks()
{
    QFETCH(QString, target);
    QFETCH(QString, answer);
    QFETCH(QString, status);
    Folder f;
    const Bytes bBefore = fixture::ReadFile(f.b);
    // "a2" names a.jpg through "/./", so the text differs while the file is the same. That row
    // expects no question, which a plain comparison of the two paths would get wrong.
    const std::string path = target == "a" ? f.a : target == "a2" ? f.dir.Path() + "/./a.jpg" : f.b;
    CMainDlg dlg;
    Asked asked;
    RunDialog(dlg, [&] {
        TypePath(dlg, f.a);
        Click(dlg, IDC_SHOW_ME);
        Type(Edit(dlg, IDC_HEADLINE), "Evening light");
        TypePath(dlg, path);
        if (!answer.isEmpty())
            Answer(&asked, answer);
        Click(dlg, IDC_SAVE);
        QCOMPARE(Status(dlg), status);
    });
    QCOMPARE(asked.count, answer.isEmpty() ? 0 : 1);
    if (!answer.isEmpty())
        QCOMPARE(asked.text, "The fields come from a.jpg. Write them into b.jpg?");
    if (answer == "Cancel") {
        QVERIFY(fixture::ReadFile(f.b) == bBefore);
    } else {
        // "Write" carries over the whole record, not just the headline typed. b.jpg's own by-line
        // and its keyword "harbour" are replaced by a.jpg's, which is why the window asks first.
        const CIptcData saved = LoadRecord(target == "b" ? f.b : f.a);
        QCOMPARE(saved.m_strHeadline, CString("Evening light"));
        QCOMPARE(saved.m_strByline, CString("Ingrid Haugen")); // a.jpg's, copied by choice
        QCOMPARE(ToList(saved.m_saKeywords), QStringList({"dusk", "fjord"}));
    }
}

void DeskTest::fileChangedAsks_data()
{
    QTest::addColumn<QString>("when"); // the other program saves before "Save", or while it writes
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("fileCaption"); // what a.jpg holds afterwards
    QTest::addColumn<QString>("boxCaption");
    QTest::newRow("Overwrite") << "before"
                               << "Overwrite"
                               << "typed here"
                               << "typed here";
    QTest::newRow("Reload") << "before"
                            << "Reload"
                            << "changed elsewhere"
                            << "changed elsewhere";
    QTest::newRow("Cancel") << "before"
                            << "Cancel"
                            << "changed elsewhere"
                            << "typed here";
    QTest::newRow("during the save, Overwrite") << "during"
                                                << "Overwrite"
                                                << "typed here"
                                                << "typed here";
    QTest::newRow("during the save, Cancel") << "during"
                                             << "Cancel"
                                             << "Fjord at dusk"
                                             << "typed here";
}

void DeskTest::fileChangedAsks()
{
    QFETCH(QString, when);
    QFETCH(QString, answer);
    QFETCH(QString, fileCaption);
    QFETCH(QString, boxCaption);
    Folder f;
    CMainDlg dlg;
    Asked asked;
    RunDialog(dlg, [&] {
        TypePath(dlg, f.a);
        Click(dlg, IDC_SHOW_ME);
        Type(Lines(dlg, IDC_CAPTION), "typed here");
        // One answer serves both cases below, because the question has the same text whether the
        // change is noticed before the save or during it.
        Answer(&asked, answer);
        // The other program is played by a second record that loads and saves the file on its own.
        // The window's record knows nothing of it and has to notice the change from the file.
        if (when == "before") {
            // Another program saves the photo meanwhile.
            CIptcData other = LoadRecord(f.a);
            other.m_strCaption = "changed elsewhere";
            IptcOutcome outcome;
            QVERIFY(other.SaveToFile(CString(f.a), &outcome));
            Click(dlg, IDC_SAVE);
        } else {
            // Another program touches it while the new copy is written.
            bool touched = false;
            // The hook is called for the file layer's operations while it exists and is gone at
            // the end of this block. It acts on the first flush only: "Overwrite" saves again, and
            // touching the file a second time would raise the question anew.
            fixture::ScopedFileHook hook([&](file_faults::Op op, const CString&) {
                if (op == file_faults::Op::Flush && !touched) {
                    touched = true;
                    // Two seconds forward, so that the time differs even on a file system that
                    // stores whole seconds. Only the time changes and not the content, so the
                    // Cancel row still finds "Fjord at dusk" in the file.
                    std::filesystem::last_write_time(f.a, std::filesystem::last_write_time(f.a) +
                                                              std::chrono::seconds(2));
                }
                return 0;
            });
            Click(dlg, IDC_SAVE);
        }
        QCOMPARE(BoxText(dlg, IDC_CAPTION), boxCaption);
    });
    QCOMPARE(asked.count, 1);
    QVERIFY2(asked.text.startsWith("a.jpg was changed by another program since it was loaded."),
             qPrintable(asked.text));
    QCOMPARE(QString::fromStdString(LoadRecord(f.a).m_strCaption.Str()), fileCaption);
}

void DeskTest::listEdits_data()
{
    QTest::addColumn<QString>("steps"); // see listEdits
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("saved"); // exiftool's Keywords, in the file's order
    QTest::addColumn<QStringList>("categories");
    // The file's order and the order on screen differ on purpose of the data: the file holds
    // Norway, dusk, fjord, and the list shows dusk, fjord, Norway. A new item goes to the end of
    // the file's list, an edited one keeps its place, and neither follows the sorting on screen.
    QTest::newRow("Insert adds at the end")
        << "insert:harbour" << QStringList({"dusk", "fjord", "harbour", "Norway"})
        << QStringList({"Norway", "dusk", "fjord", "harbour"}) << QStringList({"Nature"});
    QTest::newRow("Add… in the menu")
        << "menu-add:boats" << QStringList({"boats", "dusk", "fjord", "Norway"})
        << QStringList({"Norway", "dusk", "fjord", "boats"}) << QStringList({"Nature"});
    // The screen and the file both keep a single "fjord", and the save after it still succeeds.
    QTest::newRow("an item twice is added once")
        << "insert:fjord" << QStringList({"dusk", "fjord", "Norway"})
        << QStringList({"Norway", "dusk", "fjord"}) << QStringList({"Nature"});
    QTest::newRow("Escape adds nothing")
        << "insert-escape:harbour" << QStringList({"dusk", "fjord", "Norway"})
        << QStringList({"Norway", "dusk", "fjord"}) << QStringList({"Nature"});
    QTest::newRow("Delete removes the selected") << "select:dusk,fjord;delete" << QStringList({"Norway"})
                                                 << QStringList({"Norway"}) << QStringList({"Nature"});
    QTest::newRow("Remove in the menu") << "menu-remove:fjord" << QStringList({"dusk", "Norway"})
                                        << QStringList({"Norway", "dusk"}) << QStringList({"Nature"});
    QTest::newRow("F2 edits in place") << "select:dusk;f2:dawn" << QStringList({"dawn", "fjord", "Norway"})
                                       << QStringList({"Norway", "dawn", "fjord"}) << QStringList({"Nature"});
    QTest::newRow("a double-click edits")
        << "double-click:fjord:Fjords" << QStringList({"dusk", "Fjords", "Norway"})
        << QStringList({"Norway", "dusk", "Fjords"}) << QStringList({"Nature"});
    QTest::newRow("Edit… in the menu") << "menu-edit:Norway:Norge" << QStringList({"dusk", "fjord", "Norge"})
                                       << QStringList({"Norge", "dusk", "fjord"}) << QStringList({"Nature"});
    QTest::newRow("categories too") << "categories-insert:Travel" << QStringList({"dusk", "fjord", "Norway"})
                                    << QStringList({"Norway", "dusk", "fjord"})
                                    << QStringList({"Nature", "Travel"});
}

void DeskTest::listEdits()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, saved);
    QFETCH(QStringList, categories);
    TempDir dir;
    const std::string path = dir.File("list.jpg");
    // Made by exiftool, so that the order in the file is a peer's.
    QFile::copy(NORVANE_FIXTURES "/plain_jfif.jpg", QString::fromStdString(path));
    // A copy takes over the permissions of its source, so a read-only fixture would give a
    // read-only photo that neither exiftool nor the window could write.
    QFile(QString::fromStdString(path)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QProcess make;
    // Giving "-Keywords=" several times builds one list in that order. "-overwrite_original" keeps
    // exiftool from leaving a backup beside the photo.
    make.start("exiftool",
               {"-q", "-overwrite_original", "-Keywords=Norway", "-Keywords=dusk", "-Keywords=fjord",
                "-SupplementalCategories=Nature", QString::fromStdString(path)});
    QVERIFY(make.waitForFinished(20000) && make.exitCode() == 0);

    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, path);
        Click(dlg, IDC_SHOW_ME);
        QListWidget* keywords = List(dlg, IDC_KEYWORDS);
        // Rows are picked by their text, as their positions follow the sorting on screen and not
        // the file.
        const auto select = [&](const QStringList& names) {
            keywords->clearSelection();
            for (int i = 0; i < keywords->count(); ++i)
                if (names.contains(keywords->item(i)->text()))
                    keywords->item(i)->setSelected(true);
        };
        const auto menu = [&](QListWidget* list, const QString& entry, const QString& choose) {
            QListWidgetItem* item = nullptr;
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text() == entry)
                    item = list->item(i);
            // Without a matching entry the point lies near the bottom of the list, below its few
            // rows, so the menu opens over no item. That is how "Add…" is reached.
            const QPoint at =
                item ? list->visualItemRect(item).center() : QPoint(3, list->viewport()->height() - 3);
            // The menu runs a loop of its own inside sendEvent below, so its entry is chosen from
            // a timer. Triggering an action from code does not close the menu, hence the explicit
            // close, without which sendEvent would not return. An edit started by the entry opens
            // its box meanwhile, and Answer's timer deals with that.
            auto* timer = new QTimer;
            QObject::connect(timer, &QTimer::timeout, [=] {
                auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (m == nullptr)
                    return;
                timer->stop();
                timer->deleteLater();
                for (QAction* a : m->actions())
                    if (a->text() == choose)
                        a->trigger();
                m->close();
            });
            timer->start(10);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
            QApplication::sendEvent(list->viewport(), &event);
        };
        // Steps are separated by ";" and their parts by ":". "double-click:fjord:Fjords" clicks
        // the row fjord and types Fjords, while "select:dusk,fjord;delete" is two steps, the first
        // with a list of names.
        for (const QString& step : steps.split(';')) {
            const QStringList part = step.split(':');
            if (part[0] == "insert" || part[0] == "categories-insert") {
                Answer(nullptr, "OK", part[1]);
                Key(List(dlg, part[0] == "insert" ? IDC_KEYWORDS : IDC_SUPPLEMENTAL_CATEGORIES),
                    Qt::Key_Insert);
            } else if (part[0] == "insert-escape") {
                Answer(nullptr, "", part[1]);
                Key(keywords, Qt::Key_Insert);
            } else if (part[0] == "menu-add") {
                Answer(nullptr, "OK", part[1]);
                menu(keywords, QString(), "Add…");
            } else if (part[0] == "select") {
                select(part[1].split(','));
            } else if (part[0] == "delete") {
                Key(keywords, Qt::Key_Delete);
            } else if (part[0] == "menu-remove") {
                menu(keywords, part[1], "Remove");
            } else if (part[0] == "f2") {
                Answer(nullptr, "OK", part[1]);
                Key(keywords, Qt::Key_F2);
            } else if (part[0] == "double-click") {
                // Clears the selection first, so that the edit can only have come from the row
                // that was clicked.
                select({});
                Answer(nullptr, "OK", part[2]);
                for (int i = 0; i < keywords->count(); ++i)
                    if (keywords->item(i)->text() == part[1])
                        QTest::mouseDClick(keywords->viewport(), Qt::LeftButton, Qt::NoModifier,
                                           keywords->visualItemRect(keywords->item(i)).center());
            } else if (part[0] == "menu-edit") {
                Answer(nullptr, "OK", part[2]);
                menu(keywords, part[1], "Edit…");
            }
        }
        // The screen is compared before saving and the file afterwards, each with its own order.
        // Reading the file with exiftool keeps this window's own loading out of the result.
        QCOMPARE(Items(dlg, IDC_KEYWORDS), shown); // sorted on screen
        Click(dlg, IDC_SAVE);
        QCOMPARE(Status(dlg), "Saved list.jpg");
    });
    QCOMPARE(ExiftoolList(path, "Keywords"), saved);
    QCOMPARE(ExiftoolList(path, "SupplementalCategories"), categories);
}

void DeskTest::longTextEditor_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("box"); // the box afterwards
    const QString caption = "Fjord at dusk";
    QTest::newRow("F2 in Caption, OK") << IDC_CAPTION << "F2"
                                       << "OK"
                                       << "First line\nsecond line";
    QTest::newRow("double-click in Caption, Cancel") << IDC_CAPTION << "double-click"
                                                     << "Cancel" << caption;
    QTest::newRow("menu in Special Instructions, OK") << IDC_SPECIAL_INSTRUCTIONS << "menu"
                                                      << "OK"
                                                      << "First line\nsecond line";
}

void DeskTest::longTextEditor()
{
    QFETCH(int, id);
    QFETCH(QString, how);
    QFETCH(QString, answer);
    QFETCH(QString, box);
    Folder f;
    CMainDlg dlg;
    QString shown, length;
    RunDialog(dlg, [&] {
        TypePath(dlg, f.a);
        Click(dlg, IDC_SHOW_ME);
        // a.jpg has no Special Instructions. Typing the caption's words there gives both fields
        // the same 13 bytes to start from, so the checks below serve all rows.
        if (id == IDC_SPECIAL_INSTRUCTIONS)
            Type(Lines(dlg, id), "Fjord at dusk");
        QPlainTextEdit* edit = Lines(dlg, id);
        // Answer would not do here, since the length shown in the box has to be read as well. The
        // references are good because the steps below do not return before the box has closed; the
        // timer itself is copied, being a local pointer.
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            // The main dialog is modal too, and has boxes of several lines.
            QWidget* w = QApplication::activeModalWidget();
            auto* editor = w && !IsMainDialog(w) ? w->findChild<QPlainTextEdit*>() : nullptr;
            if (editor == nullptr)
                return;
            timer->stop();
            timer->deleteLater();
            // Text and length are taken before the new text is set, so they describe what the box
            // opened with.
            shown = editor->toPlainText();
            for (auto* l : w->findChildren<QLabel*>())
                if (l->accessibleName() == "Length")
                    length = l->text();
            editor->setPlainText("First line\nsecond line");
            for (auto* b : w->findChildren<QPushButton*>())
                if (b->text().remove('&') == answer)
                    b->click();
        });
        timer->start(10);
        if (how == "F2") {
            Key(edit, Qt::Key_F2);
        } else if (how == "double-click") {
            QTest::mouseDClick(edit->viewport(), Qt::LeftButton);
        } else {
            auto* menuTimer = new QTimer;
            // Two timers work one after the other: this one picks the menu's entry, and the one
            // above then finds the box that the entry opens.
            QObject::connect(menuTimer, &QTimer::timeout, [=] {
                auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (m == nullptr)
                    return;
                menuTimer->stop();
                menuTimer->deleteLater();
                for (QAction* a : m->actions())
                    if (a->text() == "Edit in a larger box…")
                        a->trigger();
                m->close();
            });
            menuTimer->start(10);
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3), edit->mapToGlobal(QPoint(3, 3)));
            QApplication::sendEvent(edit, &event);
        }
        QTRY_COMPARE(shown, "Fjord at dusk");
        // The button has been pressed by now. After OK the field holds both new lines, after
        // Cancel it still has its 13 bytes.
        QCOMPARE(edit->toPlainText(), box);
    });
    // The same text against two limits: 2,000 bytes for Caption and 256 for Special Instructions.
    // The length is counted in bytes, not in characters.
    QCOMPARE(length, id == IDC_CAPTION ? "13 of 2,000 bytes" : "13 of 256 bytes");
}

void DeskTest::loadedValueShowsFromItsStart()
{
    Folder f;
    // Long enough that the caption does not fit on one line of the box, so moving to its end
    // leaves the start out of view.
    const std::string longCaption(300, 'x');
    fixture::WriteFile(f.b, fixture::JfifWithIptc({Ds(120, "Start of b " + longCaption)}));
    fixture::WriteFile(f.a, fixture::JfifWithIptc({Ds(120, "Start of a " + longCaption)}));
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, f.a);
        Click(dlg, IDC_SHOW_ME);
        QPlainTextEdit* caption = Lines(dlg, IDC_CAPTION);
        Key(caption, Qt::Key_End); // scrolled to its end
        QCOMPARE(caption->textCursor().position(), caption->toPlainText().size());
        // Steps from a caption whose cursor stands at the end. If loading kept the position or the
        // scrolling, b.jpg would show its tail, and the two checks that follow would fail.
        Key(caption, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(caption->toPlainText().left(10), "Start of b");
        QCOMPARE(caption->textCursor().position(), 0);
        // What shows is the start: the box's first characters are painted.
        QVERIFY(caption->cursorRect().left() < caption->width() / 2);
    });
}

void DeskTest::previewFollowsLoads_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Show Me!") << "Show Me!";
    QTest::newRow("a step") << "next";
    QTest::newRow("a drop") << "drop";
}

void DeskTest::previewFollowsLoads()
{
    QFETCH(QString, how);
    TempDir dir;
    const std::string photo = dir.File("b-photo.jpg");
    // The prefixes "a-" and "b-" put this file right before the photo, so the "next" row leads
    // from one to the other. It has valid caption data but no picture to show.
    const std::string broken = dir.File("a-broken.jpg");
    QVERIFY(QFile::copy(NORVANE_FIXTURES "/../../docs/sample.jpg", QString::fromStdString(photo)));
    fixture::WriteFile(broken, fixture::JfifWithIptc({Ds(80, "no picture here")}));
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        // The preview stands right of every template control.
        QWidget* preview = Control(dlg, IDC_PREVIEW);
        QVERIFY(preview != nullptr);
        QCOMPARE(preview->accessibleName(), "Preview");
        // Compares edges only: the right edge of each of these controls must be left of the
        // preview's left edge.
        for (int id : {IDC_SAVE, IDCANCEL, IDC_FILE_PATH, IDC_COPYRIGHT, IDC_CAPTION})
            QVERIFY(Control(dlg, id)->geometry().right() < preview->geometry().left());
        QCOMPARE(dlg.m_preview.GetState(), CPreview::State::Empty);
        TypePath(dlg, broken);
        Click(dlg, IDC_SHOW_ME);
        // Polled, because the preview's state is not settled when the click returns. Waiting for
        // NoPreview also makes sure that Picture below comes from the second load.
        QTRY_COMPARE(dlg.m_preview.GetState(), CPreview::State::NoPreview);
        if (how == "Show Me!") {
            TypePath(dlg, photo);
            Click(dlg, IDC_SHOW_ME);
        } else if (how == "next") {
            Key(Edit(dlg, IDC_CITY), Qt::Key_PageDown, Qt::ControlModifier);
        } else {
            DropOn(Control(dlg, IDC_CAPTION), photo);
        }
        QCOMPARE(Edit(dlg, IDC_FILE_PATH)->text(), QString::fromStdString(photo));
        QTRY_COMPARE(dlg.m_preview.GetState(), CPreview::State::Picture);
        QCOMPARE(preview->accessibleDescription(), "The photo b-photo.jpg");
    });
}

void DeskTest::folderSteps_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("key");  // "next" or "previous"
    QTest::addColumn<QString>("path"); // the path box afterwards
    QTest::addColumn<QString>("status");
    // The numbers in names count as numbers: img2 comes before img10, where plain text order would
    // put img10 first. Endings match in either case and both spellings, so .jpg, .JPG and .jpeg
    // give "3 photos", and the text and GIF files are passed over.
    QTest::newRow("next") << "img2.JPG"
                          << "next"
                          << "img10.jpeg"
                          << "Loaded 1 field and 0 keywords from img10.jpeg (3 of 3)";
    QTest::newRow("previous") << "img2.JPG"
                              << "previous"
                              << "img1.jpg"
                              << "Loaded 1 field and 0 keywords from img1.jpg (1 of 3)";
    QTest::newRow("next at the end") << "img10.jpeg"
                                     << "next"
                                     << "img10.jpeg"
                                     << "img10.jpeg is the last JPEG in its folder (3 photos)";
    QTest::newRow("previous at the start") << "img1.jpg"
                                           << "previous"
                                           << "img1.jpg"
                                           << "img1.jpg is the first JPEG in its folder (3 photos)";
    // With an empty start nothing is loaded and there is no folder to step through. The window
    // says so and leaves the path box empty.
    QTest::newRow("nothing loaded")
        << ""
        << "next"
        << ""
        << "Load a photo first: Ctrl+Page Down and Ctrl+Page Up step through its folder.";
}

void DeskTest::folderSteps()
{
    QFETCH(QString, from);
    QFETCH(QString, key);
    QFETCH(QString, path);
    QFETCH(QString, status);
    TempDir dir;
    // Each photo's by-line is its own file name, so the last check proves that the fields shown
    // belong to the file named in the path box.
    for (const char* name : {"img1.jpg", "img2.JPG", "img10.jpeg"})
        fixture::WriteFile(dir.File(name), fixture::JfifWithIptc({Ds(80, name)}));
    fixture::WriteFile(dir.File("notes.txt"), "not a photo\n");
    fixture::WriteFile(dir.File("img3.gif"), "not a JPEG either\n");
    const auto full = [&](const QString& name) {
        return name.isEmpty() ? QString() : QString::fromStdString(dir.File(name.toStdString()));
    };
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        if (!from.isEmpty()) {
            TypePath(dlg, full(from).toStdString());
            Click(dlg, IDC_SHOW_ME);
        }
        Key(Control(dlg, IDC_CAPTION), key == "next" ? Qt::Key_PageDown : Qt::Key_PageUp,
            Qt::ControlModifier);
        QCOMPARE(Edit(dlg, IDC_FILE_PATH)->text(), full(path));
        QCOMPARE(Status(dlg), status);
        if (!path.isEmpty())
            QCOMPARE(Edit(dlg, IDC_BYLINE)->text(), path);
    });
}

// A step onto a file that cannot be read shows it empty, says why, and
// saves nothing into it; the next step goes on without a question.
void DeskTest::stepOntoAnUnreadableFile()
{
    TempDir dir;
    fixture::WriteFile(dir.File("a.jpg"), fixture::JfifWithIptc({Ds(80, "Ingrid Haugen"), Ds(120, "Choir")}));
    const std::string gif = dir.File("b.jpg");
    // The length is given because the bytes contain zeros, at which a plain C string would end:
    // six of the signature, seven more and the ";" make 14. The name ends in .jpg, so the step
    // goes to it, and only its content shows that it is no JPEG.
    fixture::WriteFile(gif, std::string("GIF89a\1\0\1\0\0\0\0;", 14));
    fixture::WriteFile(dir.File("c.jpg"), fixture::JfifWithIptc({Ds(80, "Per Olsen")}));
    const auto before = fixture::ReadFile(gif);
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, dir.File("a.jpg"));
        Click(dlg, IDC_SHOW_ME);
        Key(Control(dlg, IDC_CAPTION), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(Edit(dlg, IDC_FILE_PATH)->text(), QString::fromStdString(gif));
        QCOMPARE(Status(dlg), "Not a JPEG file: b.jpg (2 of 3)");
        QCOMPARE(Edit(dlg, IDC_BYLINE)->text(), "");
        QCOMPARE(BoxText(dlg, IDC_CAPTION), "");
        QCOMPARE(Strip(dlg).GetCurrent(), 1);
        // Saving here must be refused. The window shows empty boxes for b.jpg, and writing them
        // would put a record into a file it could not read.
        Key(Edit(dlg, IDC_BYLINE), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Status(dlg), "Nothing saved: Not a JPEG file: b.jpg");
        Key(Control(dlg, IDC_CAPTION), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(Edit(dlg, IDC_BYLINE)->text(), "Per Olsen");
        QCOMPARE(Strip(dlg).GetCurrent(), 2);
    });
    QCOMPARE(fixture::ReadFile(gif), before);
}

// A shoot captioned by keys: a caption typed, Ctrl+Enter saves it and
// shows the next photo, with Caption still focused; nothing is asked.
void DeskTest::saveAndNextThroughAShoot()
{
    Shoot s(5);
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, s.photos[0]);
        Click(dlg, IDC_SHOW_ME);
        QPlainTextEdit* caption = Lines(dlg, IDC_CAPTION);
        for (int i = 1; i <= 5; ++i) {
            Key(caption, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(caption, QStringLiteral("BERGEN, Norway - frame %1").arg(i));
            Key(caption, Qt::Key_Return, Qt::ControlModifier);
            // After the first save the second photo is shown, so the row equals i, since rows
            // count from 0. Behind the fifth photo there is none, and min keeps the expected row
            // at 4.
            QCOMPARE(Strip(dlg).GetCurrent(), std::min(i, 4));
        }
        // The last step finds no next photo, so its message takes the place of the save's, and the
        // box keeps the caption. The loop below shows that the fifth was saved all the same.
        QCOMPARE(Status(dlg), "frame5.jpg is the last JPEG in its folder (5 photos)");
        QCOMPARE(caption->toPlainText(), "BERGEN, Norway - frame 5");
    });
    for (int i = 1; i <= 5; ++i)
        QCOMPARE(
            Exiftool(s.photos[static_cast<std::size_t>(i - 1)]).value("IPTC:Caption-Abstract").toString(),
            QStringLiteral("BERGEN, Norway - frame %1").arg(i));
}

// Ctrl+Shift+R gives the photo the last one saved's fields in place of its
// own, its lists too; Save writes them.
void DeskTest::pastePreviousReplaces()
{
    Folder f;
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, f.a);
        Click(dlg, IDC_SHOW_ME);
        // A save without any change is enough to make a.jpg the source of the fields for the next
        // photo.
        Key(Edit(dlg, IDC_HEADLINE), Qt::Key_S, Qt::ControlModifier);
        Key(Edit(dlg, IDC_HEADLINE), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(Edit(dlg, IDC_BYLINE)->text(), "Per Olsen");
        Key(Edit(dlg, IDC_HEADLINE), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        // The five are by-line, caption, city, keywords and supplemental categories, a list
        // counting as one. b.jpg differs from a.jpg in each, and its own "harbour" goes, unlike
        // with Ctrl+Shift+V, which only fills and adds.
        QCOMPARE(Status(dlg), "Took a.jpg's fields: 5 fields changed; \"Save\" writes them");
        QCOMPARE(Edit(dlg, IDC_BYLINE)->text(), "Ingrid Haugen");
        QCOMPARE(Items(dlg, IDC_KEYWORDS), QStringList({"dusk", "fjord"}));
        Key(Edit(dlg, IDC_HEADLINE), Qt::Key_S, Qt::ControlModifier);
    });
    QCOMPARE(Exiftool(f.b).value("IPTC:By-line").toString(), "Ingrid Haugen");
    QCOMPARE(ExiftoolList(f.b, "Keywords"), QStringList({"dusk", "fjord"}));
    QCOMPARE(Exiftool(f.b).value("IPTC:City").toString(), "Alesund");
}

// F1 lists the window's keys.
void DeskTest::keysListed()
{
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        Asked asked;
        Answer(&asked, "OK");
        Key(Edit(dlg, IDC_FILE_PATH), Qt::Key_F1);
        QCOMPARE(asked.count, 1);
        // Samples of the list, not the whole of it; a key that is renamed or dropped from the help
        // shows here by name.
        for (const char* key : {"Ctrl+Enter", "Ctrl+Shift+R", "Ctrl+Shift+S", "Tab or a click", "F1"})
            QVERIFY2(asked.text.contains(QString::fromUtf8(key)), key);
    });
}

void DeskTest::stationeryPaste_data()
{
    QTest::addColumn<bool>("savedBefore");
    QTest::addColumn<QString>("status");
    // The three boxes are Caption, City and Headline. By-line does not count, as b.jpg has its
    // own, and neither does a field that is empty in both photos. The keywords are added to
    // "harbour" instead of replacing it.
    QTest::newRow("after a save")
        << true << "Filled 3 boxes, 2 keywords and 1 supplemental category from a.jpg; \"Save\" writes them";
    QTest::newRow("before any save")
        << false
        << "Nothing to paste yet: Ctrl+Shift+V fills the empty boxes from the last photo saved here.";
}

void DeskTest::stationeryPaste()
{
    QFETCH(bool, savedBefore);
    QFETCH(QString, status);
    Folder f;
    const Bytes bBefore = fixture::ReadFile(f.b);
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, f.a);
        Click(dlg, IDC_SHOW_ME);
        Type(Edit(dlg, IDC_HEADLINE), "Evening light");
        // Without the save the typed headline is still open work, so loading b.jpg asks and the
        // question needs its answer. The paste afterwards must find no source, since loading or
        // typing alone does not make one.
        if (savedBefore)
            Click(dlg, IDC_SAVE);
        else
            Answer(nullptr, "Discard");
        TypePath(dlg, f.b);
        Click(dlg, IDC_SHOW_ME);
        Key(Edit(dlg, IDC_CITY), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Status(dlg), status);
        if (savedBefore) {
            QCOMPARE(Edit(dlg, IDC_BYLINE)->text(), "Per Olsen"); // kept: it was not empty
            QCOMPARE(Edit(dlg, IDC_CITY)->text(), "Alesund");
            QCOMPARE(BoxText(dlg, IDC_CAPTION), "Fjord at dusk");
            QCOMPARE(Edit(dlg, IDC_HEADLINE)->text(), "Evening light");
            QCOMPARE(Edit(dlg, IDC_COPYRIGHT)->text(), ""); // empty in both
            QCOMPARE(Items(dlg, IDC_KEYWORDS), QStringList({"dusk", "fjord", "harbour"}));
            QCOMPARE(Items(dlg, IDC_SUPPLEMENTAL_CATEGORIES), QStringList({"Nature"}));
        } else {
            QCOMPARE(Edit(dlg, IDC_CITY)->text(), "");
        }
        QVERIFY(fixture::ReadFile(f.b) == bBefore); // nothing until "Save"
        if (savedBefore) {
            Click(dlg, IDC_SAVE);
            // In the record the new keywords follow b.jpg's own, while the list on screen, checked
            // above, shows them sorted.
            QCOMPARE(ToList(LoadRecord(f.b).m_saKeywords), QStringList({"harbour", "dusk", "fjord"}));
        }
    });
}

// The keys that follow a question reach the window, its focus where it
// was: a.jpg's City saved on the question of a step (Ctrl+Page Down with
// the focus in Caption) fills b's empty City on Ctrl+Shift+V. The keys go
// to whatever has the focus, as a keyboard's do; nothing activates the
// window for them.
void DeskTest::keysAfterAQuestion_data()
{
    QTest::addColumn<QString>("leave");
    QTest::addColumn<int>("focus");
    QTest::newRow("step from Caption") << "step" << IDC_CAPTION;
    QTest::newRow("step from City") << "step" << IDC_CITY;
    QTest::newRow("step from the keywords") << "step" << IDC_KEYWORDS;
    QTest::newRow("Enter in Caption") << "enter" << IDC_CAPTION;
}

void DeskTest::keysAfterAQuestion()
{
    QFETCH(QString, leave);
    QFETCH(int, focus);
    TempDir dir;
    const std::string a = dir.File("a.jpg");
    const std::string b = dir.File("b.jpg");
    fixture::WriteFile(a, fixture::JfifWithIptc({Ds(80, "Ingrid Haugen")}));
    fixture::WriteFile(b, fixture::JfifWithIptc({Ds(80, "Per Olsen")}));
    CMainDlg dlg;
    // Sends the key to the widget that has the focus and never activates the window, unlike Key,
    // which would hide a focus lost to the question. Without any focus the check fails at once.
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* at = QApplication::focusWidget();
        QVERIFY(at != nullptr);
        QTest::keyClick(at, key, modifiers);
    };
    RunDialog(dlg, [&] {
        TypePath(dlg, a);
        Click(dlg, IDC_SHOW_ME);
        Type(Edit(dlg, IDC_CITY), "Bergen");
        // Moves the focus after typing, so the question is opened from the control the row names
        // and the focus has to come back there, not to City.
        Control(dlg, focus)->setFocus();
        Answer(nullptr, "Save");
        if (leave == "step") {
            press(Qt::Key_PageDown, Qt::ControlModifier);
        } else {
            // Set directly, not typed, because Type would take the focus away from the control
            // under test.
            Edit(dlg, IDC_FILE_PATH)->setText(QString::fromStdString(b));
            press(Qt::Key_Return, Qt::NoModifier);
        }
        QCOMPARE(Edit(dlg, IDC_BYLINE)->text(), "Per Olsen");
        // The window becomes active again some time after the question has closed, so this is
        // polled. The focus must then already be right.
        QTRY_COMPARE(QApplication::activeWindow(), Window(dlg));
        QCOMPARE(QApplication::focusWidget(), Control(dlg, focus));
        press(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Edit(dlg, IDC_CITY)->text(), "Bergen");
        press(Qt::Key_S, Qt::ControlModifier);
    });
    // a.jpg got its City through "Save" on the question, b.jpg through the paste and Ctrl+S. Both
    // ending up equal shows that neither key was lost.
    QCOMPARE(LoadRecord(a).m_strCity, CString("Bergen"));
    QCOMPARE(LoadRecord(b).m_strCity, CString("Bergen"));
}

// The window's keys with the focus in each kind of control: Ctrl+S saves,
// Ctrl+Shift+V pastes, Ctrl+Z in a box takes its paste back.
void DeskTest::windowKeysFromEachControl_data()
{
    QTest::addColumn<int>("focus");
    QTest::newRow("path box") << IDC_FILE_PATH;
    QTest::newRow("Caption") << IDC_CAPTION;
    QTest::newRow("Special Instructions") << IDC_SPECIAL_INSTRUCTIONS;
    QTest::newRow("City") << IDC_CITY;
    QTest::newRow("keyword list") << IDC_KEYWORDS;
    QTest::newRow("category list") << IDC_SUPPLEMENTAL_CATEGORIES;
    QTest::newRow("Save button") << IDC_SAVE;
}

void DeskTest::windowKeysFromEachControl()
{
    QFETCH(int, focus);
    Folder f;
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, f.a);
        Click(dlg, IDC_SHOW_ME);
        Type(Edit(dlg, IDC_HEADLINE), "Evening light");
        Key(Control(dlg, focus), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Status(dlg), "Saved a.jpg");
        TypePath(dlg, f.b);
        Click(dlg, IDC_SHOW_ME);
        // The keys go to the control the row names, while the results are looked up in Headline
        // and City. For the City row they are the same widget, which has to pass Ctrl+Shift+V on
        // to the window instead of pasting text itself.
        Key(Control(dlg, focus), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Edit(dlg, IDC_HEADLINE)->text(), "Evening light");
        QCOMPARE(Edit(dlg, IDC_CITY)->text(), "Alesund");
        // The paste filled several boxes, but each keeps its own undo. Only City goes back to
        // empty, and the save below writes it so.
        Key(Edit(dlg, IDC_CITY), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Edit(dlg, IDC_CITY)->text(), "");
        QCOMPARE(Edit(dlg, IDC_HEADLINE)->text(), "Evening light"); // only the box's own change
        Key(Control(dlg, focus), Qt::Key_S, Qt::ControlModifier);
    });
    const CIptcData b = LoadRecord(f.b);
    QCOMPARE(b.m_strHeadline, CString("Evening light"));
    QCOMPARE(b.m_strCity, CString());
    QCOMPARE(LoadRecord(f.a).m_strHeadline, CString("Evening light"));
}

// The loaded photo's folder, in the order of the folder steps, each photo
// by name, current when loaded, marked when it has no IPTC or when the
// boxes differ from the file.
void DeskTest::stripShowsTheFolder()
{
    // Four frames, the one at row 2 without IPTC. The text file added next must not appear, which
    // the count of four checks.
    Shoot s(4, 2);
    fixture::WriteFile(s.dir.File("notes.txt"), "not a photo\n");
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, s.photos[1]);
        Click(dlg, IDC_SHOW_ME);
        QCOMPARE(Strip(dlg).GetCount(), 4);
        QCOMPARE(StripWidget(dlg)->item(0)->text(), "frame1.jpg");
        QCOMPARE(Strip(dlg).GetCurrent(), 1);
        // The marks are read after the strip is filled. Until nothing is pending, a missing mark
        // could mean only that the photo has not been looked at yet.
        QTRY_COMPARE(Strip(dlg).GetPending(), 0);
        QCOMPARE(Strip(dlg).GetMark(2), CString("no IPTC"));
        QCOMPARE(Strip(dlg).GetMark(1), CString());
        Type(Edit(dlg, IDC_CITY), "Bergen");
        // "edited" appears while typing and goes with the save, which shows that the mark follows
        // the difference between the boxes and the file.
        QCOMPARE(Strip(dlg).GetMark(1), CString("edited"));
        Key(Edit(dlg, IDC_CITY), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Strip(dlg).GetMark(1), CString());
        // A step moves the strip's current photo along.
        Key(Control(dlg, IDC_CAPTION), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(Strip(dlg).GetCurrent(), 2);
    });
}

// A photo left by Discard shows its file's mark again, not "edited"; the
// photos the pad wrote lose "no IPTC".
void DeskTest::marksAfterDiscardAndThePad()
{
    Shoot s(3, 2);
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, s.photos[0]);
        Click(dlg, IDC_SHOW_ME);
        QTRY_COMPARE(Strip(dlg).GetPending(), 0);
        Type(Edit(dlg, IDC_CITY), "Bergen");
        QCOMPARE(Strip(dlg).GetMark(0), CString("edited"));
        Answer(nullptr, "Discard");
        Key(Edit(dlg, IDC_CITY), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(Strip(dlg).GetCurrent(), 1);
        QCOMPARE(Strip(dlg).GetMark(0), CString());
        Key(Edit(dlg, IDC_CITY), Qt::Key_PageDown, Qt::ControlModifier);
        Type(Edit(dlg, IDC_CITY), "Bergen");
        QCOMPARE(Strip(dlg).GetMark(2), CString("edited"));
        Answer(nullptr, "Discard");
        Key(Edit(dlg, IDC_CITY), Qt::Key_PageUp, Qt::ControlModifier);
        // The same sequence as for the first photo, but with a file that had a mark before.
        // "edited" has to give way to "no IPTC" and not to an empty mark.
        QCOMPARE(Strip(dlg).GetMark(2), CString("no IPTC"));
        Key(StripWidget(dlg), Qt::Key_A, Qt::ControlModifier);
        FillPad({{"City", "Replace", "Bergen"}}, "Apply to selection");
        Click(dlg, IDC_PAD);
        QCOMPARE(Status(dlg), "Captioned 3 photos");
        // The pad has written City into all three, so row 2 now has IPTC data and loses its mark
        // without the folder being loaded again.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(Strip(dlg).GetMark(i), CString());
    });
}

// A long file name is shortened on its own line; the mark under it stays
// whole, the name's start and end legible.
void DeskTest::longNamesKeepTheirMarks()
{
    TempDir dir;
    const std::string photo = dir.File("DSCF20241224_market_0042.jpg");
    fixture::WriteFile(photo, fixture::Jpeg({fixture::Jfif(), fixture::ScanTail()}));
    fixture::WriteFile(dir.File("a.jpg"), fixture::JfifWithIptc({Ds(80, "Per Olsen")}));
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, dir.File("a.jpg"));
        Click(dlg, IDC_SHOW_ME);
        QTRY_COMPARE(Strip(dlg).GetPending(), 0);
        // Looked up by path, as the row depends on how the strip orders the two names.
        const int at = Strip(dlg).Find(CString(photo));
        QCOMPARE(Strip(dlg).GetMark(at), CString("no IPTC"));
        QListWidgetItem* item = StripWidget(dlg)->item(at);
        // The item keeps the full name as its text, so any shortening is a matter of painting
        // alone. A screen reader gets the name and the mark together.
        QCOMPARE(item->text(), "DSCF20241224_market_0042.jpg");
        QCOMPARE(item->data(Qt::AccessibleTextRole).toString(), "DSCF20241224_market_0042.jpg, no IPTC");
    });
}

void DeskTest::highlightIsThePhotoShown_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("shown"); // the strip's row afterwards
    QTest::newRow("Cancel") << "Cancel" << 0;
    QTest::newRow("Escape") << "" << 0;
    QTest::newRow("Discard") << "Discard" << 2;
}

// Whatever the question's answer, the strip's highlight is the photo shown.
void DeskTest::highlightIsThePhotoShown()
{
    QFETCH(QString, answer);
    QFETCH(int, shown);
    Shoot s(3);
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, s.photos[0]);
        Click(dlg, IDC_SHOW_ME);
        Type(Edit(dlg, IDC_CITY), "Bergen");
        Answer(nullptr, answer);
        // The click itself has already moved the list's own highlight before the question is
        // asked. When the answer is to stay, the strip must move it back.
        ClickFrame(dlg, 2);
        QCOMPARE(Edit(dlg, IDC_FILE_PATH)->text(),
                 QString::fromStdString(s.photos[static_cast<std::size_t>(shown)]));
        QCOMPARE(Strip(dlg).GetCurrent(), shown);
        // Four views of one state are compared: the strip's current photo and selection, and the
        // list widget's current row and its selected item. They can drift apart, since a list
        // keeps its current row and its selection separately.
        QCOMPARE(Strip(dlg).GetSelection(), std::vector<int>({shown}));
        QCOMPARE(StripWidget(dlg)->currentRow(), shown);
        QVERIFY(StripWidget(dlg)->item(shown)->isSelected());
    });
}

void DeskTest::stripClickLoadsAndSelects()
{
    Shoot s(5);
    CMainDlg dlg;
    Asked asked;
    RunDialog(dlg, [&] {
        TypePath(dlg, s.photos[0]);
        Click(dlg, IDC_SHOW_ME);
        ClickFrame(dlg, 2);
        QCOMPARE(BoxText(dlg, IDC_CAPTION), "frame 3");
        QCOMPARE(Status(dlg), "Loaded 1 field and 0 keywords from frame3.jpg (3 of 5)");
        // Typed work asks first; Cancel stays on the photo.
        Type(Edit(dlg, IDC_CITY), "Bergen");
        Answer(&asked, "Cancel");
        ClickFrame(dlg, 0);
        QCOMPARE(asked.count, 1);
        QCOMPARE(BoxText(dlg, IDC_CAPTION), "frame 3");
        QCOMPARE(Strip(dlg).GetCurrent(), 2);
        // The same record is used again, so the count would now be 2. Discard lets the click
        // through, and the strip stands on frame 1 with nothing typed, which the selections below
        // need to go on without a question.
        Answer(&asked, "Discard");
        ClickFrame(dlg, 0);
        QCOMPARE(BoxText(dlg, IDC_CAPTION), "frame 1");
        // Shift-click, Ctrl-click, Ctrl+A.
        ClickFrame(dlg, 2, Qt::ShiftModifier);
        QCOMPARE(Strip(dlg).GetSelection(), std::vector<int>({0, 1, 2}));
        ClickFrame(dlg, 4, Qt::ControlModifier);
        QCOMPARE(Strip(dlg).GetSelection(), std::vector<int>({0, 1, 2, 4}));
        QCOMPARE(BoxText(dlg, IDC_CAPTION), "frame 5");
        Key(StripWidget(dlg), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(Strip(dlg).GetSelection(), std::vector<int>({0, 1, 2, 3, 4}));
    });
}

void DeskTest::padAppliesToTheSelection_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("captions"); // frame1 to frame5 afterwards ("" untouched)
    QTest::addColumn<QString>("keywords");     // of frame1
    // {seq} counts the photos selected, not the folder: frame3 is left out, so frame4 gets #3 and
    // frame5 #4. "Fill empty" changes only frame4, which still gets #3, because photos passed over
    // count too. Append and Prepend join the texts without a blank between them.
    QTest::newRow("Replace") << "Replace"
                             << QStringList({"Concert frame1 #1", "Concert frame2 #2", "frame 3",
                                             "Concert frame4 #3", "Concert frame5 #4"})
                             << "music,live";
    QTest::newRow("Fill empty") << "Fill empty"
                                << QStringList(
                                       {"frame 1", "frame 2", "frame 3", "Concert frame4 #3", "frame 5"})
                                << "old,music,live";
    QTest::newRow("Append") << "Append"
                            << QStringList({"frame 1Concert frame1 #1", "frame 2Concert frame2 #2", "frame 3",
                                            "Concert frame4 #3", "frame 5Concert frame5 #4"})
                            << "old,music,live";
    QTest::newRow("Prepend") << "Prepend"
                             << QStringList({"Concert frame1 #1frame 1", "Concert frame2 #2frame 2",
                                             "frame 3", "Concert frame4 #3", "Concert frame5 #4frame 5"})
                             << "music,live,old";
}

// Four of five frames selected (one without IPTC data, one no JPEG at
// all), the pad applied with the action to Caption (with variables) and
// the keywords, read back with exiftool.
void DeskTest::padAppliesToTheSelection()
{
    QFETCH(QString, action);
    QFETCH(QStringList, captions);
    QFETCH(QString, keywords);
    Shoot s(5, 3);
    // Written anew with the keyword "old", so that the order of the result tells Append from
    // Prepend and Replace.
    fixture::WriteFile(s.photos[0], fixture::JfifWithIptc({Ds(120, "frame 1"), Ds(25, "old")}));
    const std::string broken = s.dir.File("frame6.jpg");
    fixture::WriteFile(broken, "not a JPEG\n");
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, s.photos[0]);
        Click(dlg, IDC_SHOW_ME);
        ClickFrame(dlg, 1, Qt::ControlModifier);
        ClickFrame(dlg, 3, Qt::ControlModifier);
        ClickFrame(dlg, 4, Qt::ControlModifier);
        ClickFrame(dlg, 5, Qt::ControlModifier);
        QCOMPARE(Strip(dlg).GetSelection(), std::vector<int>({0, 1, 3, 4, 5}));
        // The keywords row uses "Append" where the action is "Fill empty", so its expected value
        // is the same in those two rows. The keywords are one per line in the pad's box.
        FillPad({{"Caption", action, "Concert {basename} #{seq}"},
                 {"Keywords", action == "Fill empty" ? "Append" : action, "music\nlive"}},
                "Apply to selection");
        Click(dlg, IDC_PAD);
        // Five photos are selected, one of them no JPEG. It is counted and named with its reason,
        // the other four are written, and its bytes stay as they were.
        QCOMPARE(Status(dlg), "Captioned 4 photos; 1 failed: frame6.jpg (not a JPEG file)");
    });
    for (int i = 0; i < 5; ++i) {
        const QJsonObject peer = Exiftool(s.photos[static_cast<std::size_t>(i)]);
        QCOMPARE(peer.value("IPTC:Caption-Abstract").toString(), captions[i]);
    }
    QCOMPARE(ExiftoolList(s.photos[0], "Keywords").join(','), keywords);
    QCOMPARE(fixture::ReadFile(broken), std::string("not a JPEG\n"));
}

void DeskTest::padCancelStopsBetweenPhotos()
{
    Shoot s(5);
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, s.photos[0]);
        Click(dlg, IDC_SHOW_ME);
        Key(StripWidget(dlg), Qt::Key_A, Qt::ControlModifier);
        // Closing the pad keeps what was filled in, without writing to a photo. The key further
        // down applies it.
        FillPad({{"City", "Replace", "Bergen"}}, "Close");
        Click(dlg, IDC_PAD);
        // Cancel as soon as the progress shows: the first photo is done,
        // the rest untouched.
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&timer] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) {
                    p->cancel();
                    timer.stop();
                }
        });
        timer.start(0);
        Answer(nullptr, "Apply");
        Key(Control(dlg, IDC_CAPTION), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        // One done and four left make the five selected. A photo is either finished or not begun,
        // and the loop after the window reads the files to confirm it.
        QCOMPARE(Status(dlg), "Captioned 1 photo; cancelled: 4 photos left as they were");
        QCOMPARE(Edit(dlg, IDC_CITY)->text(), "Bergen"); // the photo shown was written
    });
    for (std::size_t i = 0; i < 5; ++i)
        QCOMPARE(LoadRecord(s.photos[i]).m_strCity, CString(i == 0 ? "Bergen" : ""));
}

// Ctrl+Shift+S names the fields and counts the photos before it writes;
// Cancel writes none.
void DeskTest::applyKeyAsksWithCounts()
{
    Shoot s(3);
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, s.photos[0]);
        Click(dlg, IDC_SHOW_ME);
        Key(StripWidget(dlg), Qt::Key_A, Qt::ControlModifier);
        FillPad({{"City", "Replace", "Bergen"}, {"Caption", "Append", "at the market"}}, "Close");
        Click(dlg, IDC_PAD);
        Asked asked;
        Answer(&asked, "Cancel");
        Key(StripWidget(dlg), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        // The fields are named in the table's order and not in the order they were filled in:
        // Caption before City. An action other than Replace is named behind the field.
        QCOMPARE(asked.text, "Apply 2 fields to 3 photos?\n\nCaption (append), City");
        QCOMPARE(Status(dlg), "The pad was not applied.");
        QCOMPARE(LoadRecord(s.photos[1]).m_strCity, CString());
        Answer(&asked, "Apply");
        Key(StripWidget(dlg), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        // One count for the cancelled question and one for the accepted one. The pad still held
        // its fields after Cancel, so the second try needed no filling in.
        QCOMPARE(asked.count, 2);
        QCOMPARE(Status(dlg), "Captioned 3 photos");
    });
    for (const std::string& photo : s.photos)
        QCOMPARE(Exiftool(photo).value("IPTC:City").toString(), "Bergen");
}

// With several photos selected, typing edits the photo shown alone, and
// the status line says so; Save writes that photo only.
void DeskTest::typingWithSeveralSelected()
{
    Shoot s(3);
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, s.photos[0]);
        Click(dlg, IDC_SHOW_ME);
        // Shift-click selects the three and also loads the one clicked, so the photo being edited
        // is frame3 and not the first.
        ClickFrame(dlg, 2, Qt::ShiftModifier);
        QCOMPARE(Strip(dlg).GetSelection(), std::vector<int>({0, 1, 2}));
        Type(Edit(dlg, IDC_HEADLINE), "Choir");
        QCOMPARE(Status(dlg), "Editing frame3.jpg only; the 2 other photos selected take the pad's fields "
                              "(Ctrl+Shift+S)");
        Key(Edit(dlg, IDC_HEADLINE), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Status(dlg), "Saved frame3.jpg");
    });
    // Read from the files of all three photos: the headline may only be in the third, whatever the
    // selection was.
    const QStringList headlines = {Exiftool(s.photos[0]).value("IPTC:Headline").toString(),
                                   Exiftool(s.photos[1]).value("IPTC:Headline").toString(),
                                   Exiftool(s.photos[2]).value("IPTC:Headline").toString()};
    QCOMPARE(headlines, QStringList({"", "", "Choir"}));
}

// The pad saved as a template and loaded again, from the file window and
// from the recent menu; norvane-iptc set --json applies the file alike.
void DeskTest::padTemplates()
{
    Shoot s(2);
    const std::string file = s.dir.File("concert.json");
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, s.photos[0]);
        Click(dlg, IDC_SHOW_ME);
        // Saves the template from the pad, then the queued second answer closes it. The file
        // window's path may still be set after this call, since it is asked for only when the
        // button is pressed.
        FillPad({{"Credits", "Replace", "Norvane Press"}, {"Keywords", "Replace", "music\nlive"}},
                "Save template…");
        ChooseFileAnswer(file);
        FillPad({}, "Close");
        Click(dlg, IDC_PAD);
        QCOMPARE(Status(dlg), "Saved the template concert.json");
        // Null values uncheck both rows, and the check below makes sure that the pad is empty.
        // What is found in it after loading must therefore come from the file.
        FillPad({{"Credits", "Replace", QString()}, {"Keywords", "Replace", QString()}}, "Close");
        Click(dlg, IDC_PAD);
        QVERIFY(!dlg.m_desk.pad.AnyChecked());
        // The menu lists a template by its full path, so the path serves as the entry's text.
        FillPad({}, "Recent templates", QString::fromStdString(file));
        FillPad({}, "Close");
        Click(dlg, IDC_PAD);
        QCOMPARE(Status(dlg), "Loaded the template concert.json");
        // Index 2 is the row labelled "Credits". Its check has to come back with its text, as a
        // field that is not checked would not be applied.
        QVERIFY(dlg.m_desk.pad.fields[2].checked);
        QCOMPARE(QString::fromStdString(dlg.m_desk.pad.fields[2].text), "Norvane Press");
    });
    ui_testing::SetChooseFileHook(nullptr);
    QProcess set;
    // The same file given to the command line tool, on the photo the window has not touched. Only
    // the template can account for its credit and keywords.
    set.start(NORVANE_BIN "/norvane-iptc",
              {"set", "--json=" + QString::fromStdString(file), QString::fromStdString(s.photos[1])});
    QVERIFY(set.waitForFinished(20000));
    QCOMPARE(set.exitCode(), 0);
    QCOMPARE(Exiftool(s.photos[1]).value("IPTC:Credit").toString(), "Norvane Press");
    QCOMPARE(ExiftoolList(s.photos[1], "Keywords").join(','), "music,live");
}

void DeskTest::fileArgument_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("--help") << QStringList({"--help"}) << 0 << "Usage: norvane [FILE]"
                            << "";
    QTest::newRow("--version") << QStringList({"--version"}) << 0 << "norvane " NORVANE_VERSION_STRING << "";
    QTest::newRow("unknown option") << QStringList({"--caption=x"}) << 2 << ""
                                    << "norvane: unknown option --caption=x";
    QTest::newRow("two files") << QStringList({"a.jpg", "b.jpg"}) << 2 << ""
                               << "norvane: one FILE at most, 2 given";
    // An exit code of -1 marks the row that runs inside this process with a window; the others
    // start the program and look at what it prints.
    QTest::newRow("a file") << QStringList({"a.jpg"}) << -1 << ""
                            << "";
}

void DeskTest::fileArgument()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    if (exitCode >= 0) {
        // The program as it ships; help and version need no display.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        // The rows without an expected error are --help and --version. They lose the platform
        // setting as well as the two displays, so they can only succeed if no window system is
        // opened.
        if (err.isEmpty())
            env.remove("QT_QPA_PLATFORM");
        p.setProcessEnvironment(env);
        p.start(NORVANE_BIN "/norvane", args);
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), exitCode);
        const QString printed = QString::fromUtf8(p.readAllStandardOutput());
        // With no expected output, nothing at all may be printed there. Otherwise only the start
        // is compared, which leaves the rest of the help text free to change.
        QVERIFY2(out.isEmpty() ? printed.isEmpty() : printed.startsWith(out), qPrintable(printed));
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(err));
        return;
    }
    // norvane FILE: the window opens with the file loaded.
    Folder f;
    theApp.m_arguments = {f.a};
    QString path, byline, status;
    // InitInstance does not return before the window has closed, so the look at it is queued
    // beforehand and runs in the window's loop. The values are kept in locals and compared after
    // the return.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(w != nullptr);
        for (auto* e : w->findChildren<QLineEdit*>()) {
            // There is no CMainDlg at hand here, as the application makes its own. The controls
            // are found by the id that their widgets carry as a property.
            if (e->property("norvane_id").toInt() == IDC_FILE_PATH)
                path = e->text();
            if (e->property("norvane_id").toInt() == IDC_BYLINE)
                byline = e->text();
        }
        for (auto* l : w->findChildren<QLabel*>())
            if (l->property("norvane_id").toInt() == IDC_STATUS)
                status = l->text();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QCOMPARE(theApp.InitInstance(), FALSE);
    // theApp is shared by the process, so the argument is taken out again before other tests run.
    theApp.m_arguments.clear();
    QCOMPARE(path, QString::fromStdString(f.a));
    QCOMPARE(byline, "Ingrid Haugen");
    QCOMPARE(status, "Loaded 3 fields, 1 supplemental category and 2 keywords from a.jpg");
}

void DeskTest::dropsOnEachControl_data()
{
    QTest::addColumn<int>("id"); // 0: the window's background
    // The id 0 stands for the window itself. The other rows drop on a control, some of which would
    // take a dropped file as text if the window did not come first.
    QTest::newRow("background") << 0;
    QTest::newRow("path box") << int(IDC_FILE_PATH);
    QTest::newRow("edit box") << int(IDC_CAPTION);
    QTest::newRow("another edit box") << int(IDC_ORIG_TR);
    QTest::newRow("list box") << int(IDC_KEYWORDS);
    QTest::newRow("preview") << int(IDC_PREVIEW);
    QTest::newRow("status line") << int(IDC_STATUS);
    QTest::newRow("button") << int(IDC_SAVE);
}

void DeskTest::dropsOnEachControl()
{
    QFETCH(int, id);
    Folder f;
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        // b.jpg is loaded first, so that By-line really has to change. Nothing is typed, so the
        // drop asks nothing.
        TypePath(dlg, f.b);
        Click(dlg, IDC_SHOW_ME);
        DropOn(id == 0 ? Window(dlg) : Control(dlg, id), f.a);
        QCOMPARE(Edit(dlg, IDC_FILE_PATH)->text(), QString::fromStdString(f.a));
        QCOMPARE(Edit(dlg, IDC_BYLINE)->text(), "Ingrid Haugen");
        QCOMPARE(BoxText(dlg, IDC_CAPTION), "Fjord at dusk"); // not file:///…
        QCOMPARE(Status(dlg), "Loaded 3 fields, 1 supplemental category and 2 keywords from a.jpg");
    });
}

void DeskTest::dateCreated_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // null: nothing written
    QTest::addColumn<QString>("status");
    // Three spellings of one day are stored as 20240501. A null entry in "stored" means that the
    // save is refused, while an empty one means that it succeeds with an empty date.
    QTest::newRow("CCYYMMDD") << "20240501"
                              << "20240501"
                              << "Saved a.jpg";
    QTest::newRow("CCYY-MM-DD") << "2024-05-01"
                                << "20240501"
                                << "Saved a.jpg";
    QTest::newRow("CCYY:MM:DD") << "2024:05:01"
                                << "20240501"
                                << "Saved a.jpg";
    QTest::newRow("empty") << ""
                           << ""
                           << "Saved a.jpg";
    QTest::newRow("words")
        << "1 May 2024" << QString()
        << "Nothing saved: DateCreated \"1 May 2024\" is no date; a date looks like 20240501, "
           "2024-05-01 or 2024:05:01";
    // Written in a form that is accepted, but February has no 30th, so the calendar is checked and
    // not only the pattern.
    QTest::newRow("no such day") << "2024-02-30" << QString()
                                 << "Nothing saved: DateCreated \"2024-02-30\" is no date; a date looks like "
                                    "20240501, 2024-05-01 or 2024:05:01";
}

void DeskTest::dateCreated()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, status);
    Folder f;
    const Bytes before = fixture::ReadFile(f.a);
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, f.a);
        Click(dlg, IDC_SHOW_ME);
        Type(Edit(dlg, IDC_DATE_CREATED), typed);
        // A second change that is fine on its own. When the date is refused the headline must not
        // be written either, which the byte comparison below shows.
        Type(Edit(dlg, IDC_HEADLINE), "Evening light");
        Click(dlg, IDC_SAVE);
        QCOMPARE(Status(dlg), status);
        // The box itself changes to the stored form, so 2024-05-01 reads 20240501 after the save.
        if (!stored.isNull())
            QCOMPARE(Edit(dlg, IDC_DATE_CREATED)->text(), stored);
    });
    if (stored.isNull()) {
        QVERIFY(fixture::ReadFile(f.a) == before);
        return;
    }
    QCOMPARE(QString::fromStdString(LoadRecord(f.a).m_strDateCreated.Str()), stored);
    // exiftool puts colons between the parts of the date, so its reading differs from the eight
    // digits in the file. An empty date has no value to compare.
    if (!stored.isEmpty())
        QCOMPARE(Exiftool(f.a).value("IPTC:DateCreated").toString(), "2024:05:01");
}

void DeskTest::longValueWarns()
{
    Folder f;
    // 345 bytes over Caption's limit of 2000, and the keyword below 6 over its 64. Both are warned
    // about in one status line, and the caption must still arrive whole.
    const QString caption = QString(2345, 'c');
    const QString keyword = QString(70, 'k');
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, f.a);
        Click(dlg, IDC_SHOW_ME);
        Lines(dlg, IDC_CAPTION)->setPlainText(caption); // pasted
        Answer(nullptr, "OK", keyword);
        Key(List(dlg, IDC_KEYWORDS), Qt::Key_Insert);
        Click(dlg, IDC_SAVE);
        // Item 3, because a.jpg already has two keywords and the new one goes behind them. The
        // position is that in the record, not on screen.
        QCOMPARE(Status(dlg), "Saved a.jpg; warning: Caption (2:120) is 2345 bytes long; IIM allows 2000; "
                              "warning: Keywords item 3 (2:25) is 70 bytes long; IIM allows 64");
    });
    // Written whole, as peers read it.
    const QJsonObject peer = Exiftool(f.a);
    QCOMPARE(peer.value("IPTC:Caption-Abstract").toString(), caption);
}

void DeskTest::moreFieldsPage_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("how"); // "type", "insert" into a list, "choose" in the drop-down
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("saved"); // as exiftool reads it
    // Each row stands for one kind of editor on the page. The drop-down shows a readable name,
    // while the file gets the address of the term, so value and saved differ there.
    QTest::newRow("a line") << "Web Statement"
                            << "type"
                            << "https://photos.example/licence"
                            << QStringList({"https://photos.example/licence"});
    QTest::newRow("a box of several lines") << "Alt Text"
                                            << "type"
                                            << "A red boat at the quay, mountains behind"
                                            << QStringList({"A red boat at the quay, mountains behind"});
    QTest::newRow("a list") << "Persons Shown"
                            << "insert"
                            << "Ingrid Haugen" << QStringList({"Ingrid Haugen"});
    QTest::newRow("the drop-down")
        << "Digital Source Type"
        << "choose"
        << "Trained algorithmic media"
        << QStringList({"http://cv.iptc.org/newscodes/digitalsourcetype/trainedAlgorithmicMedia"});
}

// Ctrl+M opens the page; an edit there goes into the record "Save" writes,
// shows again when the photo is loaded again, and peers read it.
void DeskTest::moreFieldsPage()
{
    QFETCH(QString, label);
    QFETCH(QString, how);
    QFETCH(QString, value);
    QFETCH(QStringList, saved);
    const IptcField* field = MoreFieldLabelled(label);
    QVERIFY(field != nullptr);
    Folder f;
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, f.a);
        Click(dlg, IDC_SHOW_ME);
        OnPage([&](QWidget* page) {
            QWidget* editor = PageEditor(page, label);
            QVERIFY(editor != nullptr);
            if (how == "type") {
                Type(editor, value);
            } else if (how == "insert") {
                Answer(nullptr, "OK", value);
                Key(editor, Qt::Key_Insert);
            } else {
                auto* combo = qobject_cast<QComboBox*>(editor);
                QVERIFY(combo != nullptr);
                QCOMPARE(combo->currentText(), "(none)");
                // Goes to the entry before the wanted one and lets the Down key do the last step,
                // so that the change arrives as a user's choice. "(none)" is at index 0, so there
                // is an entry before any term.
                combo->setCurrentIndex(combo->findText(value) - 1);
                Key(combo, Qt::Key_Down);
            }
            QCOMPARE(Shown(editor), QStringList(value));
        });
        Key(Edit(dlg, IDC_CITY), Qt::Key_M, Qt::ControlModifier);
        // The page has closed by now. The mark shows that its edit reached the window as unsaved
        // work and waits for Save.
        QCOMPARE(Strip(dlg).GetMark(0), CString("edited"));
        Click(dlg, IDC_SAVE);
        QCOMPARE(Status(dlg), "Saved a.jpg");
        Click(dlg, IDC_SHOW_ME);
        // The body does not run if the page fails to open, and its comparison would then be
        // missing without a sign. The flag makes that a failure.
        bool shown = false;
        OnPage([&](QWidget* page) {
            QCOMPARE(Shown(PageEditor(page, label)), QStringList(value));
            shown = true;
        });
        Click(dlg, IDC_MORE_FIELDS);
        QVERIFY(shown);
    });
    // Read in two ways: by the product's own command line tool through the field's key, and by
    // exiftool through the tag that the same table row names.
    QCOMPARE(ShowField(f.a, field->key), saved.join(", "));
    QCOMPARE(ExiftoolTag(f.a, field->exiftool), saved);
    // The sixteen are as they were.
    QCOMPARE(Exiftool(f.a).value("IPTC:By-line").toString(), "Ingrid Haugen");
}

void DeskTest::moreFieldsTypingAsks_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("goesOn");
    QTest::newRow("next photo, Save") << "next"
                                      << "Save" << true;
    QTest::newRow("strip click, Discard") << "strip"
                                          << "Discard" << true;
    QTest::newRow("Escape, Cancel") << "Escape"
                                    << "Cancel" << false;
}

// A value typed on the page is typed work: leaving the photo asks first.
void DeskTest::moreFieldsTypingAsks()
{
    QFETCH(QString, action);
    QFETCH(QString, answer);
    QFETCH(bool, goesOn);
    Folder f;
    const Bytes before = fixture::ReadFile(f.a);
    CMainDlg dlg;
    Asked asked;
    RunDialog(dlg, [&] {
        TypePath(dlg, f.a);
        Click(dlg, IDC_SHOW_ME);
        // The body only types. The page is then closed by OnPage's Escape, which must keep the
        // value and not throw it away.
        OnPage([&](QWidget* page) { Type(PageEditor(page, "Web Statement"), "https://photos.example/"); });
        Click(dlg, IDC_MORE_FIELDS);
        Answer(&asked, answer);
        if (action == "next")
            Key(Edit(dlg, IDC_CITY), Qt::Key_PageDown, Qt::ControlModifier);
        else if (action == "strip")
            ClickFrame(dlg, 1);
        else
            Key(Edit(dlg, IDC_CITY), Qt::Key_Escape);
        // By-line tells which photo is shown. For Escape with Cancel it is still a.jpg's, and the
        // window must not have closed.
        QCOMPARE(Edit(dlg, IDC_BYLINE)->text(), goesOn ? "Per Olsen" : "Ingrid Haugen");
        QVERIFY(Window(dlg)->isVisible());
    });
    QCOMPARE(asked.count, 1);
    QCOMPARE(asked.text, "Save changes to a.jpg?");
    if (answer == "Save")
        QCOMPARE(ShowField(f.a, "webStatement"), "https://photos.example/");
    else
        QVERIFY(fixture::ReadFile(f.a) == before);
}

// The pad gives the fields beyond the sixteen to every photo selected.
void DeskTest::padGivesMoreFields()
{
    Shoot s(3);
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, s.photos[0]);
        Click(dlg, IDC_SHOW_ME);
        Key(StripWidget(dlg), Qt::Key_A, Qt::ControlModifier);
        // Variables work in these fields too: {basename} becomes frame1, frame2 and so on. A list
        // takes one item per line, so the second row gives two names.
        FillPad({{"Web Statement", "Replace", "https://photos.example/{basename}"},
                 {"Persons Shown", "Append", "Ingrid Haugen\nPer Olsen"}},
                "Apply to selection");
        Click(dlg, IDC_PAD);
        QCOMPARE(Status(dlg), "Captioned 3 photos");
        // The photo shown was written, and the page shows what it holds now.
        bool shown = false;
        // The photo shown is one of those written, so the page must show the new names and not the
        // state it had when loaded.
        OnPage([&](QWidget* page) {
            QCOMPARE(Shown(PageEditor(page, "Persons Shown")), QStringList({"Ingrid Haugen", "Per Olsen"}));
            shown = true;
        });
        Click(dlg, IDC_MORE_FIELDS);
        QVERIFY(shown);
    });
    for (std::size_t i = 0; i < s.photos.size(); ++i) {
        QCOMPARE(ExiftoolTag(s.photos[i], "XMP-xmpRights:WebStatement"),
                 QStringList({QStringLiteral("https://photos.example/frame%1").arg(i + 1)}));
        QCOMPARE(ExiftoolTag(s.photos[i], "XMP-iptcExt:PersonInImage"),
                 QStringList({"Ingrid Haugen", "Per Olsen"}));
        // The caption of each photo is still its own: a field that is not checked in the pad is
        // left alone.
        QCOMPARE(Exiftool(s.photos[i]).value("IPTC:Caption-Abstract").toString(),
                 QStringLiteral("frame %1").arg(i + 1));
    }
}

// One labelled editor a row of kMoreFields, in its order: a box of one
// line, of several for a language alternative, the list editor for a
// list, the vocabulary's drop-down; read-only while a save does not write
// the row. Labels and editors stand in columns, the photo beside them;
// Tab goes down the rows.
void DeskTest::morePageFollowsTheTable()
{
    Folder f;
    CMainDlg dlg;
    bool checked = false;
    RunDialog(dlg, [&] {
        TypePath(dlg, f.a);
        Click(dlg, IDC_SHOW_ME);
        OnPage([&](QWidget* page) {
            QCOMPARE(page->windowTitle(), "More fields of a.jpg");
            // The x positions are collected as sets. Two columns of labels and two of editors
            // leave exactly two values in each, and a single editor out of line would add a third.
            QSet<int> labelX;
            QSet<int> editorX;
            for (const IptcField& row : kMoreFields) {
                const QString where = QString::fromUtf8(row.key);
                QWidget* editor = PageEditor(page, row.label);
                QVERIFY2(editor != nullptr, qPrintable(where));
                QLabel* label = nullptr;
                for (auto* l : page->findChildren<QLabel*>())
                    if (l->text() == row.label)
                        label = l;
                QVERIFY2(label != nullptr, qPrintable(where));
                QVERIFY2(label->geometry().right() < editor->x(), qPrintable(where));
                // The label has to begin within its editor's height, as the two need not start at
                // the same y.
                QVERIFY2(label->y() >= editor->y() && label->y() < editor->geometry().bottom(),
                         qPrintable(where));
                labelX << label->x();
                editorX << editor->x();
                // The order of the questions matters: a list is settled first, then a row with a
                // vocabulary, then the form of its XMP value. Whatever is left is a plain line.
                if (row.IsList()) {
                    QVERIFY2(qobject_cast<QListWidget*>(editor) != nullptr, qPrintable(where));
                } else if (const Vocabulary* v = VocabularyOf(row.values)) {
                    auto* combo = qobject_cast<QComboBox*>(editor);
                    QVERIFY2(combo != nullptr, qPrintable(where));
                    // One entry more than the vocabulary has terms, for "(none)" at index 0. The
                    // first term is therefore found at index 1.
                    QCOMPARE(combo->count(), qsizetype(v->terms.size() + 1));
                    QCOMPARE(combo->itemText(1),
                             QString::fromUtf8(v->terms[0].name.data(), v->terms[0].name.size()));
                } else if (row.xmp.form == XmpForm::LangAlt) {
                    auto* lines = qobject_cast<QPlainTextEdit*>(editor);
                    QVERIFY2(lines != nullptr && !lines->isReadOnly(), qPrintable(where));
                    QVERIFY2(lines->height() > 2 * lines->fontMetrics().lineSpacing(), qPrintable(where));
                } else {
                    auto* line = qobject_cast<QLineEdit*>(editor);
                    QVERIFY2(line != nullptr && !line->isReadOnly(), qPrintable(where));
                }
            }
            QCOMPARE(labelX.size(), 2);
            QCOMPARE(editorX.size(), 2);
            // The photo heads the second column, clear of every editor.
            QWidget* photo = nullptr;
            for (QWidget* c : page->findChildren<QWidget*>())
                if (c->property("norvane_id").toInt() == IDC_MORE_PREVIEW)
                    photo = c;
            QVERIFY(photo != nullptr && photo->isVisible());
            for (const IptcField& row : kMoreFields)
                QVERIFY2(!photo->geometry().intersects(PageEditor(page, row.label)->geometry()), row.key);
            // The first row's editor has the focus, Tab goes on to the next
            // row's; Escape closes the page.
            for (const IptcField& row : kMoreFields) {
                QCOMPARE(QApplication::focusWidget(), PageEditor(page, row.label));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(!page->isVisible());
            // Reached only if no check above has returned early. The test outside looks at it to
            // be sure that the page was opened and gone through.
            checked = true;
        });
        Key(Edit(dlg, IDC_CITY), Qt::Key_M, Qt::ControlModifier);
    });
    QVERIFY(checked);
}

// A digital source type the vocabulary does not know shows as it stands
// and stays when other fields are saved.
void DeskTest::unknownSourceTypeIsKept()
{
    TempDir dir;
    const std::string path = dir.File("made.jpg");
    QFile::copy(NORVANE_FIXTURES "/plain_jfif.jpg", QString::fromStdString(path));
    QFile(QString::fromStdString(path)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QString custom = "http://example.com/sourcetypes/scannedGlassPlate";
    QProcess make;
    make.start("exiftool", {"-q", "-overwrite_original", "-XMP-iptcExt:DigitalSourceType=" + custom,
                            "-IPTC:By-line=Ingrid Haugen", QString::fromStdString(path)});
    QVERIFY(make.waitForFinished(20000) && make.exitCode() == 0);
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, path);
        Click(dlg, IDC_SHOW_ME);
        OnPage([&](QWidget* page) {
            auto* combo = qobject_cast<QComboBox*>(PageEditor(page, "Digital Source Type"));
            QVERIFY(combo != nullptr);
            QCOMPARE(combo->currentText(), custom);
            // Two more than the known terms: "(none)" and the value from the file, which gets an
            // entry of its own so that the box can show it.
            QCOMPARE(combo->count(), qsizetype(kDigitalSourceTypes.size() + 2));
            // Another field is changed, so that the save really writes. The source type was not
            // touched and must come out with the same address.
            Type(PageEditor(page, "Event"), "Harvest fair");
        });
        Key(Edit(dlg, IDC_CITY), Qt::Key_M, Qt::ControlModifier);
        Click(dlg, IDC_SAVE);
        QCOMPARE(Status(dlg), "Saved made.jpg");
    });
    QCOMPARE(ExiftoolTag(path, "XMP-iptcExt:DigitalSourceType"), QStringList({custom}));
    QCOMPARE(ExiftoolTag(path, "XMP-iptcExt:Event"), QStringList({"Harvest fair"}));
}

// Ctrl+S on the page saves as "Save" does, its questions included; the page
// stays, active again after a question.
void DeskTest::pageSaves()
{
    Folder f;
    CMainDlg dlg;
    Asked asked;
    bool saved = false;
    RunDialog(dlg, [&] {
        TypePath(dlg, f.a);
        Click(dlg, IDC_SHOW_ME);
        OnPage([&](QWidget* page) {
            QWidget* event = PageEditor(page, "Event");
            QLabel* status = nullptr;
            for (auto* l : page->findChildren<QLabel*>())
                if (l->property("norvane_id").toInt() == IDC_MORE_STATUS)
                    status = l;
            QVERIFY(status != nullptr);
            Type(event, "Harvest fair");
            Key(event, Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(status->text(), "Saved a.jpg");
            // A second record saves the photo behind the window's back, so the next Ctrl+S meets a
            // changed file and has to ask as the main window would.
            CIptcData other = LoadRecord(f.a);
            other.m_strCaption = "changed elsewhere";
            QVERIFY(other.SaveToFile(CString(f.a)));
            Type(event, "Harvest fair 2024");
            // The page is modal itself, and Answer passes it over by its title, so the answer goes
            // to the question above it.
            Answer(&asked, "Overwrite");
            Key(event, Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(status->text(), "Saved a.jpg");
            // The page becomes active again some time after the question has closed, hence the
            // wait.
            QTRY_VERIFY_WITH_TIMEOUT(page->isActiveWindow(), kActiveWaitMs);
            QVERIFY(page->isVisible());
            saved = true;
        });
        Click(dlg, IDC_MORE_FIELDS);
        QVERIFY(saved);
    });
    // One question for two saves: the first found the file as it was loaded and asked nothing.
    QCOMPARE(asked.count, 1);
    QCOMPARE(ShowField(f.a, "event"), "Harvest fair 2024");
}

// A value on the page longer than its IIM dataset allows is saved whole
// and named in the status line, as the sixteen's are.
void DeskTest::pageValueWarns()
{
    Folder f;
    const QString place = QString(40, 'q');
    CMainDlg dlg;
    RunDialog(dlg, [&] {
        TypePath(dlg, f.a);
        Click(dlg, IDC_SHOW_ME);
        OnPage([&](QWidget* page) {
            // Sub-location is 8 bytes over its 32 and the country code 1 over its 3, so each gets
            // a warning in the status line. The alt text has no IIM dataset, and its 3000 letters
            // pass without one.
            Type(PageEditor(page, "Sub-location"), place);
            Type(PageEditor(page, "Country Code"), "NOR1");
            Type(PageEditor(page, "Alt Text"), QString(3000, 'a')); // XMP alone: no limit
        });
        Click(dlg, IDC_MORE_FIELDS);
        Click(dlg, IDC_SAVE);
        QCOMPARE(Status(dlg), "Saved a.jpg; warning: Sub-location (2:92) is 40 bytes long; IIM allows 32; "
                              "warning: Country Code (2:100) is 4 bytes long; IIM allows 3");
    });
    // The place is kept in two forms, the IIM dataset and the XMP property. Both must hold the 40
    // letters, so neither was cut to the limit that the warning names.
    QCOMPARE(ExiftoolTag(f.a, "IPTC:Sub-location"), QStringList({place}));
    QCOMPARE(ExiftoolTag(f.a, "XMP-iptcCore:Location"), QStringList({place}));
}

// Gives the program its main function with a QApplication, which the widgets need, and runs the
// slots of DeskTest. The class has Q_OBJECT in a .cpp file, so the code that moc generates for it
// has to be included below, after the class.
QTEST_MAIN(DeskTest)
#include "desk_test.moc"
