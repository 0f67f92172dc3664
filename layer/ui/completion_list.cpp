// SPDX-License-Identifier: MIT
#include "completion_list.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace ui_detail {

namespace {

constexpr const char* kListProperty = "norvane_completion_list";
constexpr int kRowsShown = 6;

} // namespace

CompletionList::CompletionList(QWidget* box, const QStringList& words, const QString& separators)
    : QObject(box), m_box(box), m_words(words), m_separators(separators)
{
    m_words.removeDuplicates();
    box->installEventFilter(this);
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        connect(edit, &QLineEdit::textEdited, this, [this] { Update(); });
}

CompletionList* CompletionList::Attach(QWidget* box, const QStringList& words, const QString& separators)
{
    if (CompletionList* old = Of(box)) {
        old->SetWords(words);
        old->m_separators = separators;
        old->m_words.removeDuplicates();
        old->Hide();
        return old;
    }
    auto* list = new CompletionList(box, words, separators);
    box->setProperty(kListProperty, QVariant::fromValue(static_cast<QObject*>(list)));
    return list;
}

CompletionList* CompletionList::Of(QWidget* box)
{
    return box == nullptr ? nullptr
                          : static_cast<CompletionList*>(box->property(kListProperty).value<QObject*>());
}

QString CompletionList::Text() const
{
    if (auto* edit = qobject_cast<QLineEdit*>(m_box))
        return edit->text().left(edit->cursorPosition());
    if (auto* lines = qobject_cast<QPlainTextEdit*>(m_box))
        return lines->toPlainText().left(lines->textCursor().position());
    return QString();
}

int CompletionList::PartStart(const QString& text) const
{
    int start = 0;
    for (int i = 0; i < text.size(); ++i)
        if (m_separators.contains(text[i]))
            start = i + 1;
    while (start < text.size() && text[start].isSpace())
        ++start;
    return start;
}

void CompletionList::Update()
{
    const QString text = Text();
    const QString part = text.mid(PartStart(text));
    QStringList found;
    if (!part.isEmpty())
        for (const QString& w : m_words)
            if (w.size() > part.size() && w.startsWith(part, Qt::CaseInsensitive))
                found << w;
    if (found.isEmpty()) {
        Hide();
        return;
    }
    QWidget* window = m_box->window();
    if (m_list == nullptr) {
        // A child of the window, not a window of its own: it takes no
        // focus and no key from the box, and it shows at once.
        m_list = new QListWidget(window);
        m_list->setObjectName(QStringLiteral("completions"));
        m_list->setAccessibleName(QStringLiteral("Completions"));
        m_list->setFocusPolicy(Qt::NoFocus);
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        connect(m_list, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { Take(item->text()); });
    }
    m_list->clear();
    m_list->addItems(found);
    m_list->setCurrentRow(0);
    const int rows = static_cast<int>(std::min<qsizetype>(found.size(), kRowsShown));
    const int height = rows * m_list->sizeHintForRow(0) + 2 * m_list->frameWidth();
    const int width = std::max(m_box->width(), m_list->fontMetrics().averageCharWidth() * 24);
    QPoint at = m_box->mapTo(window, QPoint(0, m_box->height()));
    // Above the box where the window has no room below it.
    if (at.y() + height > window->height())
        at.setY(std::max(0, m_box->mapTo(window, QPoint(0, 0)).y() - height));
    at.setX(std::max(0, std::min(at.x(), window->width() - width)));
    m_list->setGeometry(at.x(), at.y(), width, height);
    m_list->raise();
    m_list->show();
}

void CompletionList::Hide()
{
    if (m_list != nullptr)
        m_list->hide();
}

void CompletionList::Take(const QString& word)
{
    const QString text = Text();
    const int start = PartStart(text);
    // As if typed: one step of Ctrl+Z takes it back.
    if (auto* edit = qobject_cast<QLineEdit*>(m_box)) {
        edit->setSelection(start, static_cast<int>(text.size()) - start);
        edit->insert(word);
        Q_EMIT edit->textEdited(edit->text());
    } else if (auto* lines = qobject_cast<QPlainTextEdit*>(m_box)) {
        QTextCursor cursor = lines->textCursor();
        cursor.setPosition(start, QTextCursor::KeepAnchor);
        cursor.insertText(word);
        lines->setTextCursor(cursor);
    }
    Hide();
    m_box->setFocus();
}

bool CompletionList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_box)
        return false;
    if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide) {
        Hide();
        return false;
    }
    if (event->type() != QEvent::KeyPress || m_list == nullptr || !m_list->isVisible())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const int row = m_list->currentRow();
    switch (key->key()) {
    case Qt::Key_Tab:
        if (key->modifiers() != Qt::NoModifier || row < 0)
            break;
        Take(m_list->item(row)->text());
        return true;
    case Qt::Key_Down: m_list->setCurrentRow(std::min(row + 1, m_list->count() - 1)); return true;
    case Qt::Key_Up: m_list->setCurrentRow(std::max(row - 1, 0)); return true;
    case Qt::Key_Escape: Hide(); return true;
    default: break;
    }
    // Enter and every other key: the typed text as it stands.
    Hide();
    return false;
}

} // namespace ui_detail
