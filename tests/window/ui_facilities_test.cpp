// SPDX-License-Identifier: MIT
// The dialog layer's smaller facilities, each on its own widgets, on Qt's
// offscreen platform: questions, input boxes, the preview, keys, context
// menus and double-clicks, file drops on controls, folder listings, icons.
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>
#include <memory>

#include "commands.h"
#include "file_drops.h"
#include "folder.h"
#include "icon_file.h"
#include "input_box.h"
#include "photo_container.h"
#include "preview.h"
#include "question.h"
#include "resource.h"
#include "resources.h"
#include "temp_dir.h"
#include "ui_testing.h"
#include "wnd.h"

namespace {

// In this dialog layer a window handle is the widget's pointer in another type, so a cast is
// enough. ui_testing::WidgetOf goes the other way.
HWND HandleOf(QWidget* w)
{
    return reinterpret_cast<HWND>(w);
}

// A window whose commands are written down.
class CommandWindow : public CWnd {
public:
    // The window wraps a widget that the test owns. The destructor lets go of it again, so declare
    // the CommandWindow after its widget: it is then destroyed first.
    explicit CommandWindow(QWidget* w) { Attach(HandleOf(w)); }
    ~CommandWindow() override { Detach(); }
    std::vector<std::pair<UINT, QWidget*>> commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // As in a WM_COMMAND message, the low word of wParam is the command and lParam is the
        // handle of the control it came from. Both are kept, so a test can check the sender too.
        commands.emplace_back(LOWORD(wParam), ui_testing::WidgetOf(reinterpret_cast<HWND>(lParam)));
        // TRUE says that the command was handled, so it goes no further.
        return TRUE;
    }
};

// Runs act on the next modal dialog or popup that opens, once it is open.
void OnNextModal(std::function<void(QWidget*)> act)
{
    // Call this before the step that opens the window, as that step blocks until the window
    // closes. What act captures by reference must live until then.
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        // A popup is looked for first, since a context menu is a popup and not a modal dialog.
        QWidget* w = QApplication::activePopupWidget();
        if (w == nullptr)
            w = QApplication::activeModalWidget();
        if (w == nullptr) {
            // After about three seconds of ticks without a window the timer gives up, so act does
            // not run on one that a later test opens.
            if (++*tries > 300) {
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        // Stopped before act runs. act may itself run events, and a further tick would call it a
        // second time.
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start(10);
}

QPushButton* ButtonNamed(QWidget* w, const QString& text)
{
    // The ampersand that marks a shortcut letter is removed before comparing, so "Save" also finds
    // "&Save". The callers click the result at once, so the name must exist.
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->text().remove('&') == text)
            return b;
    return nullptr;
}

QString Jpeg(const TempDir& dir, const std::string& name, int w, int h)
{
    const QString path = QString::fromStdString(dir.File(name));
    // One flat colour is enough, as the preview test checks sizes and not what the picture shows.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    image.save(path, "JPEG", 80);
    return path;
}

// The preview hook is a plain function, so it can write only to something outside the test object.
// previewDecodesAtShownSize clears it before use.
std::vector<std::tuple<bool, int, int>> g_decoded;
void RecordDecode(bool picture, int w, int h)
{
    g_decoded.emplace_back(picture, w, h);
}

} // namespace

// The slots share only g_decoded; their widgets, windows and files are their own. Checks made
// inside a lambda for OnNextModal leave only that lambda when they fail, so results are also
// copied out and compared after the dialog has closed.
class UiFacilitiesTest : public QObject {
    Q_OBJECT

private slots:
    void questionAnswers_data();
    void questionAnswers();
    void inputBox_data();
    void inputBox();
    void longTextEditor_data();
    void longTextEditor();
    void previewDecodesAtShownSize();
    void previewSaysWhenItCannot_data();
    void previewSaysWhenItCannot();
    void keysGiveCommands();
    void contextMenus_data();
    void contextMenus();
    void doubleClick();
    void fileDropsOnControls_data();
    void fileDropsOnControls();
    void folderListing();
    void iconFile();
    void iconFileBroken();
};

void UiFacilitiesTest::questionAnswers_data()
{
    // Either a button's text or one of the words "escape" and "enter", which stand for the key.
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("Save") << "Save" << IDYES;
    QTest::newRow("Discard") << "Discard" << IDNO;
    QTest::newRow("Cancel") << "Cancel" << IDCANCEL;
    QTest::newRow("Escape") << "escape" << IDCANCEL;
    QTest::newRow("Enter takes the first") << "enter" << IDYES;
}

