// SPDX-License-Identifier: MIT
// Reaching and driving the main dialog's controls from the window tests:
// a control by its id, its text, a click on a button, and the few
// conversions the tests compare with. Header only, like dialog_runner.h,
// so that the support library itself needs no Qt.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QtTest>
#include <string>

#include "iptc_data.h"
#include "main_dlg.h"
#include "resource.h"
#include "string_list.h"
#include "ui_testing.h"

namespace fixture {

// The widget of the dialog's control with that id; null where there is none.
inline QWidget* Control(CMainDlg& dlg, int id)
{
    CWnd* item = dlg.GetDlgItem(id);
    return item ? ui_testing::WidgetOf(item->GetSafeHwnd()) : nullptr;
}
inline QLineEdit* Edit(CMainDlg& dlg, int id)
{
    return qobject_cast<QLineEdit*>(Control(dlg, id));
}
// Caption and Special Instructions: boxes of several lines.
inline QPlainTextEdit* Lines(CMainDlg& dlg, int id)
{
    return qobject_cast<QPlainTextEdit*>(Control(dlg, id));
}
// The text a box shows, of one line or of several.
inline QString BoxText(CMainDlg& dlg, int id)
{
    if (QPlainTextEdit* lines = Lines(dlg, id))
        return lines->toPlainText();
    return Edit(dlg, id)->text();
}
inline QListWidget* List(CMainDlg& dlg, int id)
{
    return qobject_cast<QListWidget*>(Control(dlg, id));
}
inline QPushButton* Button(CMainDlg& dlg, int id)
{
    return qobject_cast<QPushButton*>(Control(dlg, id));
}
inline QWidget* Window(CMainDlg& dlg)
{
    return ui_testing::WidgetOf(dlg.GetSafeHwnd());
}
inline QString Status(CMainDlg& dlg)
{
    return qobject_cast<QLabel*>(Control(dlg, IDC_STATUS))->text();
}
// The list's rows, top to bottom.
inline QStringList Items(CMainDlg& dlg, int id)
{
    QStringList out;
    QListWidget* list = List(dlg, id);
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}
inline void Click(CMainDlg& dlg, int id)
{
    QTest::mouseClick(Button(dlg, id), Qt::LeftButton);
}

inline QStringList ToList(const CStringArray& a)
{
    QStringList out;
    for (const CString& s : a)
        out << QString::fromStdString(s.Str());
    return out;
}

// The file's caption data as the core reads it; a failed load is logged
// and gives what was read.
inline CIptcData LoadRecord(const std::string& path)
{
    CIptcData record;
    IptcOutcome outcome;
    if (!record.LoadFromFile(CString(path), &outcome))
        qWarning("load of %s: %s", path.c_str(), outcome.Message().c_str());
    return record;
}

} // namespace fixture
