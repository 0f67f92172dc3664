// SPDX-License-Identifier: MIT
#include "wnd.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "completion_list.h"
#include "dialog.h"
#include "file.h"
#include "file_drops.h"
#include "lines_edit.h"
#include "qt_bridge.h"
#include "text_codec.h"
#include "ui_testing.h"
#include "win_app.h"

using namespace ui_detail;

namespace {

// Implements windows, controls, data exchange and painting on top of Qt widgets, with a window
// handle being the widget's pointer in disguise. A message sent to a CWnd passes through
// WindowProc to the message map, and what has no entry there ends in DefWindowProc, which acts on
// the widget or, for a list box, in ListBoxMessage. Widget properties hold the shared state: the
// original bytes of an edit box, the CWnd attached to a control and the index of controls by id.
// Text is kept as bytes beside its decoded form, so that values the user leaves alone come back
// unchanged.
ui_testing::DrawIconHook g_drawIconHook = nullptr;
ui_testing::AnnounceHook g_announceHook = nullptr;

// The first two belong together: the bytes an edit box was given and the text it showed for them.
// The third holds the address of the CWnd attached to a control.
constexpr const char* kBytesProperty = "norvane_bytes";
constexpr const char* kShownProperty = "norvane_shown";
constexpr const char* kWndProperty = "norvane_cwnd";

// The length is passed explicitly, here and in FromBytes, so a zero byte inside a value does not
// cut it short.
QByteArray ToBytes(const CString& s)
{
    return QByteArray(s.GetString(), static_cast<qsizetype>(s.Size()));
}

CString FromBytes(const QByteArray& b)
{
    return CString(b.constData(), static_cast<std::size_t>(b.size()));
}

// A window's controls by id, kept on the window: reading each child's id
// property on every look-up costs the data exchange more than all else it
// does. A control the index does not know yet is looked for and added.
class ControlIndex : public QObject {
public:
    // Being a child of the window's widget, the index is deleted together with it and needs no
    // other owner.
    explicit ControlIndex(QWidget* parent) : QObject(parent), m_parent(parent) { Build(); }

    // Rebuilds on a miss and also when the known widget has been deleted, which its QPointer shows
    // as null. An id that no child has therefore costs a full rebuild on each call and gives null.
    QWidget* Find(int id)
    {
        auto it = m_controls.find(id);
        if (it == m_controls.end() || it->second == nullptr) {
            Build();
            it = m_controls.find(id);
        }
        return it != m_controls.end() ? it->second.data() : nullptr;
    }

private:
    // Looks at direct children only and skips id -1, which marks a control without an id. When two
    // children share an id, emplace keeps the first.
    void Build()
    {
        m_controls.clear();
        for (QObject* o : m_parent->children())
            if (auto* w = qobject_cast<QWidget*>(o); w != nullptr && ControlId(w) != -1)
                m_controls.emplace(ControlId(w), w);
    }

    QWidget* m_parent;
    std::map<int, QPointer<QWidget>> m_controls;
};

// Makes the index on the first look-up and leaves its address in a property of the parent, so
// later calls reach it without a search.
QWidget* FindChild(QWidget* parent, int id)
{
    if (parent == nullptr)
        return nullptr;
    constexpr const char* kIndexProperty = "norvane_control_index";
    auto* index = reinterpret_cast<ControlIndex*>(parent->property(kIndexProperty).value<quintptr>());
    if (index == nullptr) {
        index = new ControlIndex(parent);
        parent->setProperty(kIndexProperty, QVariant::fromValue(reinterpret_cast<quintptr>(index)));
    }
    return index->Find(id);
}

void SetText(QWidget* w, const CString& bytes)
{
    const QString text = ToQt(bytes);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
        edit->setCursorPosition(0); // a long value shows its beginning
        edit->setModified(false);
        // What the box holds now, as the box holds it, beside the bytes.
        edit->setProperty(kBytesProperty, ToBytes(bytes));
        edit->setProperty(kShownProperty, edit->text());
    } else if (auto* lines = dynamic_cast<LinesEdit*>(w)) {
        {
            const QSignalBlocker quiet(lines);
            lines->setPlainText(text);
        }
        lines->moveCursor(QTextCursor::Start);
        lines->setProperty(kBytesProperty, ToBytes(bytes));
        lines->setProperty(kShownProperty, lines->toPlainText());
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text() == text)
            return;
        label->setText(text);
        label->setToolTip(text);
        // The text of a label that changes while the dialog runs (a status
        // line) is news: tell assistive technology.
        QAccessibleEvent event(label, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
        if (g_announceHook != nullptr)
            g_announceHook(ControlId(label), bytes);
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        group->setTitle(text);
    } else if (w->isWindow()) {
        w->setWindowTitle(text);
    }
}