void UiFacilitiesTest::questionAnswers()
{
    QFETCH(QString, how);
    QFETCH(int, result);
    QWidget owner;
    // The question box is expected to take this title as its accessible name, so a screen reader
    // can say which program is asking.
    owner.setWindowTitle("Norvane App");
    owner.show();
    CommandWindow wnd(&owner);
    QString text, name, description;
    bool ownWindow = false;
    QStringList buttons;
    // Armed before AskQuestion, which returns only when the box is closed. The values are copied
    // out here, while the box still exists.
    OnNextModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box != nullptr);
        text = box->text();
        name = box->accessibleName();
        description = box->accessibleDescription();
        ownWindow = box->isWindow() && box != &owner;
        // Hidden buttons are left out, so only what a user can press is counted.
        for (auto* b : box->findChildren<QPushButton*>())
            if (b->isVisible())
                buttons << b->accessibleName();
        if (how == "escape")
            QTest::keyClick(box, Qt::Key_Escape);
        else if (how == "enter")
            QTest::keyClick(box, Qt::Key_Return);
        else
            ButtonNamed(box, how)->click();
    });
    const int answer = AskQuestion(&wnd, "Save changes to beach.jpg?",
                                   {{"Save", IDYES}, {"Discard", IDNO}, {"Cancel", IDCANCEL}}, IDCANCEL);
    QCOMPARE(answer, result);
    QCOMPARE(text, "Save changes to beach.jpg?");
    QVERIFY(ownWindow);
    QCOMPARE(name, "Norvane App");
    QCOMPARE(description, "Save changes to beach.jpg?");
    // The toolkit orders the buttons by the platform's habit, so they are sorted before comparing.
    buttons.sort();
    QCOMPARE(buttons, QStringList({"Cancel", "Discard", "Save"}));
}

void UiFacilitiesTest::inputBox_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QString>("typed"); // null: typed nothing
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("typed, Enter") << QByteArray() << "harbour"
                                  << "enter" << true << QByteArray("harbour");
    QTest::newRow("typed, OK") << QByteArray() << "boats"
                               << "OK" << true << QByteArray("boats");
    QTest::newRow("typed over, Enter") << QByteArray("fjord") << "Fjord"
                                       << "enter" << true << QByteArray("Fjord");
    // A cancelled box must leave the caller's value as it was: "other" is typed, and "fjord" is
    // expected back.
    QTest::newRow("Escape") << QByteArray("fjord") << "other"
                            << "escape" << false << QByteArray("fjord");
    QTest::newRow("Cancel") << QByteArray("fjord") << "other"
                            << "Cancel" << false << QByteArray("fjord");
    // Bytes that are no UTF-8 stay those bytes when left alone.
    QTest::newRow("untouched Latin-1")
        << QByteArray("S\xE6ter") << QString() << "enter" << true << QByteArray("S\xE6ter");
    QTest::newRow("UTF-8") << QByteArray() << QString::fromUtf8("Ålesund") << "enter" << true
                           << QString::fromUtf8("Ålesund").toUtf8();
}

void UiFacilitiesTest::inputBox()
{
    QFETCH(QByteArray, start);
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(bool, ok);
    QFETCH(QByteArray, value);
    QWidget owner;
    owner.show();
    CommandWindow wnd(&owner);
    QString editName, title;
    OnNextModal([&](QWidget* w) {
        title = w->accessibleName();
        auto* edit = w->findChild<QLineEdit*>();
        QVERIFY(edit != nullptr);
        editName = edit->accessibleName();
        // A null string means that the box is not touched at all, which is not the same as typing
        // an empty text. The untouched Latin-1 row depends on it.
        if (!typed.isNull()) {
            edit->selectAll();
            // Each character is sent as the text of a key event with no key code, so the Å of
            // "Ålesund" takes the same way as plain letters. The first one replaces the selected
            // start text.
            for (const QChar c : typed) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(edit, &press);
            }
        }
        if (how == "enter")
            QTest::keyClick(edit, Qt::Key_Return);
        else if (how == "escape")
            QTest::keyClick(edit, Qt::Key_Escape);
        else
            ButtonNamed(w, how)->click();
    });
    // InputBox reads its start text from v and writes the answer back to it, so one variable
    // serves both checks.
    CString v(start.toStdString());
    QCOMPARE(InputBox(&wnd, "Add keyword", "Keyword:", v), BOOL(ok));
    // Compared as bytes, not as text. For the Latin-1 row the byte E6 must come back as it was,
    // not as the two bytes of UTF-8.
    QCOMPARE(QByteArray::fromStdString(v.Str()), value);
    QCOMPARE(title, "Add keyword");
    QCOMPARE(editName, "Keyword:");
}

