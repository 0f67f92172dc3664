// SPDX-License-Identifier: MIT
#include "question.h"

#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "qt_bridge.h"
#include "wnd.h"

using namespace ui_detail;

// Asks through a message box whose buttons are the caller's own. Each button is stored beside its
// result, and after the modal run the clicked button is looked up in that list; what RunModalOver
// returns is not used, as it does not carry the caller's numbers.
int AskQuestion(CWnd* pOwner, const CString& text, std::initializer_list<QuestionButton> buttons,
                int escapeResult, const CString& title)
{
    QWidget* parent = pOwner != nullptr ? Widget(pOwner->GetSafeHwnd()) : nullptr;
    QMessageBox box(parent);
    // The title given wins, then the owner's window title; with neither, the question itself
    // becomes the accessible name below.
    const QString caption = !title.IsEmpty()    ? ToQt(title)
                            : parent != nullptr ? parent->windowTitle()
                                                : QString();
    box.setWindowTitle(caption);
    box.setIcon(QMessageBox::Question);
    box.setText(ToQt(text));
    box.setAccessibleName(caption.isEmpty() ? ToQt(text) : caption);
    box.setAccessibleDescription(ToQt(text));

    std::vector<std::pair<QPushButton*, int>> results;
    QPushButton* escape = nullptr;
    // With Save 6, Discard 7, Cancel 2 and escapeResult 2, the roles are accept, destructive and
    // reject. An empty results list marks the first button, so the entry must be added last in the
    // loop.
    for (const QuestionButton& b : buttons) {
        // Roles only place the buttons; the answer is the button itself.
        auto* button = box.addButton(QString::fromUtf8(b.text), results.empty() ? QMessageBox::AcceptRole
                                                                : b.result == escapeResult
                                                                    ? QMessageBox::RejectRole
                                                                    : QMessageBox::DestructiveRole);
        button->setAccessibleName(QString::fromUtf8(b.text));
        if (results.empty())
            box.setDefaultButton(button);
        if (b.result == escapeResult)
            escape = button;
        results.emplace_back(button, b.result);
    }
    // Without a button of that answer, Escape still answers it.
    if (escape == nullptr) {
        // Qt's escape button must belong to the box, so a hidden one stands in and is listed with
        // escapeResult like the others.
        escape = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        escape->hide();
        results.emplace_back(escape, escapeResult);
    }
    box.setEscapeButton(escape);
    RunModalOver(box);
    for (const auto& [button, result] : results)
        if (box.clickedButton() == button)
            return result;
    // Reached when no listed button was clicked.
    return escapeResult;
}