CString GetText(const QWidget* w)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
        // Untouched text gives back the very bytes it came from, so a value
        // the user never edited is saved exactly as it was read.
        if (edit->text() == edit->property(kShownProperty).toString())
            return FromBytes(edit->property(kBytesProperty).toByteArray());
        return FromQt(edit->text());
    }
    if (auto* lines = dynamic_cast<const LinesEdit*>(w)) {
        if (lines->toPlainText() == lines->property(kShownProperty).toString())
            return FromBytes(lines->property(kBytesProperty).toByteArray());
        return FromQt(lines->toPlainText());
    }
    if (auto* label = qobject_cast<const QLabel*>(w))
        return FromQt(label->text());
    if (auto* button = qobject_cast<const QPushButton*>(w))
        return FromQt(button->text());
    if (auto* group = qobject_cast<const QGroupBox*>(w))
        return FromQt(group->title());
    return FromQt(w->windowTitle());
}

LRESULT ListBoxMessage(QListWidget* lb, UINT message, WPARAM wParam, LPARAM lParam)
{
    // wParam is an entry's index for some messages and the capacity of the output array for
    // LB_GETSELITEMS. A caller's -1 survives the trip through the unsigned WPARAM and fails the
    // range checks below.
    const int index = static_cast<int>(wParam);
    switch (message) {
    case LB_ADDSTRING: {
        const auto& bytes = *reinterpret_cast<const CString*>(lParam);
        const QString text = ToQt(bytes);
        int at = lb->count();
        // With "Bergen" and "Oslo" in the list, adding "oslo" steps past both, since the second
        // compares equal, and inserts at 2.
        if ((lb->property("norvane_style").toUInt() & LBS_SORT) != 0) {
            // Sorted without regard to case, so that "oslo" stands by
            // "Oslo"; an entry equal to others goes behind them.
            at = 0;
            while (at < lb->count() && QString::compare(lb->item(at)->text(), text, Qt::CaseInsensitive) <= 0)
                ++at;
        }
        auto* item = new QListWidgetItem(text);
        // The entry displays decoded text but carries its original bytes, which are what
        // LB_GETTEXT hands back.
        item->setData(Qt::UserRole, ToBytes(bytes));
        lb->insertItem(at, item);
        return at;
    }
    case LB_RESETCONTENT: lb->clear(); return 0;
    case LB_DELETESTRING:
        if (index < 0 || index >= lb->count())
            return LB_ERR;
        // takeItem removes the entry from the list and passes its ownership to the caller, hence
        // the delete.
        delete lb->takeItem(index);
        return lb->count();
    case LB_GETCOUNT: return lb->count();
    case LB_GETTEXT: {
        if (index < 0 || index >= lb->count())
            return LB_ERR;
        auto& out = *reinterpret_cast<CString*>(lParam);
        out = FromBytes(lb->item(index)->data(Qt::UserRole).toByteArray());
        // The length in bytes, so an empty entry gives 0, distinct from LB_ERR (-1).
        return static_cast<LRESULT>(out.Size());
    }
    case LB_SETSEL: {
        // wParam says select or clear, lParam which entry (-1: all).
        const auto which = static_cast<int>(lParam);
        if (which == -1) {
            for (int i = 0; i < lb->count(); ++i)
                lb->item(i)->setSelected(wParam != 0);
            return 0;
        }
        if (which < 0 || which >= lb->count())
            return LB_ERR;
        lb->item(which)->setSelected(wParam != 0);
        // NoUpdate moves the current entry without touching the selection; otherwise selecting one
        // entry could clear those selected before it.
        if (wParam != 0)
            lb->setCurrentItem(lb->item(which), QItemSelectionModel::NoUpdate);
        return 0;
    }
    case LB_GETSELCOUNT: return static_cast<LRESULT>(lb->selectedItems().size());
    case LB_GETSELITEMS: {
        auto* out = reinterpret_cast<int*>(lParam);
        int n = 0;
        // Fills the array in ascending order and stops at its capacity. With entries 0, 2 and 5
        // selected and room for 2, it writes 0 and 2 and returns 2.
        for (int i = 0; i < lb->count() && n < index; ++i)
            if (lb->item(i)->isSelected())
                out[n++] = i;
        return n;
    }
    default: return 0;
    }
}

