// SPDX-License-Identifier: MIT
// The words a box offers as it is typed: a list under the box of the words
// that begin with what was typed, never written into the box until taken.
// Tab or a click takes the highlighted word, the arrow keys move the
// highlight, Escape closes the list, Enter leaves the typed text as it is
// and goes on to the dialog. Where separators are given (a box of several
// keywords), the words complete the part after the last separator.
#pragma once

#include <QListWidget>
#include <QPointer>
#include <QStringList>

namespace ui_detail {

class CompletionList : public QObject {
public:
    // On a QLineEdit or a QPlainTextEdit; one list a box, made again on
    // each call.
    static CompletionList* Attach(QWidget* box, const QStringList& words,
                                  const QString& separators = QString());
    static CompletionList* Of(QWidget* box);

    void SetWords(const QStringList& words) { m_words = words; }
    // Fills the list from the text before the cursor; hides it when no
    // word begins with it. Called after each key the user types.
    void Update();
    void Hide();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CompletionList(QWidget* box, const QStringList& words, const QString& separators);
    // Where the part being completed begins, and the box's text.
    int PartStart(const QString& text) const;
    QString Text() const;
    void Take(const QString& word);

    QWidget* m_box;
    QStringList m_words;
    QString m_separators;
    QPointer<QListWidget> m_list;
};

} // namespace ui_detail
