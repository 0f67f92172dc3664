// SPDX-License-Identifier: MIT
// The window built from the template: the widgets carry the template's
// ids, kinds and texts, sit where its dialog units put them, take the
// focus in its order and tell assistive technology what they hold. And
// the minimised dialog's icon position.
#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "dialog_runner.h"
#include "main_app.h"
#include "main_dlg.h"
#include "resources.h"
#include "ui_testing.h"

namespace {

// Ids cannot tell the rows apart, since the labels and group boxes share -1, so the tests match a
// row to its template item and to its widget by index. The four numbers are dialog units, not
// pixels; widgetsFollowTheTemplate converts them.
struct Row {
    const char* kind;
    int id;
    const char* text;
    int x, y, cx, cy;
};

// The main dialog's controls as the template places them, in template
// order: a change to the template must change this table too.
const Row kRows[] = {
    {"default push button", 1001, "Show Me!", 99, 7, 50, 16},
    {"push button", 2, "Exit", 213, 7, 50, 16},
    {"edit box", 1000, "", 7, 27, 257, 16},
    {"label", -1, "File to parse:", 7, 14, 41, 8},
    {"group box", -1, "File Information", 7, 48, 257, 254},
    {"label", -1, "Byline", 21, 73, 20, 8},
    {"edit box", 1002, "", 72, 71, 54, 12},
    {"label", -1, "BylineTitle", 21, 89, 33, 8},
    {"edit box", 1003, "", 72, 86, 54, 12},
    {"label", -1, "Credits", 21, 104, 22, 8},
    {"edit box", 1004, "", 72, 101, 54, 12},
    {"label", -1, "Source", 21, 119, 24, 8},
    {"edit box", 1005, "", 72, 116, 54, 12},
    {"group box", -1, "Credits", 7, 60, 129, 78},
    {"label", -1, "Caption", 151, 73, 25, 8},
    {"long edit box", 1006, "", 203, 71, 54, 12},
    {"label", -1, "CaptionWriter", 151, 89, 44, 8},
    {"edit box", 1007, "", 203, 87, 54, 12},
    {"label", -1, "Headline", 151, 104, 29, 8},
    {"edit box", 1008, "", 203, 100, 54, 12},
    {"label", -1, "Special\nInstructions", 151, 117, 47, 16},
    {"long edit box", 1009, "", 203, 116, 54, 12},
    {"group box", -1, "Caption", 135, 60, 129, 78},
    {"label", -1, "ObjectName", 21, 150, 40, 8},
    {"edit box", 1010, "", 72, 148, 54, 12},
    {"label", -1, "DateCreated", 21, 166, 41, 8},
    {"edit box", 1011, "", 72, 163, 54, 12},
    {"label", -1, "City", 21, 181, 12, 8},
    {"edit box", 1012, "", 72, 178, 54, 12},
    {"label", -1, "State", 21, 196, 18, 8},
    {"edit box", 1013, "", 72, 193, 54, 12},
    {"group box", -1, "Origin", 7, 140, 129, 97},
    {"label", -1, "Country", 21, 210, 25, 8},
    {"edit box", 1014, "", 72, 208, 54, 12},
    {"label", -1, "Orig. TR", 21, 224, 28, 8},
    {"list box", 1016, "", 150, 185, 108, 46},
    {"label", -1, "Category", 149, 154, 29, 8},
    {"group box", -1, "Categories", 135, 140, 129, 97},
    {"edit box", 1017, "", 203, 150, 54, 12},
    {"label", -1, "Supplemental Categories", 149, 171, 79, 8},
    {"group box", -1, "Keywords", 7, 244, 129, 58},
    {"list box", 1018, "", 15, 256, 113, 40},
    {"push button", 1019, "Save", 156, 7, 50, 16},
    {"group box", -1, "Copyright", 135, 244, 129, 58},
    {"label", -1, "Copyright", 149, 264, 30, 8},
    {"edit box", 1020, "", 203, 261, 54, 12},
    {"edit box", 1015, "", 72, 222, 54, 12},
};

// Every control is WS_CHILD | WS_VISIBLE, plus the styles of its kind.
DWORD StyleOf(const char* kind)
{
    const std::string k = kind;
    const DWORD base = WS_CHILD | WS_VISIBLE;
    if (k == "label")
        return base | SS_LEFT | WS_GROUP;
    if (k == "group box")
        return base | BS_GROUPBOX;
    if (k == "push button")
        return base | BS_PUSHBUTTON | WS_TABSTOP;
    if (k == "default push button")
        return base | BS_DEFPUSHBUTTON | WS_TABSTOP;
    if (k == "edit box")
        return base | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    if (k == "long edit box") // several lines where the window is taller
        return base | ES_LEFT | ES_AUTOHSCROLL | ES_MULTILINE | WS_BORDER | WS_TABSTOP;
    // Several entries may be selected, to be removed at once.
    return base | LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT | LBS_EXTENDEDSEL | WS_VSCROLL | WS_BORDER |
           WS_TABSTOP;
}

QString KindOf(QWidget* w)
{
    if (auto* b = qobject_cast<QPushButton*>(w))
        return b->isDefault() ? "default push button" : "push button";
    if (qobject_cast<QGroupBox*>(w))
        return "group box";
    if (qobject_cast<QLineEdit*>(w))
        return "edit box";
    if (qobject_cast<QPlainTextEdit*>(w))
        return "long edit box";
    if (qobject_cast<QListWidget*>(w))
        return "list box";
    if (qobject_cast<QLabel*>(w))
        return "label";
    return "other";
}

QString TextOf(QWidget* w)
{
    if (auto* b = qobject_cast<QPushButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return e->toPlainText();
    return QString();
}

// Rounds to the nearest whole number where plain division would cut off: for 7 * 5 / 4 = 8.75 it
// computes (35 + 2) / 4 = 9. That holds for non-negative a and b and a positive c, as in the calls
// here.
int MulDiv(int a, int b, int c)
{
    return (a * b + c / 2) / c;
}

// The dialog's child widgets in creation order, which is template order.
QList<QWidget*> Children(QWidget* dialog)
{
    // The dialog's child list may also hold objects that are not template controls. Keeping the
    // widgets that carry the norvane_id property makes entry i of the result item i of the
    // template, which the index look-ups in the tests rely on.
    QList<QWidget*> out;
    for (QObject* o : dialog->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->property("norvane_id").isValid())
            out << w;
    return out;
}

// Runs the body with the dialog's window; a dialog left open is cancelled.
void WithDialog(CMainDlg& dlg, const std::function<void(QWidget*)>& body)
{
    // A failing QVERIFY or QCOMPARE inside the body returns from the body, not from the test
    // method, so statements after WithDialog still run.
    fixture::RunDialog(dlg, body, IDCANCEL);
}

// A global because the drawing hook is a plain function pointer and cannot carry a capture. It
// outlives a test row, so its user must clear it first.
std::vector<std::pair<int, int>> g_icons;
void RecordIcon(int x, int y)
{
    g_icons.emplace_back(x, y);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for its namesake. templateHoldsTheDesign and iconGroupHoldsBothSizes look at the resources
// alone; the others go through a dialog object.
class DialogTemplateTest : public QObject {
    Q_OBJECT

private slots:
    void templateHoldsTheDesign();
    void widgetsFollowTheTemplate();
    void focusMovesInTemplateOrder();
    void theWindowFrame();
    void accessibleNames_data();
    void accessibleNames();
    void minimisedIconPosition_data();
    void minimisedIconPosition();
    void twoLineLabelReadsAsOne();
    void iconGroupHoldsBothSizes();
    void missingTemplateCreatesNoWindow();
};

void DialogTemplateTest::templateHoldsTheDesign()
{
    const DialogTemplate* t = FindDialogResource(IDD_MAIN);
    QVERIFY(t != nullptr);
    // And the status line, the preview, the pad's and the more fields'
    // buttons and the strip.
    QCOMPARE(t->items.size(), std::size(kRows) + 5);
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const DialogItemTemplate& item = t->items[i];
        const Row& row = kRows[i];
        QCOMPARE(item.id, row.id);
        QCOMPARE(QString::fromUtf8(item.text), QString::fromUtf8(row.text));
        QCOMPARE(QList<int>({item.x, item.y, item.cx, item.cy}), QList<int>({row.x, row.y, row.cx, row.cy}));
        QCOMPARE(item.style, StyleOf(row.kind));
    }
    // The status line lies below the last row of groups, across the dialog.
    const DialogItemTemplate& status = t->items[std::size(kRows)];
    QCOMPARE(status.id, IDC_STATUS);
    QVERIFY(status.y >= 48 + 254);
    QVERIFY(status.y + status.cy <= t->cy);
    // The preview stands right of every control, inside the dialog, which
    // grew to the right for it.
    const DialogItemTemplate& preview = t->items[std::size(kRows) + 1];
    QCOMPARE(preview.id, IDC_PREVIEW);
    QCOMPARE(preview.style & SS_TYPEMASK, SS_BITMAP);
    for (const Row& row : kRows)
        QVERIFY(row.x + row.cx < preview.x);
    QVERIFY(preview.x + preview.cx <= t->cx);
    QVERIFY(preview.y + preview.cy <= status.y);
    QCOMPARE(t->cx, short(271 + 200 + 7));
    QCOMPARE(QString(t->caption), "Norvane App");
    // Below the preview, the pad's button and the more fields' beside it;
    // below everything, the strip.
    const DialogItemTemplate& pad = t->items[std::size(kRows) + 2];
    const DialogItemTemplate& more = t->items[std::size(kRows) + 3];
    const DialogItemTemplate& strip = t->items[std::size(kRows) + 4];
    QCOMPARE(pad.id, IDC_PAD);
    QVERIFY(pad.x >= preview.x && pad.y >= preview.y + preview.cy && pad.y + pad.cy <= strip.y);
    QCOMPARE(more.id, IDC_MORE_FIELDS);
    QCOMPARE(QString::fromUtf8(more.text), "More fields…");
    QVERIFY(more.x >= pad.x + pad.cx && more.x + more.cx <= preview.x + preview.cx && more.y == pad.y);
    QCOMPARE(strip.id, IDC_FILMSTRIP);
    QVERIFY(strip.style & LBS_FILMSTRIP);
    QVERIFY(strip.y >= status.y + status.cy && strip.y + strip.cy <= t->cy);
    QCOMPARE(t->style,
             DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
    QCOMPARE(t->exStyle, WS_EX_APPWINDOW);
    QCOMPARE(QString(t->faceName), "MS Sans Serif");
    QCOMPARE(t->pointSize, WORD(8));
    QVERIFY(FindDialogResource(IDD_MAIN + 1) == nullptr);
}

void DialogTemplateTest::widgetsFollowTheTemplate()
{
    CMainDlg dlg;
    WithDialog(dlg, [&](QWidget* w) {
        const QFont font = w->font();
        QCOMPARE(font.pointSize(), 8);
        const QFontMetrics fm(font);
        const int baseX =
            (fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
        const int baseY = fm.height();
        const QList<QWidget*> children = Children(w);
        QCOMPARE(children.size(), qsizetype(std::size(kRows) + 5));
        for (std::size_t i = 0; i < std::size(kRows); ++i) {
            const Row& row = kRows[i];
            QWidget* c = children[qsizetype(i)];
            const QString where = QStringLiteral("control %1 (%2)").arg(i + 1).arg(row.text);
            QVERIFY2(KindOf(c) == row.kind, qPrintable(where));
            QVERIFY2(c->property("norvane_id").toInt() == row.id, qPrintable(where));
            QVERIFY2(TextOf(c) == QString::fromUtf8(row.text), qPrintable(where));
            const QRect expected(MulDiv(row.x, baseX, 4), MulDiv(row.y, baseY, 8), MulDiv(row.cx, baseX, 4),
                                 MulDiv(row.cy, baseY, 8));
            QVERIFY2(c->pos() == expected.topLeft() && c->height() == expected.height(), qPrintable(where));
            // A label may grow to the right so that its text is not cut,
            // never shrink; everything else has the template's width.
            if (KindOf(c) == "label") {
                QVERIFY2(c->width() >= expected.width(), qPrintable(where));
                if (!TextOf(c).contains('\n'))
                    QVERIFY2(c->width() >= fm.horizontalAdvance(TextOf(c)), qPrintable(where));
            } else {
                QVERIFY2(c->width() == expected.width(), qPrintable(where));
            }
        }
        // The client area is the template's size.
        const DialogTemplate* t = FindDialogResource(IDD_MAIN);
        QCOMPARE(w->size(), QSize(MulDiv(t->cx, baseX, 4), MulDiv(t->cy, baseY, 8)));
    });
}

void DialogTemplateTest::focusMovesInTemplateOrder()
{
    CMainDlg dlg;
    WithDialog(dlg, [&](QWidget* w) {
        // Caption, Headline and Keywords come first after the path box, as
        // a caption is written; the buttons and the strip last.
        const QList<int> expected = {1001, 2,    1000, 1006, 1008, 1018, 1002, 1003, 1004,
                                     1005, 1007, 1009, 1010, 1011, 1012, 1013, 1014, 1015,
                                     1017, 1016, 1020, 1019, 1023, 1025, 1024, 1001};
        // OnInitDialog returned TRUE: the first tab stop has the focus.
        QTRY_COMPARE(QApplication::focusWidget(), Children(w).at(0));
        QList<int> order;
        for (int i = 0; i < expected.size(); ++i) {
            order << QApplication::focusWidget()->property("norvane_id").toInt();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order, expected);
    });
}

void DialogTemplateTest::theWindowFrame()
{
    CMainDlg dlg;
    WithDialog(dlg, [&](QWidget* w) {
        QCOMPARE(w->windowTitle(), "Norvane App");
        // It opens at the template's size and grows, never shrinks below it.
        // Caption and Special Instructions take a quarter each of the height
        // it grows by, what is below them moving down; the strip takes the
        // rest and the width.
        const QSize opened = w->size();
        QCOMPARE(w->minimumSize(), opened);
        QVERIFY(w->maximumSize().width() > opened.width());
        QWidget* strip = Children(w).back();
        QCOMPARE(strip->property("norvane_id").toInt(), IDC_FILMSTRIP);
        const QRect stripAt = strip->geometry();
        QList<QRect> opening;
        for (QWidget* c : Children(w))
            opening << c->geometry();
        QWidget* caption = Children(w).at(15);
        QWidget* instructions = Children(w).at(21);
        QWidget* writer = Children(w).at(17); // below Caption
        QWidget* byline = Children(w).at(6);  // beside it
        w->resize(opened + QSize(200, 120));
        QTRY_COMPARE(strip->size(), stripAt.size() + QSize(200, 60));
        QCOMPARE(strip->pos(), stripAt.topLeft() + QPoint(0, 60));
        QCOMPARE(caption->geometry(), opening[15].adjusted(0, 0, 0, 30));
        QCOMPARE(instructions->geometry(), opening[21].adjusted(0, 30, 0, 60));
        QCOMPARE(writer->geometry(), opening[17].translated(0, 30));
        QCOMPARE(byline->geometry(), opening[6]);
        w->resize(opened);
        QTRY_COMPARE(strip->geometry(), stripAt);
        for (int i = 0; i < opening.size(); ++i)
            QCOMPARE(Children(w).at(i)->geometry(), opening[i]);
        const Qt::WindowFlags flags = w->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowMaximizeButtonHint)); // it can be made larger
        QVERIFY(qobject_cast<QPushButton*>(Children(w).at(0))->isDefault());
        // Both icon sizes reach the window.
        const QList<QSize> sizes = w->windowIcon().availableSizes();
        QVERIFY(sizes.contains(QSize(32, 32)));
        QVERIFY(sizes.contains(QSize(16, 16)));
        QCOMPARE(HICON(dlg.SendMessage(WM_QUERYDRAGICON)), dlg.m_hIcon);
    });
}

// An edit box has no text that says what it is for, so its name has to come from a label. kRows
// has no label that reads "Keywords", just a group box, so that list takes the group's title.
// Buttons go by their own text, and a line break in a label turns into a space.
void DialogTemplateTest::accessibleNames_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    const std::pair<int, const char*> rows[] = {
        {IDC_FILE_PATH, "File to parse:"},
        {IDC_BYLINE, "Byline"},
        {IDC_BYLINE_TITLE, "BylineTitle"},
        {IDC_CREDITS, "Credits"},
        {IDC_SOURCE, "Source"},
        {IDC_CAPTION, "Caption"},
        {IDC_CAPTION_WRITER, "CaptionWriter"},
        {IDC_HEADLINE, "Headline"},
        {IDC_SPECIAL_INSTRUCTIONS, "Special Instructions"},
        {IDC_OBJECT_NAME, "ObjectName"},
        {IDC_DATE_CREATED, "DateCreated"},
        {IDC_CITY, "City"},
        {IDC_STATE, "State"},
        {IDC_COUNTRY, "Country"},
        {IDC_ORIG_TR, "Orig. TR"}, // not "Copyright", the label in front of it in the template
        {IDC_CATEGORY, "Category"},
        {IDC_SUPPLEMENTAL_CATEGORIES, "Supplemental Categories"}, // not "Orig. TR"
        {IDC_KEYWORDS, "Keywords"},
        {IDC_COPYRIGHT, "Copyright"},
        {IDC_SHOW_ME, "Show Me!"},
        {IDC_SAVE, "Save"},
        {IDCANCEL, "Exit"},
    };
    for (const auto& [id, name] : rows)
        QTest::newRow(name) << id << name;
}

void DialogTemplateTest::accessibleNames()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    CMainDlg dlg;
    WithDialog(dlg, [&](QWidget*) {
        QWidget* c = ui_testing::WidgetOf(dlg.GetDlgItem(id)->GetSafeHwnd());
        // Qt owns the interface and keeps it in its cache, so the test must not delete it.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c);
        QVERIFY(iface != nullptr);
        QCOMPARE(iface->text(QAccessible::Name), name);
    });
}