LRESULT ComboBoxMessage(QComboBox* cb, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int index = static_cast<int>(wParam);
    switch (message) {
    case CB_ADDSTRING: cb->addItem(ToQt(*reinterpret_cast<const CString*>(lParam))); return cb->count() - 1;
    case CB_RESETCONTENT: cb->clear(); return 0;
    case CB_GETCOUNT: return cb->count();
    case CB_GETCURSEL: return cb->currentIndex() < 0 ? CB_ERR : cb->currentIndex();
    case CB_SETCURSEL:
        if (index < -1 || index >= cb->count())
            return CB_ERR;
        cb->setCurrentIndex(index);
        return index;
    default: return 0;
    }
}

} // namespace

namespace ui_detail {

QString ToQt(const CString& bytes)
{
    return QString::fromStdString(BytesToText(bytes.View()));
}

CString FromQt(const QString& text)
{
    return FromBytes(text.toUtf8());
}

// Gives -1 when the widget has no id property, the same value that ControlIndex leaves out.
int ControlId(const QWidget* w)
{
    const QVariant v = w->property("norvane_id");
    return v.isValid() ? v.toInt() : -1;
}

int RunModalOver(QDialog& box)
{
    QPointer<QWidget> owner = box.parentWidget() != nullptr ? box.parentWidget()->window() : nullptr;
    const int result = box.exec();
    if (owner != nullptr && owner->isVisible())
        owner->activateWindow();
    return result;
}

static void ReportException(CWnd* pWnd, const QString& text)
{
    QWidget* parent = pWnd != nullptr ? Widget(pWnd->GetSafeHwnd()) : nullptr;
    QMessageBox box(QMessageBox::Critical, parent ? parent->windowTitle() : QString(), text, QMessageBox::Ok,
                    parent);
    RunModalOver(box);
}

// Sends a message and turns a file exception or a std::exception from its handler into an error
// box, after which the result is 0. Exceptions must not travel through Qt's event loop, so code
// called from there should send messages this way. pWnd must not be null.
LRESULT Dispatch(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        return pWnd->SendMessage(message, wParam, lParam);
    } catch (const CFileException& e) {
        ReportException(pWnd, QStringLiteral("A file operation failed.\n\nFile: %1\nReason: %2")
                                  .arg(ToQt(e.m_strFileName), QString::fromStdString(e.Reason())));
    } catch (const std::exception& e) {
        ReportException(pWnd, QStringLiteral("The operation failed: %1").arg(QString::fromUtf8(e.what())));
    }
    return 0;
}

void OfferCompletion(QWidget* box, const std::vector<CString>& words, const char* separators)
{
    QStringList list;
    for (const CString& w : words)
        list << ToQt(w);
    CompletionList::Attach(box, list, QString::fromLatin1(separators));
}

} // namespace ui_detail

namespace ui_testing {
void SetDrawIconHook(DrawIconHook hook)
{
    g_drawIconHook = hook;
}
void SetAnnounceHook(AnnounceHook hook)
{
    g_announceHook = hook;
}
} // namespace ui_testing

// CWnd

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;
CWnd::~CWnd() = default;

// Clears the back pointer on the widget first, or GetDlgItem would go on returning this object
// after it let go. The wrappers made by GetDlgItem are destroyed too, so pointers obtained from it
// become invalid.
HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (QWidget* w = Widget(h))
        w->setProperty(kWndProperty, QVariant());
    m_hWnd = nullptr;
    m_children.clear();
    return h;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return WindowProc(message, wParam, lParam);
}

