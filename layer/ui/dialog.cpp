// SPDX-License-Identifier: MIT
#include "dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <climits>
#include <cstring>

#include "filmstrip.h"
#include "lines_edit.h"
#include "preview.h"
#include "qt_bridge.h"
#include "resources.h"
#include "win_app.h"

using namespace ui_detail;

namespace ui_detail {

DialogWidget::DialogWidget(CWnd* owner, QWidget* parent) : QDialog(parent), m_owner(owner) {}

void DialogWidget::paintEvent(QPaintEvent* event)
{
    m_paintEvent = event;
    Dispatch(m_owner, WM_PAINT);
    m_paintEvent = nullptr;
}

void DialogWidget::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // At the template's size every control is at its place. Beyond it, a
    // box of several lines takes a quarter of the height the window grows
    // by, what is below it moving down and what spans it growing with it;
    // the control that grows takes the rest.
    const QSize extra = (size() - minimumSize()).expandedTo(QSize(0, 0));
    std::vector<QWidget*> controls;
    for (QWidget* c : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (c->property("norvane_id").isValid()) {
            if (!c->property("norvane_base").isValid())
                c->setProperty("norvane_base", c->geometry());
            controls.push_back(c);
        }
    const int tallGrowth = extra.height() / 4;
    std::vector<int> tallBottoms; // where each box of several lines ends
    for (QWidget* c : controls)
        if (c->property("norvane_grows_tall").toBool())
            tallBottoms.push_back(c->property("norvane_base").toRect().bottom() + 1);
    // A top at or below a box's end moves down with it; a bottom beyond it
    // (a group box around it) moves too, and the box's own.
    const auto by = [&](int y, bool beyond) {
        int down = 0;
        for (int bottom : tallBottoms)
            if (beyond ? bottom < y : bottom <= y)
                down += tallGrowth;
        return down;
    };
    const int rest = extra.height() - tallGrowth * static_cast<int>(tallBottoms.size());
    for (QWidget* c : controls) {
        const QRect r = c->property("norvane_base").toRect();
        const bool grows = c->property("norvane_grows").toBool();
        const int top = r.y() + by(r.y(), false);
        int bottom = r.bottom() + 1 + by(r.bottom() + 1, true) + (grows ? std::max(0, rest) : 0);
        if (c->property("norvane_grows_tall").toBool())
            bottom += tallGrowth;
        c->setGeometry(r.x(), top, r.width() + (grows ? extra.width() : 0), bottom - top);
    }
}

void DialogWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        Dispatch(m_owner, WM_COMMAND, MAKEWPARAM(ID_HELP, 0));
        return;
    }
    QDialog::keyPressEvent(event);
}

static std::vector<CString> LocalFiles(const QMimeData* mime)
{
    std::vector<CString> files;
    if (mime == nullptr || !mime->hasUrls())
        return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            files.push_back(CString(QFile::encodeName(url.toLocalFile()).toStdString()));
    return files;
}

void DialogWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_acceptFiles && !LocalFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void DialogWidget::dropEvent(QDropEvent* event)
{
    HDROP__ drop{LocalFiles(event->mimeData())};
    if (!m_acceptFiles || drop.files.empty())
        return;
    event->acceptProposedAction();
    Dispatch(m_owner, WM_DROPFILES, reinterpret_cast<WPARAM>(&drop));
}

// Escape and the close box come here; they are the Cancel command.
void DialogWidget::reject()
{
    Dispatch(m_owner, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
}

void DialogWidget::accept()
{
    Dispatch(m_owner, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
}

} // namespace ui_detail

namespace {

// a * b / c rounded to nearest, halves away from zero, so that a control's
// place in pixels does not drift with the sign of its offset.
int MulDiv(int a, int b, int c)
{
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}

QFont DialogFont(const DialogTemplate& t)
{
    if (t.faceName != nullptr && QFontDatabase::families().contains(QString::fromLatin1(t.faceName)))
        return QFont(QString::fromLatin1(t.faceName), t.pointSize);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(t.pointSize);
    return font;
}

// The classic group box: one line, its caption set into the top edge.
// Painted here rather than by a style sheet, whose machinery would cost
// the window's start-up more than all its controls together.
class GroupFrame : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QFontMetrics fm(font());
        const int top = fm.height() / 2;
        p.setPen(palette().mid().color());
        p.drawRect(QRect(0, top, width() - 1, height() - top - 1));
        if (title().isEmpty())
            return;
        const QRect text(6, 0, fm.horizontalAdvance(title()) + 4, fm.height());
        p.fillRect(text, palette().window());
        p.setPen(palette().windowText().color());
        p.drawText(text, Qt::AlignCenter, title());
    }
};

