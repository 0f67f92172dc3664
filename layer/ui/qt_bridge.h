// SPDX-License-Identifier: MIT
// Inside the layer only: what the handles stand for in Qt, and the one
// door through which the toolkit's events enter the program's code.
#pragma once

#include <vector>

#include <QDialog>
#include <QIcon>
#include <QPainter>
#include <QString>
#include <QWidget>

#include "byte_string.h"
#include "ui_types.h"

class CWnd;
class QCompleter;
class QLineEdit;

struct HICON__ {
    QIcon icon;
};

struct HDROP__ {
    std::vector<CString> files;
};

namespace ui_detail {

inline QWidget* Widget(HWND h)
{
    return reinterpret_cast<QWidget*>(h);
}
inline HWND Handle(QWidget* w)
{
    return reinterpret_cast<HWND>(w);
}
inline QPainter* Painter(HDC h)
{
    return reinterpret_cast<QPainter*>(h);
}
inline HDC Handle(QPainter* p)
{
    return reinterpret_cast<HDC>(p);
}

// Byte strings to and from the texts the widgets show.
QString ToQt(const CString& bytes);
CString FromQt(const QString& text);

// Sends the message to the window. An exception that leaves the handler
// is met here, as the last line of defence: a CFileException shows a
// message box naming the file and the reason, and the dialog goes on.
LRESULT Dispatch(CWnd* pWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// Runs a window of the layer's own (a question, an input box) modally over
// the dialog it belongs to and gives its result. When it closes, the
// dialog is the active window again, its focus where it was: a window
// manager would see to that, but on a bare X server nobody does, and every
// key that followed would reach no window at all.
int RunModalOver(QDialog& box);

// Offers the words in a list under the box while it is typed in
// (completion_list.h); each call replaces the words offered before.
// separators: where the next of several items in one box begins.
void OfferCompletion(QWidget* box, const std::vector<CString>& words, const char* separators = "");

// The control id a widget was made for (-1 for none).
int ControlId(const QWidget* w);

// The dialog's top-level widget.
class DialogWidget : public QDialog {
public:
    explicit DialogWidget(CWnd* owner, QWidget* parent = nullptr);

    void Finish(int result) { QDialog::done(result); }
    QPaintEvent* CurrentPaintEvent() const { return m_paintEvent; }
    bool m_acceptFiles = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void reject() override;
    void accept() override;

private:
    CWnd* m_owner;
    QPaintEvent* m_paintEvent = nullptr;
};

} // namespace ui_detail
