// SPDX-License-Identifier: MIT
// Ends the process at the first paint of a top-level window, so that the
// time from exec to exit is the time from start to the first painted frame.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <cstdlib>

class FirstPaintExit : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w != nullptr && w->isWindow())
                std::_Exit(0);
        }
        return false;
    }
};

inline void InstallFirstPaintExit()
{
    QCoreApplication::instance()->installEventFilter(new FirstPaintExit);
}