QWidget* CreateControl(const DialogItemTemplate& item, CWnd* owner, QWidget* parent)
{
    const QString text = ToQt(item.text);
    QWidget* w = nullptr;
    switch (item.cls) {
    case ControlClass::Button:
        if ((item.style & BS_TYPEMASK) == BS_GROUPBOX) {
            auto* group = new GroupFrame(text, parent);
            // A group box is a frame drawn behind its neighbours; clicks go
            // through it to them.
            group->setAttribute(Qt::WA_TransparentForMouseEvents);
            w = group;
        } else {
            auto* button = new QPushButton(text, parent);
            button->setAutoDefault(true);
            button->setDefault((item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
            const int id = item.id;
            QObject::connect(button, &QPushButton::clicked, button, [owner, id, button] {
                Dispatch(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                         reinterpret_cast<LPARAM>(Handle(button)));
            });
            w = button;
        }
        break;
    case ControlClass::Edit: {
        const int id = item.id;
        if ((item.style & ES_MULTILINE) != 0) {
            auto* lines = new LinesEdit(parent);
            lines->setFrameShape((item.style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
            lines->setReadOnly((item.style & ES_READONLY) != 0);
            // A text the program sets comes with the signals blocked.
            QObject::connect(lines, &QPlainTextEdit::textChanged, lines, [owner, id, lines] {
                Dispatch(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), EN_CHANGE),
                         reinterpret_cast<LPARAM>(Handle(lines)));
            });
            // It takes a share of what the window grows by in height.
            lines->setProperty("norvane_grows_tall", true);
            w = lines;
            break;
        }
        auto* edit = new QLineEdit(parent);
        edit->setFrame((item.style & WS_BORDER) != 0);
        edit->setReadOnly((item.style & ES_READONLY) != 0);
        edit->setMaxLength(INT_MAX); // no limit: a long caption must not be cut
        // What the user does to the text, typing and Ctrl+Z alike; a text
        // the program sets is no news to it.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [owner, id, edit] {
            Dispatch(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), EN_CHANGE),
                     reinterpret_cast<LPARAM>(Handle(edit)));
        });
        w = edit;
        break;
    }
    case ControlClass::Static: {
        if ((item.style & SS_TYPEMASK) == SS_BITMAP) {
            w = Widget(CreatePreviewControl(Handle(parent)));
            break;
        }
        auto* label = new QLabel(text, parent);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        w = label;
        break;
    }
    case ControlClass::ListBox: {
        if ((item.style & LBS_FILMSTRIP) != 0) {
            w = Widget(CreateFilmstripControl(Handle(parent), owner, item.id));
            // It takes what the window grows by.
            w->setProperty("norvane_grows", true);
            break;
        }
        auto* list = new QListWidget(parent);
        list->setVerticalScrollBarPolicy((item.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                                   : Qt::ScrollBarAlwaysOff);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setFrameShape((item.style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
        list->setSelectionMode((item.style & LBS_EXTENDEDSEL) ? QAbstractItemView::ExtendedSelection
                                                              : QAbstractItemView::SingleSelection);
        w = list;
        break;
    }
    case ControlClass::ComboBox: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false); // CBS_DROPDOWNLIST: the entries are the values
        const int id = item.id;
        // The user's choice, by mouse or keys; an entry the program selects
        // is no news to it.
        QObject::connect(combo, &QComboBox::activated, combo, [owner, id, combo] {
            Dispatch(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(Handle(combo)));
        });
        w = combo;
        break;
    }
    }
    // A box that only shows its value looks it: the window's colour behind
    // the text, as a label's.
    if (item.cls == ControlClass::Edit && (item.style & ES_READONLY) != 0) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        w->setPalette(palette);
    }
    w->setProperty("norvane_id", item.id);
    w->setProperty("norvane_style", static_cast<uint>(item.style));
    w->setFocusPolicy((item.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::NoFocus);
    // Children show with their window; only a hidden one needs saying.
    if ((item.style & WS_VISIBLE) == 0)
        w->setVisible(false);
    return w;
}

