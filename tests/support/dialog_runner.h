// SPDX-License-Identifier: MIT
// Driving a modal dialog from a test: the test's steps run as events of
// the dialog's own modal loop, once its window is on the screen. Header
// only, so that the support library itself needs no Qt.
#pragma once

#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <functional>

#include "dialog.h"
#include "ui_testing.h"

namespace fixture {

// Runs the body with the dialog's window inside its modal loop; ends the
// dialog with endCode afterwards if the body did not. Gives DoModal's
// result.
inline INT_PTR RunDialog(CDialog& dlg, const std::function<void(QWidget*)>& body, int endCode)
{
    QTimer::singleShot(0, [&] {
        QWidget* w = ui_testing::WidgetOf(dlg.GetSafeHwnd());
        if (w != nullptr && QTest::qWaitForWindowExposed(w))
            body(w);
        if (w != nullptr && w->isVisible())
            dlg.EndDialog(endCode);
    });
    return dlg.DoModal();
}

// The same for a body that finds the window itself; a dialog the body left
// open ends with -2, a code no button gives.
inline INT_PTR RunDialog(CDialog& dlg, const std::function<void()>& body)
{
    return RunDialog(
        dlg, [&](QWidget*) { body(); }, -2);
}

} // namespace fixture
