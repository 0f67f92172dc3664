// SPDX-License-Identifier: MIT
#include "filmstrip.h"

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QThreadPool>
#include <atomic>
#include <memory>

#include "qt_bridge.h"

using namespace ui_detail;

namespace {

// Shows a folder's photos as a one-row list widget and fills in the thumbnails and marks from a
// thread pool. Filling the strip adds the rows at once with a blank icon, then queues one job per
// row; each job makes its image off the window's thread and posts the result back to it. A
// generation counter shared by the widget and its jobs is raised at each new folder and at
// destruction, so late results are dropped. Row changes made by code run under a quiet flag; the
// others go to the owner as a command.
ui_testing::StripHook g_stripHook = nullptr;

constexpr QSize kThumb(96, 72);
// The path as raw bytes, so that GetPath gives back just what came in, whatever the file name's
// encoding.
constexpr int kPathRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;
constexpr int kMarkRole = Qt::UserRole + 2; // set: the owner's mark
constexpr int kMarkTextRole = Qt::UserRole + 3;

// A photo's name on one line, shortened in the middle where it must be
// ("DSCF…0042.jpg"), and its mark on a line of its own under it, whole
// where it fits: the two never share one shortened text.
class StripDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(0, option.fontMetrics.height());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int line = option.fontMetrics.height();
        QStyleOptionViewItem above(option);
        above.rect.setBottom(above.rect.bottom() - line);
        QStyledItemDelegate::paint(painter, above, index);
        const QString mark = index.data(kMarkTextRole).toString();
        if (mark.isEmpty())
            return;
        const QRect at(option.rect.left(), option.rect.bottom() - line, option.rect.width(), line);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(at, Qt::AlignHCenter | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(mark, Qt::ElideRight, at.width()));
        painter->restore();
    }
};

QByteArray ToBytes(const CString& s)
{
    return QByteArray(s.GetString(), static_cast<qsizetype>(s.Size()));
}