// Handlers may send further messages to the same window, so the messages in progress form a stack
// whose top is the one Default() replays. Scope pops the entry on each way out, exceptions
// included.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    struct Scope {
        std::vector<CurrentMessage>& stack;
        ~Scope() { stack.pop_back(); }
    };
    m_current.push_back({message, wParam, lParam});
    // Made after the push, so that a push that throws is not followed by a pop.
    Scope scope{m_current};

    // Commands are looked up by id and notification code, not by message number, and go their own
    // way through OnCommand.
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam))
            return 0;
        return DefWindowProc(message, wParam, lParam);
    }
    const MessageMapEntry* e = FindMessageEntry(message, 0, 0);
    if (e == nullptr)
        return DefWindowProc(message, wParam, lParam);
    // nSig tells which handler member of the entry is in use. A new signature needs its own case
    // here, or its handler is never called.
    switch (e->nSig) {
    case MsgSig::v_v: (this->*e->handler.pfn)(); return 0;
    case MsgSig::hc_v: return reinterpret_cast<LRESULT>((this->*e->handler.pfn_hc)());
    case MsgSig::v_drop: (this->*e->handler.pfn_drop)(reinterpret_cast<HDROP>(wParam)); return 0;
    case MsgSig::End: break;
    }
    return 0;
}

// The low word is the control or command id, the high word the notification code: 0xE146 is
// ID_HELP with code 0, BN_CLICKED. The window's own map is asked before the application's.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (OnCmdMsg(id, code))
        return TRUE;
    // Commands nobody in the window handles go to the application.
    if (CWinApp* app = AfxGetApp())
        return app->OnCmdMsg(id, code);
    return FALSE;
}

LRESULT CWnd::Default()
{
    if (m_current.empty())
        return 0;
    // Copied, not referenced: a message sent to this window during the default handling could grow
    // the stack and move its entries.
    const CurrentMessage m = m_current.back();
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    QWidget* w = Widget(m_hWnd);
    if (w == nullptr)
        return 0;
    if (auto* lb = qobject_cast<QListWidget*>(w))
        return ListBoxMessage(lb, message, wParam, lParam);
    if (auto* cb = qobject_cast<QComboBox*>(w))
        return ComboBoxMessage(cb, message, wParam, lParam);
    switch (message) {
    case WM_SETICON: {
        auto* icon = reinterpret_cast<HICON>(lParam);
        // One icon carries both sizes; the toolkit picks the one it needs.
        if (icon != nullptr)
            w->setWindowIcon(icon->icon);
        return 0;
    }
    case WM_ICONERASEBKGND:
        if (QPainter* p = Painter(reinterpret_cast<HDC>(wParam)))
            p->fillRect(w->rect(), w->palette().window());
        return 1;
    case WM_SETTEXT: SetText(w, *reinterpret_cast<const CString*>(lParam)); return TRUE;
    case WM_PAINT: // the toolkit has painted the background already
    default: return 0;
    }
}

void CWnd::DoDataExchange(CDataExchange*) {}

// Runs DoDataExchange in one direction: TRUE reads the controls into the members, FALSE writes the
// members to the controls. The result is TRUE in both cases.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

// The default handling answers 0, so the result is then null and not the icon set before.
HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

BOOL CWnd::IsIconic() const
{
    QWidget* w = Widget(m_hWnd);
    return w != nullptr && w->isMinimized();
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
    QWidget* w = Widget(m_hWnd);
    *lpRect = RECT{0, 0, w ? w->width() : 0, w ? w->height() : 0};
}

// An object bound by DDX_Control has precedence, so a control keeps its one real CWnd. Others get
// a plain wrapper, one per id, owned by this window and valid until Detach or the window object's
// end; callers must not delete it.
CWnd* CWnd::GetDlgItem(int nID)
{
    QWidget* child = FindChild(Widget(m_hWnd), nID);
    if (child == nullptr)
        return nullptr;
    if (auto* attached = reinterpret_cast<CWnd*>(child->property(kWndProperty).value<quintptr>()))
        return attached;
    auto& slot = m_children[nID];
    if (!slot)
        slot = std::make_unique<CWnd>();
    // Set on each call, since the control behind an id may have been replaced since the wrapper
    // was made.
    slot->m_hWnd = Handle(child);
    return slot.get();
}

