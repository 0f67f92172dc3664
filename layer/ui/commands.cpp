// SPDX-License-Identifier: MIT
#include "commands.h"

#include <QContextMenuEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <vector>

#include "qt_bridge.h"
#include "wnd.h"

using namespace ui_detail;

namespace {

// Menu items, shortcuts and double-clicks all reach the owner through here in the same form, with
// a high word of 0; the handler learns which widget it came from by the handle in LPARAM.
void SendCommand(CWnd* pOwner, QWidget* from, WORD cmd)
{
    Dispatch(pOwner, WM_COMMAND, MAKEWPARAM(cmd, 0), reinterpret_cast<LPARAM>(Handle(from)));
}

int QtKey(WORD vk)
{
    switch (vk) {
    case VK_RETURN: return Qt::Key_Return;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    default:
        // The function keys run in sequence in both numberings: 0x74 is four past 0x70 and gives
        // Qt::Key_F5.
        if (vk >= 0x70 && vk <= 0x7B) // F1 to F12
            return Qt::Key_F1 + (vk - 0x70);
        return vk; // letters and digits: Qt's codes are ASCII too
    }
}

QKeySequence Sequence(const ACCEL& a)
{
    int key = QtKey(a.key);
    if (a.fVirt & FSHIFT)
        key |= Qt::ShiftModifier;
    if (a.fVirt & FCONTROL)
        key |= Qt::ControlModifier;
    if (a.fVirt & FALT)
        key |= Qt::AltModifier;
    return QKeySequence(key);
}

// The list box a context menu or double-click was given in, when it was.
QListWidget* ListOf(QWidget* w)
{
    return qobject_cast<QListWidget*>(w);
}

// An event filter that is a child of its control and so is destroyed with it. It copies the items,
// but the text each one points to must stay valid as long as the control does.
class ContextMenu : public QObject {
public:
    ContextMenu(CWnd* owner, QWidget* control, std::span<const MenuCommand> items)
        : QObject(control), m_owner(owner), m_control(control), m_items(items.begin(), items.end())
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ContextMenu)
            return false;
        auto* e = static_cast<QContextMenuEvent*>(event);
        QMenu* menu = nullptr;
        // Text boxes keep their standard editing entries, with the commands added below them.
        // Menus made this way belong to the caller, hence the delete after exec.
        if (auto* edit = qobject_cast<QLineEdit*>(m_control)) {
            menu = edit->createStandardContextMenu();
            menu->addSeparator();
        } else if (auto* lines = qobject_cast<QPlainTextEdit*>(m_control)) {
            menu = lines->createStandardContextMenu();
            menu->addSeparator();
        } else {
            menu = new QMenu(m_control);
        }
        // Stays true for controls other than list boxes, where needsSelection therefore disables
        // nothing.
        bool selected = true;
        if (QListWidget* list = ListOf(m_control)) {
            // The event's position is relative to the widget that received it, while itemAt wants
            // viewport coordinates.
            const QPoint at =
                watched == list->viewport() ? e->pos() : list->viewport()->mapFrom(list, e->pos());
            // A menu opened from the keyboard acts on the selection as it stands, wherever its
            // position falls.
            QListWidgetItem* item = e->reason() == QContextMenuEvent::Mouse ? list->itemAt(at) : nullptr;
            // A click on an item already selected keeps a multiple selection whole; a click on
            // another item selects that one alone, and one on empty space changes nothing.
            if (item != nullptr && !item->isSelected()) {
                list->clearSelection();
                item->setSelected(true);
                list->setCurrentItem(item);
            }
            selected = !list->selectedItems().isEmpty();
        }
        for (const MenuCommand& c : m_items) {
            if (c.text == nullptr) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromUtf8(c.text));
            action->setEnabled(selected || !c.needsSelection);
            const WORD cmd = c.cmd;
            QObject::connect(action, &QAction::triggered, menu, [this, cmd] {
                // After the menu has gone, so that a dialog the command
                // opens is not a child of it.
                m_pending = cmd;
            });
        }
        // Clears the choice of an earlier menu, so that dismissing this one sends nothing.
        m_pending = 0;
        QPointer<QWidget> control = m_control;
        menu->exec(e->globalPos());
        delete menu;
        // exec runs an event loop in which the control may be destroyed, and this filter with it,
        // so the guarded pointer is tested before m_pending is read.
        if (control != nullptr && m_pending != 0)
            SendCommand(m_owner, m_control, m_pending);
        // The event is used up, so the control does not show its own menu as well.
        return true;
    }