// The thumbnail at the strip's size: the embedded one, or the photo
// decoded at a reduced scale (JPEG decodes at 1/8 with little work).
QImage Thumbnail(const std::string& jpeg, const QString& path)
{
    QImage image;
    if (!jpeg.empty())
        image.loadFromData(reinterpret_cast<const uchar*>(jpeg.data()), static_cast<int>(jpeg.size()),
                           "JPEG");
    if (image.isNull()) {
        QImageReader reader(path);
        const QSize full = reader.size();
        // The size comes from the header and must be set before reading: a 4000x3000 photo is
        // asked for at 96x72, a 3000x4000 one at 54x72. Without a known size the photo is decoded
        // whole and reduced below.
        if (full.isValid())
            reader.setScaledSize(full.scaled(kThumb, Qt::KeepAspectRatio));
        image = reader.read();
    }
    return image.isNull() ? image : image.scaled(kThumb, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

class StripWidget : public QListWidget {
public:
    StripWidget(QWidget* parent, CWnd* owner, int id) : QListWidget(parent), m_owner(owner), m_id(id)
    {
        setViewMode(QListView::IconMode);
        setFlow(QListView::LeftToRight);
        setWrapping(false);
        setMovement(QListView::Static);
        setResizeMode(QListView::Adjust);
        setUniformItemSizes(true);
        setIconSize(kThumb);
        // Room for the icon, two text lines (name and mark) and a margin: with lines of 16 pixels
        // a cell is 112 by 112.
        setGridSize(QSize(kThumb.width() + 16, kThumb.height() + 2 * fontMetrics().height() + 8));
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setAccessibleName(QStringLiteral("Filmstrip"));
        setTextElideMode(Qt::ElideMiddle);
        setItemDelegate(new StripDelegate(this));
        QPixmap blank(kThumb);
        blank.fill(palette().mid().color());
        m_blank = QIcon(blank);
        // A click (or the arrow keys) that makes another photo the current
        // one is the user's: the owner loads it.
        connect(this, &QListWidget::currentRowChanged, this, [this](int) {
            if (m_quiet)
                return;
            // Lets SetCurrentRow know that the owner is answering a notification. The old value is
            // restored afterwards, so a nested notification doesn't end the outer one early.
            const bool was = m_notifying;
            m_notifying = true;
            Dispatch(m_owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_id), FSN_CURRENT),
                     reinterpret_cast<LPARAM>(Handle(this)));
            m_notifying = was;
        });
    }
    // Jobs still queued or running hold the counter too; raising it makes them stop or drop their
    // result once the widget is gone.
    ~StripWidget() override { m_generation->fetch_add(1); }

    void SetPhotos(const std::vector<CString>& paths, const CFilmstrip::Describe& describe)
    {
        // fetch_add gives the value before the addition, so 1 is added to match what the counter
        // now holds: from 4 it goes to 5, and jobs that carry 4 are out of date.
        const unsigned generation = m_generation->fetch_add(1) + 1;
        // Clearing moves the current row, which must not reach the owner as a click.
        Quiet([&] { clear(); });
        m_pending = static_cast<int>(paths.size());
        setUpdatesEnabled(false);
        for (const CString& path : paths) {
            // For a path without a slash npos + 1 wraps to 0, and the whole path is the name.
            const QString name = ToQt(CString(path.Str().substr(path.Str().find_last_of('/') + 1)));
            auto* item = new QListWidgetItem(m_blank, name);
            item->setData(kPathRole, ToBytes(path));
            item->setData(kNameRole, name);
            item->setToolTip(name);
            addItem(item);
        }
        setUpdatesEnabled(true);
        // In the strip's order, so that the first photos come first.
        QPointer<StripWidget> self(this);
        auto counter = m_generation;
        for (int row = 0; row < static_cast<int>(paths.size()); ++row) {
            const CString path = paths[static_cast<std::size_t>(row)];
            // The job takes copies of the path and of describe, as it can outlive this call.
            // Several jobs may run at once, so describe must bear being called from several
            // threads together; they may also finish out of order, which is why each carries its
            // row.
            QThreadPool::globalInstance()->start([self, counter, generation, row, path, describe] {
                if (counter->load() != generation)
                    return; // another folder since
                std::string jpeg;
                CString mark;
                if (describe)
                    describe(path, jpeg, mark);
                QImage image = Thumbnail(jpeg, QString::fromLocal8Bit(path.GetString()));
                // Posted to the application object, not to the widget, which the window's thread
                // may delete while this job runs.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [self, counter, generation, row, image = std::move(image), mark] {
                        // Checked again on the window's thread: the folder may have changed, or
                        // the widget gone, while the image was made or the call waited.
                        if (self == nullptr || counter->load() != generation)
                            return;
                        self->Described(row, image, mark);
                    },
                    Qt::QueuedConnection);
            });
        }
    }

    void Described(int row, const QImage& image, const CString& mark)
    {
        // Counted before the row is looked up, so the count comes down even for a row that has no
        // item.
        --m_pending;
        QListWidgetItem* it = item(row);
        if (it == nullptr)
            return;
        if (!image.isNull()) {
            // The image is centred on a full-size transparent canvas, so icons of all shapes take
            // the same room: one of 54x72 is drawn at x 21, y 0.
            QPixmap framed(kThumb);
            framed.fill(Qt::transparent);
            QPainter p(&framed);
            p.drawImage((kThumb.width() - image.width()) / 2, (kThumb.height() - image.height()) / 2, image);
            p.end();
            it->setIcon(QIcon(framed));
        }
        // The file's own mark, unless the window has set one since.
        if (!it->data(kMarkRole).isValid())
            SetMark(row, ToQt(mark), false);
        if (g_stripHook != nullptr)
            g_stripHook(row, !image.isNull());
    }

    void SetMark(int row, const QString& mark, bool fromOwner = true)
    {
        QListWidgetItem* it = item(row);
        if (it == nullptr)
            return;
        // An empty mark from the owner is stored as well and counts as set, so a late job can't
        // bring the file's own mark back.
        if (fromOwner)
            it->setData(kMarkRole, mark);
        it->setData(kMarkTextRole, mark);
        // Read by a screen reader as one: the name, then the mark.
        const QString name = it->data(kNameRole).toString();
        it->setData(Qt::AccessibleTextRole, mark.isEmpty() ? name : name + QStringLiteral(", ") + mark);
    }

    QString Mark(int row) const
    {
        const QListWidgetItem* it = item(row);
        if (it == nullptr)
            return QString();
        return it->data(kMarkTextRole).toString();
    }

    // The owner set the current photo while told of the user's: a click
    // or key that goes on selecting after that notification must not
    // select another photo than the one set.
    void SetCurrentRow(int index)
    {
        Quiet([&] {
            clearSelection();
            setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
            if (QListWidgetItem* it = item(index))
                scrollToItem(it);
        });
        // Left for Settled to apply again after the running mouse or key event.
        if (m_notifying)
            m_setWhileNotifying = index;
    }

    template <typename F> void Quiet(F f)
    {
        const bool was = m_quiet;
        m_quiet = true;
        f();
        m_quiet = was;
    }

    int m_pending = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        Settled([&] { QListWidget::mousePressEvent(event); });
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        Settled([&] { QListWidget::mouseMoveEvent(event); });
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        Settled([&] { QListWidget::mouseReleaseEvent(event); });
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        Settled([&] { QListWidget::keyPressEvent(event); });
    }

