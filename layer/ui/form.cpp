// SPDX-License-Identifier: MIT
#include "form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "qt_bridge.h"
#include "wnd.h"

using namespace ui_detail;

namespace {

// Builds the modal form, the progress window and the file chooser from toolkit widgets, each
// placed over the owner's widget if there is one. The form makes one line of widgets per row, runs
// until a button, a menu entry or Escape closes it, then copies the widgets' state back into the
// caller's rows. The progress window doesn't block: the caller's loop has to call Step, which also
// handles waiting events and tells of a cancel. The file chooser can be answered by a hook in
// place of the window.
QWidget* OwnerWidget(CWnd* pOwner)
{
    return pOwner != nullptr ? Widget(pOwner->GetSafeHwnd()) : nullptr;
}

} // namespace

int RunForm(CWnd* pOwner, const CString& title, std::span<const char* const> choices,
            std::vector<FormRow>& rows, std::initializer_list<FormButton> buttons, int escapeResult,
            const char* menuButton, const std::vector<CString>& menu, int menuBase)
{
    QDialog dialog(OwnerWidget(pOwner));
    dialog.setWindowTitle(ToQt(title));
    dialog.setAccessibleName(ToQt(title));
    auto* layout = new QVBoxLayout(&dialog);
    auto* grid = new QGridLayout;
    // The dialog owns the widgets; these are plain pointers, valid while it lives. One of line and
    // lines is set, the other null; separator is null for rows that take none.
    struct Row {
        QCheckBox* check;
        QComboBox* choice;
        QLineEdit* line;
        QPlainTextEdit* lines;
        QLineEdit* separator;
    };
    std::vector<Row> widgets;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const FormRow& r = rows[i];
        const QString label = ToQt(r.label);
        Row w{new QCheckBox(label, &dialog), new QComboBox(&dialog), nullptr, nullptr, nullptr};
        w.check->setChecked(r.checked);
        w.check->setAccessibleName(label);
        for (const char* c : choices)
            w.choice->addItem(QString::fromUtf8(c));
        w.choice->setCurrentIndex(r.choice);
        w.choice->setAccessibleName(label + QStringLiteral(": action"));
        QWidget* text = nullptr;
        if (r.lines) {
            w.lines = new QPlainTextEdit(ToQt(r.text), &dialog);
            w.lines->setTabChangesFocus(true);
            w.lines->setFixedHeight(w.lines->fontMetrics().height() * 3 + 8);
            text = w.lines;
        } else {
            w.line = new QLineEdit(ToQt(r.text), &dialog);
            w.line->setMinimumWidth(w.line->fontMetrics().averageCharWidth() * 40);
            text = w.line;
        }
        text->setAccessibleName(label + QStringLiteral(": value"));
        // Typing a value is wanting it given.
        if (w.line)
            QObject::connect(w.line, &QLineEdit::textEdited, w.check, [c = w.check] { c->setChecked(true); });
        // This signal also comes for changes made by code, unlike textEdited above; having the
        // focus stands in for the user typing.
        if (w.lines)
            QObject::connect(w.lines, &QPlainTextEdit::textChanged, w.check, [c = w.check, e = w.lines] {
                if (e->hasFocus())
                    c->setChecked(true);
            });
        const int row = static_cast<int>(i);
        grid->addWidget(w.check, row, 0);
        grid->addWidget(w.choice, row, 1);
        grid->addWidget(text, row, 2);
        if (r.separatedChoices != 0) {
            w.separator = new QLineEdit(ToQt(r.separator), &dialog);
            w.separator->setAccessibleName(label + QStringLiteral(": separator"));
            w.separator->setToolTip(
                QStringLiteral("Between the photo's text and the one appended or prepended"));
            w.separator->setPlaceholderText(QStringLiteral("separator"));
            w.separator->setFixedWidth(w.separator->fontMetrics().averageCharWidth() * 10);
            grid->addWidget(w.separator, row, 3);
            // Bit n stands for choice n: with bits 6 (binary 110) choices 1 and 2 take a separator
            // and choice 0 doesn't. The range test comes first because the combo box gives -1 for
            // no choice, and a shift by that or by 32 is undefined.
            const auto enable = [sep = w.separator, bits = r.separatedChoices](int choice) {
                sep->setEnabled(choice >= 0 && choice < 32 && (bits >> choice & 1u) != 0);
            };
            // The signal comes only on later changes, so the first state is set by hand.
            enable(r.choice);
            QObject::connect(w.choice, &QComboBox::currentIndexChanged, w.separator, enable);
        }
        widgets.push_back(w);
    }
    // The rows scroll where they are taller than most of the screen, so
    // that the buttons stay in reach; the focus, moved by Tab, stays in
    // sight.
    auto* rowsWidget = new QWidget;
    rowsWidget->setLayout(grid);
    auto* scroll = new QScrollArea(&dialog);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes from row to row, as without it
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(rowsWidget);
    const QScreen* screen = dialog.screen() != nullptr ? dialog.screen() : QGuiApplication::primaryScreen();
    // With 1080 usable pixels the minimum height stops at 810; fewer rows take just what they
    // need.
    const int room = screen != nullptr ? screen->availableGeometry().height() * 3 / 4 : 600;
    const QSize rowsSize = rowsWidget->sizeHint();
    // Sideways scrolling is off, so the width leaves room for the upright bar beside the rows.
    scroll->setMinimumWidth(rowsSize.width() + scroll->verticalScrollBar()->sizeHint().width());
    scroll->setMinimumHeight(std::min(rowsSize.height(), room));
    layout->addWidget(scroll);
    auto* row = new QHBoxLayout;
    // Stays as it is when the dialog closes without a button or menu entry. The handlers below
    // write to it by reference, which holds because the dialog runs and ends within this function.
    int result = escapeResult;
    QPushButton* first = nullptr;
    for (const FormButton& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), &dialog);
        button->setAutoDefault(false);
        button->setAccessibleName(QString::fromUtf8(b.text));
        const int r = b.result;
        QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &result, r] {
            result = r;
            dialog.accept();
        });
        row->addWidget(button);
        first = first ? first : button;
        // Compared as text, as two equal literals may have different addresses.
        if (menuButton != nullptr && std::string_view(menuButton) == b.text) {
            auto* m = new QMenu(button);
            for (std::size_t i = 0; i < menu.size(); ++i) {
                QAction* a = m->addAction(ToQt(menu[i]));
                const int r2 = menuBase + static_cast<int>(i);
                QObject::connect(a, &QAction::triggered, &dialog, [&dialog, &result, r2] {
                    result = r2;
                    dialog.accept();
                });
            }
            button->setEnabled(!menu.empty());
            button->setMenu(m);
        }
    }
    layout->addLayout(row);
    if (first)
        first->setDefault(true);
    RunModalOver(dialog);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& w = widgets[i];
        rows[i].checked = w.check->isChecked();
        rows[i].choice = w.choice->currentIndex();
        if (w.separator != nullptr && w.separator->text() != ToQt(rows[i].separator))
            rows[i].separator = FromQt(w.separator->text());
        const QString text = w.line ? w.line->text() : w.lines->toPlainText();
        // Text the user left alone is not written back, so its bytes stay as they were even where
        // the conversion to the toolkit's string and back would change them.
        if (text != ToQt(rows[i].text))
            rows[i].text = FromQt(text);
    }
    return result;
}