void CWnd::SetDlgItemText(int nID, const CString& text)
{
    if (CWnd* item = GetDlgItem(nID))
        item->SetWindowText(text);
}

void CWnd::SetWindowText(const CString& text)
{
    // Passing the address of the caller's string works because SendMessage is a direct call that
    // finishes before the string can go away.
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(&text));
}

void CWnd::SetCompletionWords(const std::vector<CString>& words)
{
    QWidget* w = Widget(m_hWnd);
    if (qobject_cast<QLineEdit*>(w) != nullptr || qobject_cast<QPlainTextEdit*>(w) != nullptr)
        ui_detail::OfferCompletion(w, words);
}

void CWnd::ReplaceWindowText(const CString& text, bool cursorAtEnd)
{
    if (auto* lines = dynamic_cast<LinesEdit*>(Widget(m_hWnd))) {
        // One step of Ctrl+Z, as typing it would be.
        QTextCursor all(lines->document());
        all.select(QTextCursor::Document);
        all.insertText(ToQt(text));
        all.movePosition(cursorAtEnd ? QTextCursor::End : QTextCursor::Start);
        lines->setTextCursor(all);
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(Widget(m_hWnd));
    if (edit == nullptr) {
        SetWindowText(text);
        return;
    }
    edit->selectAll();
    edit->insert(ToQt(text));
    if (!cursorAtEnd)
        edit->setCursorPosition(0);
}

void CWnd::GetWindowText(CString& text) const
{
    QWidget* w = Widget(m_hWnd);
    text = w ? GetText(w) : CString();
}

int CWnd::MessageBox(const CString& text, const CString& caption, UINT nType, const CString& okText)
{
    QWidget* parent = Widget(m_hWnd);
    QMessageBox box(parent);
    box.setWindowTitle(caption.IsEmpty() && parent ? parent->windowTitle() : ToQt(caption));
    box.setText(ToQt(text));
    box.setIcon((nType & MB_ICONERROR)      ? QMessageBox::Critical
                : (nType & MB_ICONQUESTION) ? QMessageBox::Question
                                            : QMessageBox::NoIcon);
    QPushButton* ok =
        box.addButton(okText.IsEmpty() ? QStringLiteral("OK") : ToQt(okText), QMessageBox::AcceptRole);
    if ((nType & 0x000F) == MB_OKCANCEL)
        box.setEscapeButton(box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole));
    box.setDefaultButton(ok);
    RunModalOver(box);
    return box.clickedButton() == ok ? IDOK : IDCANCEL;
}

void CWnd::SetActiveWindow()
{
    if (QWidget* w = Widget(m_hWnd); w != nullptr && w->window()->isVisible())
        w->window()->activateWindow();
}

void CWnd::DragAcceptFiles(BOOL bAccept)
{
    if (auto* d = dynamic_cast<DialogWidget*>(Widget(m_hWnd))) {
        d->m_acceptFiles = bAccept != FALSE;
        d->setAcceptDrops(bAccept != FALSE);
        // Files dropped on a box come to the window too, not into the box
        // as text.
        if (bAccept)
            ForwardFileDrops(m_hWnd);
    }
}

// Data exchange

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    CWnd* item = pDX->m_pDlgWnd->GetDlgItem(nIDC);
    if (item == nullptr)
        return;
    // Saving reads the control into value, loading writes value to the control. A missing control
    // leaves value as it was.
    if (pDX->m_bSaveAndValidate)
        item->GetWindowText(value);
    else
        item->SetWindowText(value);
}

// Binds a control to a member object on the first exchange. Later exchanges find the handle set
// and return, so UpdateData can run as often as needed.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    if (rControl.m_hWnd != nullptr)
        return;
    QWidget* child = FindChild(Widget(pDX->m_pDlgWnd->m_hWnd), nIDC);
    if (child == nullptr)
        return;
    rControl.Attach(Handle(child));
    // The address is stored raw: rControl has to stay alive until Detach clears the property, as
    // GetDlgItem would otherwise return a dangling pointer.
    child->setProperty(kWndProperty, QVariant::fromValue(reinterpret_cast<quintptr>(&rControl)));
    if (auto* dlg = dynamic_cast<CDialog*>(pDX->m_pDlgWnd))
        dlg->m_attached.push_back(&rControl);
}

