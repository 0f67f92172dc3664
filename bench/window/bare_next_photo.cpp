// SPDX-License-Identifier: MIT
// The yardstick for a step to the next photo: the plain Qt dialog of
// bare_first_paint with a picture beside it, written directly against Qt
// Widgets and the core. Ctrl+Page Down and Ctrl+Page Up load the next and
// previous JPEG of the folder: the core reads its IPTC data into the boxes
// and lists, Qt's reader decodes the photo at the picture's size.
#include <QCollator>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <vector>

#include "iptc_data.h"
#include "iptc_fields.h"
#include "resource.h"
#include "resources.h"
#include "step_timer.h"

namespace {

// Main builds the widgets from the dialog template, lists the folder in order and queues the first
// Load. Load fills the widgets and raises the fresh flag, and the event filter on the picture
// turns the first paint after it into one call to the StepTimer. That prints the step's time and
// presses the next key, whose shortcut calls Load again, until the timer ends the process. The
// timer and picture pointers must be set before the first Load, as neither is checked later.
struct Bare {
    QDialog dialog;
    std::vector<QLineEdit*> edits;
    std::vector<QListWidget*> lists;
    QLabel* picture = nullptr;
    QStringList folder;
    int at = 0;
    bool fresh = false;
    StepTimer* timer = nullptr;

    void Load(int index)
    {
        at = index;
        const QString path = folder.at(index);
        CIptcData record;
        record.LoadFromFile(CString(QFile::encodeName(path).toStdString()));
        // The first page's text rows come first, then its lists.
        for (std::size_t i = 0; i < edits.size() && i < kFirstMoreRow; ++i)
            edits[i]->setText(QString::fromStdString(record.Text(i).Str()));
        // Lists take the rows right after the boxes: with 3 boxes, list 0 shows row 3. Both loops
        // stop at kFirstMoreRow.
        for (std::size_t i = 0; i < lists.size() && edits.size() + i < kFirstMoreRow; ++i) {
            // addItem appends, so the previous photo's items would stay without this.
            lists[i]->clear();
            for (const CString& item : record.Items(edits.size() + i))
                lists[i]->addItem(QString::fromStdString(item.Str()));
        }
        QImageReader reader(path);
        reader.setAutoTransform(true);
        // Must come before read(), so that the decoder can scale as it decodes. A 6000x4000 photo
        // in a 300x300 picture is read at 300x200.
        reader.setScaledSize(reader.size().scaled(picture->size(), Qt::KeepAspectRatio));
        picture->setPixmap(QPixmap::fromImage(reader.read()));
        // setPixmap only schedules a paint, so the flag is up before that paint arrives.
        fresh = true;
    }

    bool eventFilter(QObject* watched, QEvent* event)
    {
        if (watched == picture && event->type() == QEvent::Paint && fresh) {
            // Later repaints of the same photo are not counted as steps.
            fresh = false;
            timer->Painting();
        }
        // The label still has to paint itself.
        return false;
    }
};

// Bare is no QObject and cannot be installed as a filter itself. This one forwards to it by
// reference, so the Bare must outlive it.
class Filter : public QObject {
public:
    explicit Filter(Bare& bare) : m_bare(bare) {}
    bool eventFilter(QObject* watched, QEvent* event) override { return m_bare.eventFilter(watched, event); }

private:
    Bare& m_bare;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QByteArray steps = qgetenv("NORVANE_STEPS");
    // Text that is no number gives 0 steps: the process ends after the first photo, with no time
    // printed.
    StepTimer timer(steps.isEmpty() ? 10 : steps.toInt());
    Bare bare;
    bare.timer = &timer;
    const DialogTemplate* t = FindDialogResource(IDD_MAIN);
    QFont font = bare.dialog.font();
    font.setPointSize(8);
    bare.dialog.setFont(font);
    const int bx = 7, by = 13; // the base units of the desktop font here
    for (const DialogItemTemplate& item : t->items) {
        QWidget* w = nullptr;
        const QString text = QString::fromUtf8(item.text);
        switch (item.cls) {
        case ControlClass::Button:
            if ((item.style & BS_TYPEMASK) == BS_GROUPBOX)
                w = new QGroupBox(text, &bare.dialog);
            else
                w = new QPushButton(text, &bare.dialog);
            break;
        case ControlClass::Edit: w = new QLineEdit(&bare.dialog); break;
        case ControlClass::Static: w = new QLabel(text, &bare.dialog); break;
        case ControlClass::ListBox: w = new QListWidget(&bare.dialog); break;
        case ControlClass::ComboBox: w = new QComboBox(&bare.dialog); break;
        }
        // Multiplying before dividing rounds once: x = 10 gives 70 / 4 = 17, where 10 / 4 * 7
        // would give 14.
        w->setGeometry(item.x * bx / 4, item.y * by / 8, item.cx * bx / 4, item.cy * by / 8);
        if (item.id == IDC_PREVIEW) {
            bare.picture = static_cast<QLabel*>(w);
            bare.picture->setAlignment(Qt::AlignCenter);
        } else if (item.cls == ControlClass::Edit && item.id != IDC_FILE_PATH) {
            // Load pairs box i with row i, so template order matters, and the path box would shift
            // the rows after it.
            bare.edits.push_back(static_cast<QLineEdit*>(w));
        } else if (item.cls == ControlClass::ListBox) {
            bare.lists.push_back(static_cast<QListWidget*>(w));
        }
    }
    if (bare.picture == nullptr)
        return 2;
    Filter filter(bare);
    bare.picture->installEventFilter(&filter);

    const QFileInfo first(QString::fromLocal8Bit(argv[1]));
    QDir dir = first.absoluteDir();
    QStringList names = dir.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}, QDir::Files);
    QCollator collator(QLocale(QLocale::English, QLocale::UnitedStates));
    // Digits compare as numbers: img2 sorts before img10.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), collator);
    for (const QString& n : names)
        bare.folder << dir.filePath(n);
    // -1 when the file is not among the listed names, such as a PNG; the first photo is then
    // loaded.
    const int start = static_cast<int>(names.indexOf(first.fileName()));

    auto* next = new QShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_PageDown), &bare.dialog);
    QObject::connect(next, &QShortcut::activated, &bare.dialog, [&] {
        if (bare.at + 1 < bare.folder.size())
            bare.Load(bare.at + 1);
    });
    auto* previous = new QShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_PageUp), &bare.dialog);
    QObject::connect(previous, &QShortcut::activated, &bare.dialog, [&] {
        if (bare.at > 0)
            bare.Load(bare.at - 1);
    });
    bare.dialog.setWindowTitle(QString::fromUtf8(t->caption));
    bare.dialog.setFixedSize(t->cx * bx / 4, t->cy * by / 8);
    // Runs once exec() has started the event loop, after the dialog is shown.
    QTimer::singleShot(0, &bare.dialog, [&] { bare.Load(start < 0 ? 0 : start); });
    return bare.dialog.exec();
}