void UiFacilitiesTest::longTextEditor_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QString>("typed"); // appended at the end; null: nothing
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QByteArray>("value");
    // "First light" is 11 bytes; the line break and "over the fjord" add 15, which makes the 26
    // shown. The limit is written with a comma for thousands.
    QTest::newRow("lines added") << QByteArray("First light") << "\nover the fjord" << true << 2000
                                 << "26 of 2,000 bytes" << QByteArray("First light\nover the fjord");
    // The length line follows the typing, 11 and 9 bytes giving 20, though Escape then throws the
    // new text away and the value stays at 11.
    QTest::newRow("cancelled") << QByteArray("First light") << " and more" << false << 2000
                               << "20 of 2,000 bytes" << QByteArray("First light");
    // The limit only warns: 250 and 7 bytes make 257, one over, and the value comes back whole.
    QTest::newRow("over the limit") << QByteArray(250, 'a') << "bcdefgh" << true << 256
                                    << "257 of 256 bytes (1 over the limit; saved whole all the same)"
                                    << QByteArray(250, 'a') + "bcdefgh";
    // Counted as saved: two bytes for an ø typed, one for a Latin-1 byte left alone.
    QTest::newRow("untouched Latin-1")
        << QByteArray("M\xF8re") << QString() << true << 256 << "4 of 256 bytes" << QByteArray("M\xF8re");
    QTest::newRow("typed UTF-8") << QByteArray() << QString::fromUtf8("Møre") << true << 256
                                 << "5 of 256 bytes" << QByteArray("M\xC3\xB8re");
}

void UiFacilitiesTest::longTextEditor()
{
    QFETCH(QByteArray, start);
    QFETCH(QString, typed);
    QFETCH(bool, accept);
    QFETCH(int, limit);
    QFETCH(QString, length);
    QFETCH(QByteArray, value);
    QWidget owner;
    owner.show();
    CommandWindow wnd(&owner);
    QString shownText, lengthText;
    bool resizable = false;
    int cursorAt = -1;
    OnNextModal([&](QWidget* w) {
        auto* edit = w->findChild<QPlainTextEdit*>();
        QVERIFY(edit != nullptr);
        shownText = edit->toPlainText();
        // Read before the cursor is moved below, or it would always be at the end.
        cursorAt = edit->textCursor().position();
        // A dialog of fixed size has equal minimum and maximum sizes, so a difference means that
        // the user can resize it.
        resizable = w->minimumSize() != w->maximumSize();
        edit->moveCursor(QTextCursor::End);
        if (!typed.isNull())
            edit->insertPlainText(typed);
        // The label is found by its accessible name, as the dialog has others. It is read after
        // the typing, so it must have been updated at once.
        for (auto* label : w->findChildren<QLabel*>())
            if (label->accessibleName() == "Length")
                lengthText = label->text();
        if (accept)
            ButtonNamed(w, "OK")->click();
        else
            QTest::keyClick(edit, Qt::Key_Escape);
    });
    CString v(start.toStdString());
    // The result follows the way the editor was closed and not the length: the row over its limit
    // still expects TRUE.
    QCOMPARE(EditLongText(&wnd, "Caption", v, static_cast<std::size_t>(limit)), BOOL(accept));
    QCOMPARE(QByteArray::fromStdString(v.Str()), value);
    // Only whether both are empty is compared, because the shown text is decoded and start may
    // hold bytes that are no UTF-8.
    QCOMPARE(shownText.isEmpty(), start.isEmpty());
    QCOMPARE(cursorAt, 0); // the text shows from its start
    QVERIFY(resizable);
    QCOMPARE(lengthText, length);
}