// CListBox

int CListBox::AddString(const CString& item)
{
    return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(&item)));
}

void CListBox::ResetContent()
{
    SendMessage(LB_RESETCONTENT);
}

int CListBox::DeleteString(int nIndex)
{
    return static_cast<int>(SendMessage(LB_DELETESTRING, static_cast<WPARAM>(nIndex)));
}

int CListBox::GetCount() const
{
    // SendMessage is not const, since it pushes onto the message stack; the cast lets the const
    // queries of this class use it.
    return static_cast<int>(const_cast<CListBox*>(this)->SendMessage(LB_GETCOUNT));
}

int CListBox::GetText(int nIndex, CString& item) const
{
    return static_cast<int>(const_cast<CListBox*>(this)->SendMessage(LB_GETTEXT, static_cast<WPARAM>(nIndex),
                                                                     reinterpret_cast<LPARAM>(&item)));
}

int CListBox::SetSel(int nIndex, BOOL bSelect)
{
    // Unlike in the other list messages, the index travels in lParam and the flag in wParam. An
    // nIndex of -1 addresses all entries.
    return static_cast<int>(SendMessage(LB_SETSEL, bSelect ? 1 : 0, nIndex));
}

int CListBox::GetSelCount() const
{
    return static_cast<int>(const_cast<CListBox*>(this)->SendMessage(LB_GETSELCOUNT));
}

int CListBox::GetSelItems(int nMaxItems, int* rgIndex) const
{
    return static_cast<int>(const_cast<CListBox*>(this)->SendMessage(
        LB_GETSELITEMS, static_cast<WPARAM>(nMaxItems), reinterpret_cast<LPARAM>(rgIndex)));
}

// Painting

struct CPaintDC::Surface {
    // Declared before the painter so that it is destroyed after it; a painter must not outlive the
    // image it draws on.
    QImage scratch;
    QPainter painter;
};