// The expected numbers follow (d + 1) / 2, where d is the client size less 32. For 37 that is 6 /
// 2 = 3, for 40 it is 9 / 2 = 4, and for 192 it is 161 / 2 = 80.
void DialogTemplateTest::minimisedIconPosition_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    // The icon is 32 x 32; an odd difference gives the extra pixel to the
    // left and top margins, and a client smaller than the icon rounds
    // toward zero.
    QTest::newRow("difference 5") << 37 << 37 << 3 << 3;
    QTest::newRow("difference 0") << 32 << 32 << 0 << 0;
    QTest::newRow("difference 1 and 8") << 33 << 40 << 1 << 4;
    QTest::newRow("difference 160 and 3") << 192 << 35 << 80 << 2;
    // -2 gives -1 / 2, which C++ cuts to 0; -3 gives -2 / 2 = -1.
    QTest::newRow("difference -2") << 30 << 30 << 0 << 0;
    QTest::newRow("difference -3") << 29 << 29 << -1 << -1;
}

void DialogTemplateTest::minimisedIconPosition()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, x);
    QFETCH(int, y);
    CMainDlg dlg;
    WithDialog(dlg, [&](QWidget* w) {
        g_icons.clear();
        ui_testing::SetDrawIconHook(&RecordIcon);
        // Not minimised: the default painting, no icon.
        dlg.SendMessage(WM_PAINT);
        QVERIFY(g_icons.empty());
        // The dialog's minimum and maximum sizes are equal, so a plain resize() would be held to
        // the old size. setFixedSize moves both limits.
        w->setFixedSize(width, height);
        w->setWindowState(Qt::WindowMinimized);
        dlg.SendMessage(WM_PAINT);
        // Taken out before the two checks below, as a failing QCOMPARE returns at once and would
        // leave the hook in place for the tests that follow.
        ui_testing::SetDrawIconHook(nullptr);
        QCOMPARE(g_icons.size(), std::size_t(1));
        QCOMPARE(g_icons[0], std::make_pair(x, y));
    });
}