void UiFacilitiesTest::previewDecodesAtShownSize()
{
    TempDir dir;
    // Both photos are larger than the control. One is limited by its width and the other by its
    // height, so both ways of fitting are tried.
    const QString big = Jpeg(dir, "big.jpg", 4000, 3000);
    const QString tall = Jpeg(dir, "tall.jpg", 600, 1800);
    QWidget* w = ui_testing::WidgetOf(CreatePreviewControl(nullptr));
    // The control has no parent to delete it, so the test owns it. The CPreview declared later
    // only borrows it.
    std::unique_ptr<QWidget> owner(w);
    w->resize(244, 204); // 240 x 200 inside its frame
    w->show();
    // Decoding waits for a paint, and a window that is not exposed is not painted.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    CPreview preview;
    preview.Attach(HandleOf(w));
    g_decoded.clear();
    ui_testing::SetPreviewHook(&RecordDecode);
    preview.ShowFile(CString(big.toStdString()));
    QCOMPARE(preview.GetState(), CPreview::State::Pending); // decoded when it paints
    // QTRY_COMPARE runs the event loop while it waits; a plain QCOMPARE would find the state still
    // Pending, as no paint could have happened.
    QTRY_COMPARE(preview.GetState(), CPreview::State::Picture);
    preview.ShowFile(CString(tall.toStdString()));
    QTRY_COMPARE(preview.GetState(), CPreview::State::Picture);
    preview.ShowNothing();
    QCOMPARE(preview.GetState(), CPreview::State::Empty);
    ui_testing::SetPreviewHook(nullptr);
    // The decoder gave the shown size, not the photo's, aspect kept.
    QCOMPARE(g_decoded.size(), std::size_t(2));
    // 4000 x 3000 in 240 x 200: the width allows a factor of 0.06 and the height about 0.067. The
    // smaller one is used and gives 240 x 180.
    QCOMPARE(g_decoded[0], std::make_tuple(true, 240, 180));
    // 600 x 1800 is held by its height: 200 / 1800 is about 0.111, which makes the width 66.67,
    // cut down to 66.
    QCOMPARE(g_decoded[1], std::make_tuple(true, 66, 200));
    QCOMPARE(w->accessibleName(), "Preview");
    preview.Detach();
}

void UiFacilitiesTest::previewSaysWhenItCannot_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
    QTest::newRow("no such file") << QByteArray();
    QTest::newRow("text") << QByteArray("just some notes\n");
    // The length is given because the bytes include NULs. They begin as a JPEG does and stop
    // inside the first segment, so the format is recognised but there is no picture to decode.
    QTest::newRow("JPEG start only") << QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11);
}

