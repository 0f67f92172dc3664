// SPDX-License-Identifier: MIT
#include "lines_edit.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>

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

void LinesEdit::SetCompleter(QCompleter* completer)
{
    if (m_completer != nullptr)
        m_completer->deleteLater();
    m_completer = completer;
}

void LinesEdit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ShiftModifier) == 0) {
        // Enter is the dialog's ("Show Me!"), as in every other box; a
        // completion on offer is taken as it stands.
        event->ignore();
        return;
    }
    if (enter) {
        textCursor().insertText(QStringLiteral("\n"));
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.front().isPrint() && (event->modifiers() & Qt::ControlModifier) == 0)
        CompleteInline();
}

void LinesEdit::CompleteInline()
{
    QTextCursor cursor = textCursor();
    if (m_completer == nullptr || cursor.hasSelection() || !cursor.atEnd())
        return;
    const QString text = toPlainText();
    m_completer->setCompletionPrefix(text);
    if (m_completer->completionCount() == 0)
        return;
    const QString found = m_completer->currentCompletion();
    if (found.size() <= text.size())
        return;
    // The completed part stays selected, to be typed over or taken.
    cursor.insertText(found.mid(text.size()));
    cursor.setPosition(static_cast<int>(text.size()), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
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
