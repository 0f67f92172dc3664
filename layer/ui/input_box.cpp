// SPDX-License-Identifier: MIT
#include "input_box.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt_bridge.h"
#include "wnd.h"

using namespace ui_detail;

namespace {

// Builds two small modal dialogs on the stack, one for a single line and one for long text, and
// runs each through RunModalOver. Both take their parent from OwnerWidget, where a null owner
// gives a dialog without one, and their buttons from OkCancel. The caller's value is written only
// after the dialog was accepted and only when the shown text differs from what it started as, so
// pressing OK on an untouched text never sends its bytes through the conversion to Qt and back.
QWidget* OwnerWidget(CWnd* pOwner)
{
    return pOwner != nullptr ? Widget(pOwner->GetSafeHwnd()) : nullptr;
}

QDialogButtonBox* OkCancel(QDialog* dialog)
{
    // The dialog is the parent and deletes the box with its other children; callers only place it
    // in their layout.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

BOOL InputBox(CWnd* pOwner, const CString& title, const CString& prompt, CString& value,
              const std::vector<CString>& words, const char* separators)
{
    QDialog dialog(OwnerWidget(pOwner));
    dialog.setWindowTitle(ToQt(title));
    dialog.setAccessibleName(ToQt(title));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(ToQt(prompt), &dialog);
    auto* edit = new QLineEdit(ToQt(value), &dialog);
    edit->setAccessibleName(label->text());
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 40);
    if (!words.empty())
        OfferCompletion(edit, words, separators);
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(OkCancel(&dialog));
    edit->selectAll();
    if (RunModalOver(dialog) != QDialog::Accepted)
        return FALSE;
    // Compared as Qt text: bytes that the conversion cannot carry both ways would otherwise change
    // though nobody edited them.
    if (edit->text() != ToQt(value))
        value = FromQt(edit->text());
    return TRUE;
}

namespace {

// 2,100 bytes against 2,000 give "2,100 of 2,000 bytes (100 over the limit; saved whole all the
// same)"; exactly 2,000 adds no note. The subtraction is unsigned and stays behind the comparison,
// so it cannot wrap.
QString LengthText(qsizetype bytes, std::size_t limit)
{
    const QLocale c(QLocale::English, QLocale::UnitedStates); // 2,000
    QString text =
        QStringLiteral("%1 of %2 bytes")
            .arg(c.toString(static_cast<qlonglong>(bytes)), c.toString(static_cast<qulonglong>(limit)));
    if (static_cast<std::size_t>(bytes) > limit)
        text += QStringLiteral(" (%1 over the limit; saved whole all the same)")
                    .arg(c.toString(static_cast<qulonglong>(static_cast<std::size_t>(bytes) - limit)));
    return text;
}

} // namespace

BOOL EditLongText(CWnd* pOwner, const CString& title, CString& value, std::size_t limitBytes)
{
    QDialog dialog(OwnerWidget(pOwner));
    dialog.setWindowTitle(ToQt(title));
    dialog.setAccessibleName(ToQt(title));
    dialog.setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(&dialog);
    const QString original = ToQt(value);
    auto* edit = new QPlainTextEdit(original, &dialog);
    edit->setAccessibleName(ToQt(title));
    // Tab moves on to the buttons instead of inserting a tab character, so the keyboard can leave
    // the box.
    edit->setTabChangesFocus(true);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    const QFontMetrics fm = edit->fontMetrics();
    edit->setMinimumSize(fm.averageCharWidth() * 20, fm.lineSpacing() * 3);
    dialog.resize(fm.averageCharWidth() * 64, fm.lineSpacing() * 14);
    // What the box shows may differ from the value's text (line ends): that
    // is the unchanged state.
    const QString shown = edit->toPlainText();
    auto* length = new QLabel(&dialog);
    length->setAccessibleName(QStringLiteral("Length"));
    // An unchanged text counts the bytes it came from, as it is saved so.
    const auto update = [&] {
        const QString text = edit->toPlainText();
        // An edited text counts as UTF-8, so an "é" adds two bytes. value still holds the original
        // here, as it is not written until the dialog has closed.
        const qsizetype bytes = text == shown ? static_cast<qsizetype>(value.Size()) : text.toUtf8().size();
        length->setText(LengthText(bytes, limitBytes));
    };
    QObject::connect(edit, &QPlainTextEdit::textChanged, &dialog, update);
    // The text was set before the signal was connected, so the first count has to be made by hand.
    update();
    layout->addWidget(edit, 1);
    layout->addWidget(length);
    layout->addWidget(OkCancel(&dialog));
    edit->setFocus();
    edit->moveCursor(QTextCursor::Start);
    if (RunModalOver(dialog) != QDialog::Accepted)
        return FALSE;
    // Measured against shown, not original: a value with "\r\n" line ends reads back with "\n" and
    // would otherwise count as edited.
    if (edit->toPlainText() != shown)
        value = FromQt(edit->toPlainText());
    return TRUE;
}