void UiFacilitiesTest::previewSaysWhenItCannot()
{
    QFETCH(QByteArray, bytes);
    TempDir dir;
    const std::string path = dir.File("broken.jpg");
    // An empty row writes nothing, so the path names no file. For the others the inner block
    // closes the file, and its bytes are on disk before the preview reads them.
    if (!bytes.isEmpty()) {
        QFile f(QString::fromStdString(path));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QWidget* w = ui_testing::WidgetOf(CreatePreviewControl(nullptr));
    std::unique_ptr<QWidget> owner(w);
    w->resize(200, 150);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    CPreview preview;
    preview.Attach(HandleOf(w));
    preview.ShowFile(CString(path));
    QTRY_COMPARE(preview.GetState(), CPreview::State::NoPreview);
    // The message is painted and not held by a label, so a screen reader needs it in the
    // description as well.
    QCOMPARE(w->accessibleDescription(), "No preview");
    // What it paints says so, in the middle: not the blank of an empty one.
    const QImage shot = w->grab().toImage();
    // The same control at the same size with nothing to show. The two pictures can then differ
    // only by what was painted for the failure.
    preview.ShowNothing();
    const QImage blank = w->grab().toImage();
    QVERIFY(shot != blank);
    preview.Detach();
}

void UiFacilitiesTest::keysGiveCommands()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* list = new QListWidget(&window);
    list->addItems({"dusk", "fjord"});
    auto* edit = new QLineEdit(&window);
    layout->addWidget(list);
    layout->addWidget(edit);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    CommandWindow wnd(&window);
    // F2 stands in the list's table and in the edit box's with different commands, 103 and 104.
    // The control with the focus decides which one is sent.
    const ACCEL listKeys[] = {{FVIRTKEY, VK_INSERT, 101}, {FVIRTKEY, VK_DELETE, 102}, {FVIRTKEY, VK_F2, 103}};
    const ACCEL editKeys[] = {{FVIRTKEY, VK_F2, 104}};
    const ACCEL windowKeys[] = {{FVIRTKEY | FCONTROL, VK_NEXT, 201},
                                {FVIRTKEY | FCONTROL, VK_PRIOR, 202},
                                {FVIRTKEY | FCONTROL | FSHIFT, 'V', 203}};
    // The first argument receives the commands, the second is the widget whose keys are watched.
    // Keys set on the window must also work while one of its controls has the focus.
    SetAccelerators(&wnd, HandleOf(list), listKeys);
    SetAccelerators(&wnd, HandleOf(edit), editKeys);
    SetAccelerators(&wnd, HandleOf(&window), windowKeys);

    struct Press {
        QWidget* focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        UINT command; // 0: none
    };
    const Press presses[] = {
        {list, Qt::Key_Insert, Qt::NoModifier, 101},
        {list, Qt::Key_Delete, Qt::NoModifier, 102},
        {list, Qt::Key_F2, Qt::NoModifier, 103},
        {edit, Qt::Key_F2, Qt::NoModifier, 104},
        {edit, Qt::Key_Insert, Qt::NoModifier, 0}, // the list's keys are the list's
        {edit, Qt::Key_PageDown, Qt::ControlModifier, 201},
        {list, Qt::Key_PageDown, Qt::ControlModifier, 201},
        {list, Qt::Key_PageUp, Qt::ControlModifier, 202},
        {edit, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, 203},
        {edit, Qt::Key_PageDown, Qt::NoModifier, 0},
    };
    for (const Press& p : presses) {
        // Emptied for each press, so a command left from the one before cannot pass for this one.
        wnd.commands.clear();
        p.focus->setFocus();
        // The focus may arrive a little after it is asked for, and a key sent before that would
        // test the wrong control.
        QTRY_VERIFY(p.focus->hasFocus());
        QTest::keyClick(p.focus, p.key, p.modifiers);
        if (p.command == 0) {
            QVERIFY(wnd.commands.empty());
        } else {
            QCOMPARE(wnd.commands.size(), std::size_t(1));
            QCOMPARE(wnd.commands[0].first, p.command);
            // Commands from 200 up belong to the window's table and name the window as sender,
            // whichever control had the focus. Those of a control's own table name that control.
            QCOMPARE(wnd.commands[0].second, p.command >= 200 ? &window : p.focus);
        }
    }
}

void UiFacilitiesTest::contextMenus_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("onEntry");
    QTest::addColumn<QString>("choose");
    QTest::addColumn<QStringList>("enabled"); // the menu's enabled entries, ours last
    QTest::addColumn<int>("command");
    QTest::newRow("list, on an entry")
        << "list" << true << "Remove" << QStringList({"Add…", "Edit…", "Remove"}) << 302;
    // The click is on empty space, so only "Add…" is enabled: "Edit…" and "Remove" need an entry
    // to work on.
    QTest::newRow("list, below the entries") << "list" << false << "Add…" << QStringList({"Add…"}) << 301;
    // The null string matches no entry, so the menu is closed without a choice, and command 0
    // means that none may arrive.
    QTest::newRow("list, dismissed") << "list" << true << QString()
                                     << QStringList({"Add…", "Edit…", "Remove"}) << 0;
    QTest::newRow("edit box") << "edit" << false << "Edit in a larger box…"
                              << QStringList({"Select All", "Edit in a larger box…"}) << 401;
}

