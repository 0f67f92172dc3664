// SPDX-License-Identifier: MIT
// Times the step to the next photo: once the preview has shown the first
// photo, presses Ctrl+Page Down in the window and takes the time until the
// preview has painted the next one; then Ctrl+Page Up back, and so on.
// Prints each step's time in microseconds, one a line, and ends the
// process.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

class StepTimer : public QObject {
public:
    explicit StepTimer(int steps) : m_steps(steps) {}

    // Called while the preview paints a photo it has not shown before.
    void Painting()
    {
        // Taken once the paint is done and on its way to the screen.
        QTimer::singleShot(0, this, [this] { Shown(); });
    }

private:
    void Shown()
    {
        if (m_done >= 0)
            std::printf("%lld\n", static_cast<long long>(m_clock.nsecsElapsed() / 1000));
        if (++m_done >= m_steps) {
            std::fflush(stdout);
            std::_Exit(0);
        }
        const Qt::Key key = m_done % 2 == 0 ? Qt::Key_PageDown : Qt::Key_PageUp;
        // A pause, so that each step starts from a window at rest.
        QTimer::singleShot(20, this, [this, key] {
            QWidget* window = QApplication::activeModalWidget();
            if (window == nullptr)
                window = QApplication::activeWindow();
            if (window == nullptr) {
                std::fprintf(stderr, "no window to step in\n");
                std::_Exit(1);
            }
            QWidget* target = window->focusWidget() != nullptr ? window->focusWidget() : window;
            m_clock.start();
            // As a keyboard sends it: the window's shortcuts see it first.
            QTest::keyClick(target, key, Qt::ControlModifier);
        });
    }

    int m_steps;
    int m_done = -1; // the first photo shown is the start, not a step
    QElapsedTimer m_clock;
};
