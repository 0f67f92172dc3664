// SPDX-License-Identifier: MIT
#include "lines_edit.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>

#include "completion_list.h"

namespace ui_detail {

LinesEdit::LinesEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(1);
    // A file dropped on it is for the dialog to load, not text to insert.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
}

void LinesEdit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ShiftModifier) == 0) {
        // Enter is the dialog's ("Show Me!"), as in every other box; the
        // typed text stands, whatever was on offer.
        event->ignore();
        return;
    }
    if (enter) {
        textCursor().insertText(QStringLiteral("\n"));
        return;
    }
    const QString before = toPlainText();
    QPlainTextEdit::keyPressEvent(event);
    // What the user typed or deleted; the program's own texts offer nothing.
    if (toPlainText() != before)
        if (CompletionList* list = CompletionList::Of(this))
            list->Update();
}

void LinesEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    // Room for one line only: it scrolls sideways as a one-line box does,
    // its line in the middle; more room wraps the text over the lines.
    const int line = fontMetrics().lineSpacing() + 2;
    const int inner = contentsRect().height();
    const bool oneLine = inner < 2 * line;
    setLineWrapMode(oneLine ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(oneLine ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    const int spare = oneLine ? std::max(0, inner - line) : 0;
    setViewportMargins(0, spare / 2, 0, spare - spare / 2);
}

} // namespace ui_detail