void UiFacilitiesTest::contextMenus()
{
    QFETCH(QString, control);
    QFETCH(bool, onEntry);
    QFETCH(QString, choose);
    QFETCH(QStringList, enabled);
    QFETCH(int, command);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* list = new QListWidget(&window);
    list->addItems({"dusk", "fjord"});
    // Two entries fill only the top of a list 200 pixels high, which leaves the point (5, 150)
    // below them.
    list->setMinimumHeight(200);
    auto* edit = new QLineEdit("Fjord at dusk", &window);
    layout->addWidget(list);
    layout->addWidget(edit);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    CommandWindow wnd(&window);
    // The last member says whether the command needs an entry under the pointer. It is true for
    // "Edit…" and "Remove", which the row below the entries expects to be disabled.
    const MenuCommand listMenu[] = {{"Add…", 301, false}, {"Edit…", 303, true}, {"Remove", 302, true}};
    const MenuCommand editMenu[] = {{"Edit in a larger box…", 401, false}};
    SetContextMenu(&wnd, HandleOf(list), listMenu);
    SetContextMenu(&wnd, HandleOf(edit), editMenu);

    QStringList shown;
    OnNextModal([&](QWidget* w) {
        auto* menu = qobject_cast<QMenu*>(w);
        QVERIFY(menu != nullptr);
        QAction* pick = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || !a->isEnabled())
                continue;
            // The shortcut letter's ampersand and a key name after a tab are not part of the text
            // compared: "Select &All" with a tab and a key becomes "Select All".
            shown << a->text().remove('&').section('\t', 0, 0);
            if (a->text() == choose)
                pick = a;
        }
        // Triggering an action from code does not close the menu as a click would. It is closed
        // afterwards in either case, or the call that opened it would never return.
        if (pick != nullptr)
            pick->trigger();
        menu->close();
    });
    // A list gets mouse events through its viewport, and the item positions are measured there
    // too. A line edit gets them itself.
    QWidget* target = control == "list" ? list->viewport() : static_cast<QWidget*>(edit);
    const QPoint at = control == "list"
                          ? (onEntry ? list->visualItemRect(list->item(1)).center() : QPoint(5, 150))
                          : QPoint(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    // The edit box's menu begins with the toolkit's own entries, and how many of them are enabled
    // can vary. The last two are the ones this test fixes.
    if (control == "edit")
        shown = shown.mid(shown.size() - 2); // the toolkit's own above ours
    QCOMPARE(shown, enabled);
    if (command == 0) {
        QVERIFY(wnd.commands.empty());
    } else {
        QCOMPARE(wnd.commands.size(), std::size_t(1));
        QCOMPARE(wnd.commands[0].first, UINT(command));
    }
    // Entry 1 was not selected before. The menu has to select it, so that "Remove" acts on the
    // entry the user pointed at.
    if (control == "list" && onEntry) // the entry clicked on is the one selected
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem*>({list->item(1)}));
}

void UiFacilitiesTest::doubleClick()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* list = new QListWidget(&window);
    list->addItems({"dusk", "fjord"});
    list->setMinimumHeight(200);
    auto* edit = new QLineEdit("Fjord at dusk", &window);
    layout->addWidget(list);
    layout->addWidget(edit);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    CommandWindow wnd(&window);
    SetDoubleClickCommand(&wnd, HandleOf(list), 303);
    SetDoubleClickCommand(&wnd, HandleOf(edit), 401);

    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                       list->visualItemRect(list->item(0)).center());
    // Of the three double-clicks this one must send nothing, which is why two commands are
    // expected and not three.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 180)); // below the entries
    QTest::mouseDClick(edit, Qt::LeftButton);
    QCOMPARE(wnd.commands.size(), std::size_t(2));
    QCOMPARE(wnd.commands[0].first, UINT(303));
    QCOMPARE(wnd.commands[0].second, list);
    // The double-click in the empty space must also leave the first entry selected.
    QCOMPARE(list->selectedItems(), QList<QListWidgetItem*>({list->item(0)}));
    QCOMPARE(wnd.commands[1].first, UINT(401));
}

namespace {

// A window that takes file drops and writes down what it was given.
class DropWindow : public QWidget {
public:
    QStringList dropped;

protected:
    // Takes a drag of any kind, text as well. What is kept from text going to the window must
    // therefore come from the edit box taking it first.
    void dragEnterEvent(QDragEnterEvent* e) override { e->acceptProposedAction(); }
    void dropEvent(QDropEvent* e) override
    {
        // Text has no URLs, so a text drop that did reach the window would add nothing to the
        // list.
        for (const QUrl& u : e->mimeData()->urls())
            dropped << u.toLocalFile();
        e->acceptProposedAction();
    }
};

} // namespace

void UiFacilitiesTest::fileDropsOnControls_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("file"); // a file, or text
    QTest::addColumn<bool>("windowTakes");
    QTest::newRow("file on an edit box") << "edit" << true << true;
    QTest::newRow("file on a list box") << "list" << true << true;
    QTest::newRow("file on a label") << "label" << true << true;
    QTest::newRow("text on an edit box") << "edit" << false << false;
}

