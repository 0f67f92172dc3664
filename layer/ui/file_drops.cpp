// SPDX-License-Identifier: MIT
#include "file_drops.h"

#include <QAbstractScrollArea>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "qt_bridge.h"

using namespace ui_detail;

namespace {

bool HasLocalFiles(const QMimeData* mime)
{
    if (mime == nullptr || !mime->hasUrls())
        return false;
    // One local file is enough, even among other links.
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            return true;
    return false;
}

// Sees file drags before the control does, since a line edit, for one, would take them as text.
class DropForwarder : public QObject {
public:
    DropForwarder(QWidget* window, QObject* parent) : QObject(parent), m_window(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return false;
        // Qt derives the enter and move events from QDropEvent, so one cast serves all three
        // types.
        auto* e = static_cast<QDropEvent*>(event);
        auto* control = qobject_cast<QWidget*>(watched);
        // Asked at each event: when the window takes no drops, or the drag holds no local file,
        // the control handles it as usual.
        if (control == nullptr || !m_window->acceptDrops() || !HasLocalFiles(e->mimeData()))
            return false;
        if (type != QEvent::Drop) {
            e->acceptProposedAction();
            return true;
        }
        // mapTo needs the window to be an ancestor of the control. A drop at (3, 4) in a direct
        // child placed at (10, 20) becomes (13, 24).
        const QPointF at = control->mapTo(m_window, e->position());
        QDropEvent drop(at, e->possibleActions(), e->mimeData(), e->buttons(), e->modifiers());
        // Straight to the window's handler: through the application, the
        // drop would go back to the control that took the drag.
        static_cast<QObject*>(m_window)->event(&drop);
        if (drop.isAccepted())
            e->acceptProposedAction();
        // Consumed even when the window refused the drop, so the control does not insert it as
        // text.
        return true;
    }

private:
    QWidget* m_window;
};

} // namespace

void ForwardFileDrops(HWND hWindow)
{
    QWidget* window = Widget(hWindow);
    // The property keeps a second call from adding another forwarder; controls created after the
    // first call are not picked up.
    if (window == nullptr || window->property("norvane_forwards_drops").toBool())
        return;
    window->setProperty("norvane_forwards_drops", true);
    auto* forwarder = new DropForwarder(window, window);
    // The search is recursive and lists a parent before its children, so a viewport already
    // accepts drops when its own turn comes and gets the filter.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // A scroll area's drops arrive at its viewport.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(child))
            area->viewport()->setAcceptDrops(true);
        if (child->acceptDrops())
            child->installEventFilter(forwarder);
    }
}
