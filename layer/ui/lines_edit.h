// SPDX-License-Identifier: MIT
// The edit box of a long text (a caption): one line, as the other boxes,
// at the size the template gives it; its text wrapped over several lines
// where the window gives it more height.
#pragma once

#include <QPlainTextEdit>

namespace ui_detail {

class LinesEdit : public QPlainTextEdit {
public:
    explicit LinesEdit(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace ui_detail