void UiFacilitiesTest::fileDropsOnControls()
{
    QFETCH(QString, control);
    QFETCH(bool, file);
    QFETCH(bool, windowTakes);
    DropWindow window;
    window.setAcceptDrops(true);
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    auto* list = new QListWidget(&window);
    auto* label = new QLabel("File to parse:", &window);
    layout->addWidget(edit);
    layout->addWidget(list);
    layout->addWidget(label);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Called once the controls are in place, as they are what the drops have to be passed on from.
    ForwardFileDrops(HandleOf(&window));

    QWidget* target = control == "edit"   ? static_cast<QWidget*>(edit)
                      : control == "list" ? list->viewport()
                                          : label;
    QMimeData mime;
    // Only the path travels with the drop and nobody opens it, so no such file has to exist.
    if (file)
        mime.setUrls({QUrl::fromLocalFile("/photos/beach.jpg")});
    else
        mime.setText("typed text");
    // Delivered as the toolkit delivers a drag: to the widget under the pointer.
    QWidget* under = target->acceptDrops() ? target : &window;
    // A drop's position counts from the widget that gets the event, so the label's point is mapped
    // to the window when the window stands in for it.
    const QPoint at = under == target ? QPoint(3, 3) : target->mapTo(&window, QPoint(3, 3));
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under, &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under, &drop);
    QCOMPARE(window.dropped, windowTakes ? QStringList({"/photos/beach.jpg"}) : QStringList());
    // The edit box would insert a dropped file's path as text if it kept the drop. It must stay
    // empty then, and still take real text.
    QCOMPARE(edit->text(), control == "edit" && !file ? "typed text" : "");
}

void UiFacilitiesTest::folderListing()
{
    TempDir dir;
    for (const char* name : {"img10.jpg", "img2.JPG", "Img1.jpeg", "b.jpg", "A.jpg", "a.jpg", "notes.txt",
                             ".hidden.jpg", "photo.jpg.bak", "IMG3.JpEg", "zz.JPE"})
        QVERIFY(QFile(QString::fromStdString(dir.File(name))).open(QIODevice::WriteOnly));
    // A folder with a photo's name must be left out of the listing, so the name alone is not
    // enough.
    QVERIFY(QDir().mkdir(QString::fromStdString(dir.File("folder.jpg"))));

    const std::vector<CString> listing = ListPhotoFiles(CString(dir.Path()), TakesPhotoName);
    QStringList names;
    for (const CString& p : listing) {
        // Joining and splitting must agree: the folder part of a listed path is the folder that
        // was listed.
        QCOMPARE(QString::fromStdString(FolderOf(p).Str()), QString::fromStdString(dir.Path()));
        names << QString::fromStdString(NameOf(p).Str());
    }
    // Case is ignored and digits compare as numbers, so img2 comes before img10. The hidden file,
    // the .bak file, the text file and the folder are gone, and .JPE counts as a photo.
    QCOMPARE(names, QStringList({"A.jpg", "a.jpg", "b.jpg", "Img1.jpeg", "img2.JPG", "IMG3.JpEg", "img10.jpg",
                                 "zz.JPE"}));

    struct Where {
        const char* name;
        std::size_t index;
        bool found;
    };
    for (const Where& w :
         {Where{"A.jpg", 0, true}, Where{"img10.jpg", 6, true}, Where{".hidden.jpg", 0, false},
          Where{"img5.jpg", 6, false}, Where{"zebra.jpg", 7, false}}) {
        // Starts as the opposite of what is expected, so the check fails if FolderPosition never
        // sets it.
        bool found = !w.found;
        // For a name that is not listed the index is the place it would take: img5.jpg gives 6,
        // where img10.jpg now stands, and zebra.jpg gives 7, just before zz.JPE.
        QCOMPARE(FolderPosition(listing, CString(dir.File(w.name)), &found), w.index);
        QCOMPARE(found, w.found);
    }
    // A folder that does not exist gives an empty list, the same as one without photos.
    QVERIFY(ListPhotoFiles(CString(dir.File("missing")), TakesPhotoName).empty());

    struct Split {
        const char* path;
        const char* folder;
        const char* name;
    };
    for (const Split& s : {Split{"beach.jpg", ".", "beach.jpg"}, Split{"/beach.jpg", "/", "beach.jpg"},
                           Split{"a/b/beach.jpg", "a/b", "beach.jpg"}, Split{"photos/", "photos", ""}}) {
        // A bare name lies in ".", and a file at the root keeps "/" as its folder and not an empty
        // string. A path that ends in a slash has an empty name.
        QCOMPARE(FolderOf(s.path), CString(s.folder));
        QCOMPARE(NameOf(s.path), CString(s.name));
    }
}

