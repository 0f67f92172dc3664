// SPDX-License-Identifier: MIT
// The edit box of a long text (a caption): one line, as the other boxes,
// at the size the template gives it; its text wrapped over several lines
// where the window gives it more height.
#pragma once

#include <QCompleter>
#include <QPlainTextEdit>

namespace ui_detail {

class LinesEdit : public QPlainTextEdit {
public:
    explicit LinesEdit(QWidget* parent);

    // Offered inline while typing at the end, as a one-line box offers its
    // completer's words.
    void SetCompleter(QCompleter* completer);
    QCompleter* Completer() const { return m_completer; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CompleteInline();

    QCompleter* m_completer = nullptr;
};

} // namespace ui_detail