void DialogTemplateTest::twoLineLabelReadsAsOne()
{
    CMainDlg dlg;
    WithDialog(dlg, [&](QWidget* w) {
        // The label's id is -1, so it is found by its place in kRows. The text check on the next
        // line catches a template whose rows have moved.
        QWidget* label = Children(w).at(20); // "Special\nInstructions"
        QCOMPARE(TextOf(label), "Special\nInstructions");
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
        QVERIFY(iface != nullptr);
        QCOMPARE(iface->text(QAccessible::Name), "Special Instructions");
    });
}

void DialogTemplateTest::iconGroupHoldsBothSizes()
{
    const IconGroupResource* icon = FindIconResource(IDI_MAIN);
    // A 6 byte header and two 16 byte entries make 38 bytes. Asking for more than that leaves room
    // for image data and keeps the reads below within the resource.
    QVERIFY(icon != nullptr && icon->size > 6 + 2 * 16);
    const unsigned char* d = icon->data;
    // Reads a 16-bit value stored low byte first: the bytes 2, 0 give 2.
    const auto u16 = [&](std::size_t at) { return d[at] | (d[at + 1] << 8); };
    QCOMPARE(u16(0), 0);
    QCOMPARE(u16(2), 1); // an icon, not a cursor
    QCOMPARE(u16(4), 2);
    QList<int> sizes;
    // e takes the values 6 and 22, the starts of the two entries. Width and height are the first
    // two bytes, and 16 colours agree with 4 bits per pixel.
    for (std::size_t e = 6; e < 6 + 2 * 16; e += 16) {
        sizes << d[e];
        QCOMPARE(int(d[e + 1]), int(d[e]));
        QCOMPARE(int(d[e + 2]), 16); // colours
        QCOMPARE(u16(e + 6), 4);     // bits per pixel
    }
    QCOMPARE(sizes, QList<int>({32, 16}));
    QVERIFY(FindIconResource(IDI_MAIN + 1) == nullptr);
}

void DialogTemplateTest::missingTemplateCreatesNoWindow()
{
    CDialog dlg(IDD_MAIN + 1);
    QCOMPARE(dlg.DoModal(), INT_PTR(-1));
    QCOMPARE(dlg.GetSafeHwnd(), HWND(nullptr));
    // topLevelWidgets() also counts hidden windows, so a dialog that was built and never shown
    // would be found, as would one left over from an earlier test.
    QCOMPARE(QApplication::topLevelWidgets().size(), 0);
}

QTEST_MAIN(DialogTemplateTest)
#include "dialog_template_test.moc"