void UiFacilitiesTest::iconFile()
{
    // The program's icon, decoded here and by the toolkit's reader: the same pixels.
    const IconGroupResource* res = FindIconResource(IDI_MAIN);
    QVERIFY(res != nullptr);
    const std::vector<IconImage> ours = DecodeIconFile({res->data, res->size});
    QByteArray data(reinterpret_cast<const char*>(res->data), static_cast<qsizetype>(res->size));
    // The buffer reads from data without a copy, so data must outlive both the buffer and the
    // reader.
    QBuffer buffer(&data);
    // The format is named, so the reader does not have to guess it from the content.
    QImageReader reader(&buffer, "ico");
    QCOMPARE(static_cast<int>(ours.size()), reader.imageCount());
    QVERIFY(ours.size() == 2);
    for (int i = 0; i < reader.imageCount(); ++i) {
        reader.jumpToImage(i);
        // Brought to ARGB32, a pixel is one 32-bit word with alpha on top, the same layout as
        // IconImage::argb, so whole words can be compared.
        const QImage theirs = reader.read().convertToFormat(QImage::Format_ARGB32);
        const IconImage& mine = ours[static_cast<std::size_t>(i)];
        QCOMPARE(QSize(mine.width, mine.height), theirs.size());
        for (int y = 0; y < theirs.height(); ++y)
            for (int x = 0; x < theirs.width(); ++x) {
                const QRgb t = theirs.pixel(x, y);
                // The pixels run row by row from the top left, so in an image 16 wide the pixel x
                // = 3, y = 2 is number 35.
                const std::uint32_t m = mine.argb[static_cast<std::size_t>(y * mine.width + x)];
                // Fully transparent pixels may differ in colour only.
                if (qAlpha(t) == 0 && (m >> 24) == 0)
                    continue;
                QCOMPARE(m, std::uint32_t(t));
            }
    }
}

void UiFacilitiesTest::iconFileBroken()
{
    const IconGroupResource* res = FindIconResource(IDI_MAIN);
    const std::span<const unsigned char> whole{res->data, res->size};
    // How many bytes of the file are kept, and how many images must still be decoded from them.
    struct Cut {
        std::size_t size;
        std::size_t images;
    };
    // The second image's data end the file; the first image's come before.
    for (const Cut& c : {Cut{0, 0}, Cut{5, 0}, Cut{6, 0}, Cut{22, 0}, Cut{38, 0}, Cut{100, 0},
                         Cut{res->size - 1, 1}, Cut{res->size, 2}}) {
        // An icon file has a 6-byte header and 16 bytes for each image. 22 bytes hold one entry
        // and 38 hold both, still without pixels, so the answer is 0. One byte short of the end
        // costs only the second image.
        QCOMPARE(DecodeIconFile(whole.first(c.size)).size(), c.images);
    }
    // A directory entry that points past the end.
    std::vector<unsigned char> bad(whole.begin(), whole.end());
    // The first entry begins at byte 6 and keeps the offset of its data in bytes 18 to 21, lowest
    // byte first. These four make it 0x7FFFFFFF, far past the end. The second entry is untouched
    // and must still be decoded.
    bad[18] = 0xFF;
    bad[19] = 0xFF;
    bad[20] = 0xFF;
    bad[21] = 0x7F;
    QCOMPARE(DecodeIconFile(bad).size(), std::size_t(1));
    // Not an icon file.
    const unsigned char png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The PNG signature is longer than an icon header, so it is its content and not its length
    // that must make the decoder return nothing.
    QVERIFY(DecodeIconFile(png).empty());
}

// Makes the QApplication that the widgets need, then runs the slots. The moc output follows
// because the test class is defined in this .cpp file.
QTEST_MAIN(UiFacilitiesTest)
#include "ui_facilities_test.moc"