struct CProgress::Impl {
    QProgressDialog dialog;
    // Turns null by itself if the owner's widget is deleted while the work goes on.
    QPointer<QWidget> owner;
    explicit Impl(QWidget* parent) : dialog(parent), owner(parent) {}
};

CProgress::CProgress(CWnd* pOwner, const CString& text, int total)
    : m(std::make_unique<Impl>(OwnerWidget(pOwner)))
{
    m->dialog.setLabelText(ToQt(text));
    m->dialog.setAccessibleName(ToQt(text));
    m->dialog.setCancelButtonText(QStringLiteral("Cancel"));
    m->dialog.setRange(0, total);
    // Shown at once; the toolkit would otherwise wait to see whether the work takes long.
    m->dialog.setMinimumDuration(0);
    m->dialog.setWindowModality(Qt::WindowModal);
    // Otherwise the dialog would reset and hide itself on reaching total, while the caller may
    // still be at work; here it goes with the object.
    m->dialog.setAutoReset(false);
    m->dialog.setAutoClose(false);
    m->dialog.setValue(0);
    m->dialog.show();
    QApplication::processEvents();
}

CProgress::~CProgress()
{
    m->dialog.hide();
    if (m->owner != nullptr && m->owner->isVisible())
        m->owner->activateWindow();
}

bool CProgress::Step(int done)
{
    m->dialog.setValue(done);
    QApplication::processEvents();
    return !m->dialog.wasCanceled();
}

namespace {
ui_testing::ChooseFileHook g_chooseFileHook = nullptr;
}

void ui_testing::SetChooseFileHook(ChooseFileHook hook)
{
    g_chooseFileHook = hook;
}

// Without a hook, path goes in as the place where the window starts and is written only when a
// file was chosen; after a cancel it is unchanged.
bool ChooseFile(CWnd* pOwner, bool save, const CString& title, const char* filter, CString& path)
{
    if (g_chooseFileHook != nullptr)
        return g_chooseFileHook(save, path);
    // The toolkit's own window, the same on every desktop (and reachable
    // by the tests).
    QFileDialog dialog(OwnerWidget(pOwner), ToQt(title), ToQt(path), QString::fromUtf8(filter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A name typed without a suffix is given .json.
    if (save)
        dialog.setDefaultSuffix(QStringLiteral("json"));
    dialog.setAccessibleName(ToQt(title));
    if (RunModalOver(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = CString(QFile::encodeName(dialog.selectedFiles().first()).toStdString());
    return true;
}