private:
    // Runs the toolkit's handling of an event; where the owner set the
    // current photo meanwhile, that photo alone stays selected.
    template <typename F> void Settled(F f)
    {
        // Say a click picks row 7 and the owner, told of it, sets row 3. The list's own handling
        // then goes on and may select 7 again, so row 3 is applied once more after it. The reset
        // keeps an answer to an earlier event out of this one.
        m_setWhileNotifying = -1;
        f();
        if (m_setWhileNotifying >= 0 && selectionModel() != nullptr) {
            const int row = m_setWhileNotifying;
            m_setWhileNotifying = -1;
            Quiet([&] {
                clearSelection();
                setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
            });
        }
    }

    bool m_notifying = false;
    int m_setWhileNotifying = -1;
    CWnd* m_owner;
    int m_id;
    bool m_quiet = false;
    QIcon m_blank;
    std::shared_ptr<std::atomic<unsigned>> m_generation = std::make_shared<std::atomic<unsigned>>(0);
};

StripWidget* Strip(HWND h)
{
    // Null for a widget of another kind; the CFilmstrip methods then do nothing or give an empty
    // answer, 0 or -1.
    return dynamic_cast<StripWidget*>(Widget(h));
}

} // namespace

void ui_testing::SetStripHook(StripHook hook)
{
    g_stripHook = hook;
}

HWND CreateFilmstripControl(HWND hParent, CWnd* pOwner, int id)
{
    return Handle(new StripWidget(Widget(hParent), pOwner, id));
}

void CFilmstrip::SetPhotos(const std::vector<CString>& paths, Describe describe)
{
    if (StripWidget* s = Strip(m_hWnd))
        s->SetPhotos(paths, describe);
}

int CFilmstrip::GetCount() const
{
    StripWidget* s = Strip(m_hWnd);
    return s ? s->count() : 0;
}

CString CFilmstrip::GetPath(int index) const
{
    StripWidget* s = Strip(m_hWnd);
    const QListWidgetItem* it = s ? s->item(index) : nullptr;
    if (it == nullptr)
        return CString();
    const QByteArray b = it->data(kPathRole).toByteArray();
    return CString(b.constData(), static_cast<std::size_t>(b.size()));
}

int CFilmstrip::Find(const CString& path) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetPath(i) == path)
            return i;
    return -1;
}

int CFilmstrip::GetCurrent() const
{
    StripWidget* s = Strip(m_hWnd);
    return s ? s->currentRow() : -1;
}

void CFilmstrip::SetCurrent(int index)
{
    if (StripWidget* s = Strip(m_hWnd))
        s->SetCurrentRow(index);
}

std::vector<int> CFilmstrip::GetSelection() const
{
    std::vector<int> rows;
    if (StripWidget* s = Strip(m_hWnd))
        for (const QModelIndex& i : s->selectionModel()->selectedIndexes())
            rows.push_back(i.row());
    // The selection model gives the rows in no set order; callers get them ascending.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CFilmstrip::SetMark(int index, const CString& mark)
{
    if (StripWidget* s = Strip(m_hWnd))
        s->SetMark(index, ToQt(mark));
}

CString CFilmstrip::GetMark(int index) const
{
    StripWidget* s = Strip(m_hWnd);
    return s ? FromQt(s->Mark(index)) : CString();
}

int CFilmstrip::GetPending() const
{
    StripWidget* s = Strip(m_hWnd);
    return s ? s->m_pending : 0;
}