private:
    CWnd* m_owner;
    QWidget* m_control;
    std::vector<MenuCommand> m_items;
    // The command chosen in the open menu; 0 means none, so an item whose command is 0 would send
    // nothing.
    WORD m_pending = 0;
};

class DoubleClick : public QObject {
public:
    DoubleClick(CWnd* owner, QWidget* control, WORD cmd)
        : QObject(control), m_owner(owner), m_control(control), m_cmd(cmd)
    {
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        if (QListWidget* list = ListOf(m_control)) {
            // No mapping is needed here: for a list box the filter sits on the viewport, so the
            // position is already in its coordinates.
            QListWidgetItem* item = list->itemAt(e->position().toPoint());
            if (item == nullptr)
                return false;
            // The selection is set before the command goes out, so that its handler finds the
            // clicked item as the only one selected.
            list->clearSelection();
            item->setSelected(true);
            list->setCurrentItem(item);
        }
        SendCommand(m_owner, m_control, m_cmd);
        return true;
    }

private:
    CWnd* m_owner;
    QWidget* m_control;
    WORD m_cmd;
};

// Where the events of a control arrive: a list box's and a box of several
// lines' come to its viewport.
QWidget* EventTarget(QWidget* w)
{
    if (auto* list = ListOf(w))
        return list->viewport();
    if (auto* lines = qobject_cast<QPlainTextEdit*>(w))
        return lines->viewport();
    return w;
}

} // namespace

void SetAccelerators(CWnd* pOwner, HWND hWnd, std::span<const ACCEL> table)
{
    QWidget* w = Widget(hWnd);
    if (w == nullptr)
        return;
    // Keys set on the owner's own window work whichever of its controls has the focus; keys set on
    // a control work only while that control has it.
    const bool window = pOwner != nullptr && hWnd == pOwner->GetSafeHwnd();
    for (const ACCEL& a : table) {
        // The shortcut belongs to w and goes with it. pOwner is kept as a bare pointer, so it must
        // live as long as w can take keys. A second call adds shortcuts to those of the first.
        auto* shortcut = new QShortcut(Sequence(a), w);
        shortcut->setContext(window ? Qt::WindowShortcut : Qt::WidgetShortcut);
        const WORD cmd = a.cmd;
        QObject::connect(shortcut, &QShortcut::activated, w,
                         [pOwner, w, cmd] { SendCommand(pOwner, w, cmd); });
    }
}

void SetTabOrder(CWnd* pOwner, std::span<const int> ids)
{
    QWidget* previous = nullptr;
    for (const int id : ids) {
        CWnd* item = pOwner->GetDlgItem(id);
        QWidget* w = item != nullptr ? Widget(item->GetSafeHwnd()) : nullptr;
        // An id without a widget is passed over and its neighbours are joined: with 1, 2, 3 and no
        // 2, Tab goes from 1 to 3.
        if (w == nullptr)
            continue;
        if (previous != nullptr)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void SetContextMenu(CWnd* pOwner, HWND hWnd, std::span<const MenuCommand> items)
{
    QWidget* w = Widget(hWnd);
    if (w == nullptr)
        return;
    // A click's menu comes to a list box's viewport, the menu key's to the
    // list box itself; so for a box of several lines.
    w->setContextMenuPolicy(Qt::DefaultContextMenu);
    auto* menu = new ContextMenu(pOwner, w, items);
    // One filter serves both widgets and tells them apart by the watched argument. After a second
    // call the newer filter is asked first and uses up the event, so its items are the ones shown.
    w->installEventFilter(menu);
    if (EventTarget(w) != w)
        EventTarget(w)->installEventFilter(menu);
}

void SetDoubleClickCommand(CWnd* pOwner, HWND hWnd, WORD cmd)
{
    QWidget* w = Widget(hWnd);
    if (w == nullptr)
        return;
    // Double-clicks come from the mouse alone, so the widget that receives the clicks is the only
    // one to watch.
    EventTarget(w)->installEventFilter(new DoubleClick(pOwner, w, cmd));
}