QString AccessibleNameFor(const DialogTemplate& t, std::size_t index)
{
    const DialogItemTemplate& item = t.items[index];
    for (const AccessibleName& n : t.accessibleNames)
        if (n.id == item.id)
            return QString::fromUtf8(n.name);
    // Otherwise the nearest label in front of it in the template: the
    // templates put each control's label just before it.
    for (std::size_t i = index; i-- > 0;)
        if (t.items[i].cls == ControlClass::Static)
            return ToQt(t.items[i].text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QString();
}

// Dialog units: a quarter of the font's average character width, an eighth
// of its height, so that a template keeps its proportions in any font.
struct DialogUnits {
    explicit DialogUnits(const QFontMetrics& fm)
        : baseX(
              (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                   26 +
               1) /
              2),
          baseY(fm.height())
    {
    }
    QRect ToPixels(int dluX, int dluY, int dluW, int dluH) const
    {
        return QRect(MulDiv(dluX, baseX, 4), MulDiv(dluY, baseY, 8), MulDiv(dluW, baseX, 4),
                     MulDiv(dluH, baseY, 8));
    }
    int baseX;
    int baseY;
};

// The template's controls, each at its place with its accessible name;
// gives the tab stops in template order.
std::vector<QWidget*> CreateControls(const DialogTemplate& t, CWnd* owner, QWidget* dialog,
                                     const DialogUnits& units, const QFontMetrics& fm)
{
    std::vector<QWidget*> tabStops;
    for (std::size_t i = 0; i < t.items.size(); ++i) {
        const DialogItemTemplate& item = t.items[i];
        QWidget* c = CreateControl(item, owner, dialog);
        c->setGeometry(units.ToPixels(item.x, item.y, item.cx, item.cy));
        // A one-line label whose text the dialog font makes wider than its
        // box grows to the right rather than lose its end: the template was
        // laid out for a narrower font than many desktops have.
        if (auto* label = qobject_cast<QLabel*>(c); label && !label->text().contains(QLatin1Char('\n'))) {
            const int needed = fm.horizontalAdvance(label->text()) + 1;
            if (needed > label->width())
                label->resize(needed, label->height());
        }
        if (item.cls == ControlClass::Edit || item.cls == ControlClass::ListBox ||
            item.cls == ControlClass::ComboBox)
            c->setAccessibleName(AccessibleNameFor(t, i));
        else if (item.cls == ControlClass::Static && std::strchr(item.text, '\n') != nullptr)
            c->setAccessibleName(ToQt(item.text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        if (item.style & WS_TABSTOP)
            tabStops.push_back(c);
    }
    return tabStops;
}

// Tab goes through the tab stops in template order.
void SetTabOrder(const std::vector<QWidget*>& tabStops)
{
    for (std::size_t i = 1; i < tabStops.size(); ++i)
        QWidget::setTabOrder(tabStops[i - 1], tabStops[i]);
}

// A frame with a caption, a system menu and a close box only, its client
// area the template's size: fixed, or with WS_THICKFRAME no smaller than
// that.
void SetFrame(const DialogTemplate& t, QDialog* dialog, const DialogUnits& units)
{
    const bool sizable = (t.style & WS_THICKFRAME) != 0;
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           (sizable ? Qt::WindowMaximizeButtonHint : Qt::MSWindowsFixedSizeDialogHint));
    dialog->setWindowTitle(ToQt(t.caption));
    const QSize size = units.ToPixels(0, 0, t.cx, t.cy).size();
    if (sizable) {
        dialog->setMinimumSize(size);
        dialog->resize(size);
        dialog->setSizeGripEnabled(true);
    } else {
        dialog->setFixedSize(size);
    }
    dialog->setModal(true);
}

} // namespace

// CDialog

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::CDialog(const DialogTemplate& dialogTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(0), m_pTemplate(&dialogTemplate), m_pParentWnd(pParentWnd)
{
}

CDialog::~CDialog() = default;

INT_PTR CDialog::DoModal()
{
    const CWinApp* app = AfxGetApp();
    const DialogTemplate* t = m_pTemplate != nullptr ? m_pTemplate
                              : app && app->m_resources.findDialog
                                  ? app->m_resources.findDialog(m_nIDTemplate)
                                  : nullptr;
    if (t == nullptr)
        return -1;

    auto widget =
        std::make_unique<DialogWidget>(this, m_pParentWnd ? Widget(m_pParentWnd->GetSafeHwnd()) : nullptr);
    DialogWidget* w = widget.get();
    const QFont font = DialogFont(*t);
    w->setFont(font);
    const QFontMetrics fm(font);
    const DialogUnits units(fm);

    const std::vector<QWidget*> tabStops = CreateControls(*t, this, w, units, fm);
    SetTabOrder(tabStops);
    SetFrame(*t, w, units);

    Attach(Handle(w));
    struct Cleanup {
        CDialog* dlg;
        ~Cleanup()
        {
            for (CWnd* c : dlg->m_attached)
                c->Detach();
            dlg->m_attached.clear();
            dlg->Detach();
        }
    } cleanup{this};

    if (OnInitDialog() && !tabStops.empty())
        tabStops.front()->setFocus(Qt::OtherFocusReason);
    // A dialog over another gives the focus back to it when it closes.
    return RunModalOver(*w);
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::EndDialog(int nResult)
{
    if (auto* w = dynamic_cast<DialogWidget*>(Widget(m_hWnd)))
        w->Finish(nResult);
}

void CDialog::OnOK()
{
    UpdateData(TRUE);
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}
