// SPDX-License-Identifier: MIT
// The yardstick: a plain Qt dialog with the same 48 widgets at the same
// places, written directly against Qt Widgets, ended at its first painted
// frame.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "first_paint.h"
#include "resource.h"
#include "resources.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstallFirstPaintExit();
    const DialogTemplate* t = FindDialogResource(IDD_MAIN);
    QDialog dialog;
    QFont font = dialog.font();
    font.setPointSize(8);
    dialog.setFont(font);
    const int bx = 7, by = 13; // the base units of the desktop font here
    for (const DialogItemTemplate& item : t->items) {
        QWidget* w = nullptr;
        const QString text = QString::fromUtf8(item.text);
        switch (item.cls) {
        case ControlClass::Button:
            if ((item.style & BS_TYPEMASK) == BS_GROUPBOX)
                w = new QGroupBox(text, &dialog);
            else
                w = new QPushButton(text, &dialog);
            break;
        case ControlClass::Edit: w = new QLineEdit(&dialog); break;
        case ControlClass::Static: w = new QLabel(text, &dialog); break;
        case ControlClass::ListBox: w = new QListWidget(&dialog); break;
        case ControlClass::ComboBox: w = new QComboBox(&dialog); break;
        }
        w->setGeometry(item.x * bx / 4, item.y * by / 8, item.cx * bx / 4, item.cy * by / 8);
    }
    dialog.setWindowTitle(QString::fromUtf8(t->caption));
    dialog.setFixedSize(t->cx * bx / 4, t->cy * by / 8);
    return dialog.exec();
}