// Qt allows painting on a widget only during its paint event. Outside one, drawing goes to a
// scratch image of the widget's size, or 1 by 1 without a widget, so handlers can run unchanged
// while nothing appears on screen.
CPaintDC::CPaintDC(CWnd* pWnd) : m_surface(std::make_unique<Surface>())
{
    QWidget* w = Widget(pWnd->GetSafeHwnd());
    auto* d = dynamic_cast<DialogWidget*>(w);
    if (d != nullptr && d->CurrentPaintEvent() != nullptr) {
        m_surface->painter.begin(w);
    } else {
        m_surface->scratch = QImage(w ? w->size() : QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
        m_surface->painter.begin(&m_surface->scratch);
    }
    // The handle points into m_surface and is valid only as long as this object.
    m_hDC = Handle(&m_surface->painter);
}

CPaintDC::~CPaintDC()
{
    m_surface->painter.end();
}

// The hook runs only after an icon was drawn; a null device context or icon returns FALSE without
// calling it.
BOOL CDC::DrawIcon(int x, int y, HICON hIcon)
{
    QPainter* p = Painter(m_hDC);
    if (p == nullptr || hIcon == nullptr)
        return FALSE;
    const int cx = GetSystemMetrics(SM_CXICON);
    const int cy = GetSystemMetrics(SM_CYICON);
    p->drawPixmap(x, y, hIcon->icon.pixmap(cx, cy));
    if (g_drawIconHook != nullptr)
        g_drawIconHook(x, y);
    return TRUE;
}

int GetSystemMetrics(int nIndex)
{
    switch (nIndex) {
    case SM_CXICON:
    case SM_CYICON: return 32;
    default: return 0;
    }
}

// Index 0xFFFFFFFF asks for the number of files, another index for one name, whose length in bytes
// is returned. With two files the count is 2, and index 2 gives 0 and leaves pFile alone. A null
// pFile asks for the length only.
UINT DragQueryFile(HDROP hDrop, UINT iFile, CString* pFile)
{
    if (hDrop == nullptr)
        return 0;
    if (iFile == 0xFFFFFFFF)
        return static_cast<UINT>(hDrop->files.size());
    if (iFile >= hDrop->files.size())
        return 0;
    if (pFile != nullptr)
        *pFile = hDrop->files[iFile];
    return static_cast<UINT>(hDrop->files[iFile].Size());
}

void DragFinish(HDROP) {} // the layer releases the drop once its message is handled

namespace {

// Completes relative paths too: the file-system model knows only absolute
// ones, so a relative path is completed against the working directory and
// shown relative again.
class PathCompleter : public QCompleter {
public:
    using QCompleter::QCompleter;

    // Remembers whether the typed path was relative, for pathFromIndex to undo the change; the
    // member is mutable because both overrides are const. In /data, "in/a" is looked up as
    // "/data/in/a", and a match "/data/in/abc" is offered as "in/abc".
    QStringList splitPath(const QString& path) const override
    {
        m_relative = !path.isEmpty() && QDir::isRelativePath(path);
        return QCompleter::splitPath(m_relative ? QDir::currentPath() + QLatin1Char('/') + path : path);
    }
    QString pathFromIndex(const QModelIndex& index) const override
    {
        QString path = QCompleter::pathFromIndex(index);
        const QString base = QDir::currentPath() + QLatin1Char('/');
        if (m_relative && path.startsWith(base))
            path = path.mid(base.size());
        return path;
    }

private:
    mutable bool m_relative = false;
};

// The edit box owns the completer and the completer owns the model, so both go when the box does.
void AttachCompleter(QLineEdit* edit)
{
    auto* completer = new PathCompleter(edit);
    auto* model = new QFileSystemModel(completer);
    model->setRootPath(QString());
    completer->setModel(model);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    // Inline only: a popup would take Enter and Escape from the dialog.
    completer->setCompletionMode(QCompleter::InlineCompletion);
    edit->setCompleter(completer);
}

// The dialog keeps its keys while a completion is on offer: Enter takes
// the completed path and presses the default button, Escape drops the
// completion and closes the dialog.
class CompletionKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit == nullptr)
            return false;
        // The file-system model is made when the box is first used, not
        // while the window opens.
        if ((event->type() == QEvent::FocusIn || event->type() == QEvent::KeyPress) &&
            edit->completer() == nullptr)
            AttachCompleter(edit);
        // Focus events matter only for attaching the completer above; what follows handles keys.
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // An inline completion stands in the box as selected text. Dropping the selection and
            // moving to the end keeps it as part of the path, and returning false lets Enter go on
            // its normal way.
            if (edit->hasSelectedText()) {
                edit->deselect();
                edit->end(false);
            }
            return false;
        }
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            if (edit->hasSelectedText())
                edit->del();
            // Sent straight to the window and then reported as handled, so the edit box and its
            // completer do not get to consume Escape.
            QApplication::sendEvent(edit->window(), key);
            return true;
        }
        return false;
    }
};

} // namespace

// Installs only the key filter, owned by the edit box; the filter attaches the completer on first
// focus or key press. Of the flags, only SHACF_FILESYSTEM is looked at, and without it nothing
// happens.
void SHAutoComplete(HWND hwndEdit, DWORD dwFlags)
{
    auto* edit = qobject_cast<QLineEdit*>(Widget(hwndEdit));
    if (edit == nullptr || (dwFlags & SHACF_FILESYSTEM) == 0)
        return;
    edit->installEventFilter(new CompletionKeys(edit));
}

// CComboBox

int CComboBox::AddString(const CString& item)
{
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(&item)));
}

void CComboBox::ResetContent()
{
    SendMessage(CB_RESETCONTENT);
}

int CComboBox::GetCount() const
{
    return static_cast<int>(const_cast<CComboBox*>(this)->SendMessage(CB_GETCOUNT));
}

int CComboBox::GetCurSel() const
{
    return static_cast<int>(const_cast<CComboBox*>(this)->SendMessage(CB_GETCURSEL));
}

int CComboBox::SetCurSel(int nIndex)
{
    return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nIndex)));
}
