// SPDX-License-Identifier: MIT
#include "preview.h"

#include <QAccessible>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "qt_bridge.h"

using namespace ui_detail;

namespace {

// Shows a photo in a widget that CPreview reaches through its window handle. Show only records the
// path and marks it pending; painting starts the decoding, which settles the state as a picture or
// "No preview" and reports it to the hook, if one is set. One flag shared by all previews records
// that a first frame has gone out, so only paints before that put the decoding off.
ui_testing::PreviewHook g_previewHook = nullptr;

class PreviewWidget : public QWidget {
public:
    explicit PreviewWidget(QWidget* parent) : QWidget(parent)
    {
        setAccessibleName(QStringLiteral("Preview"));
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

    void Show(const QString& path)
    {
        m_path = path;
        m_image = QImage();
        m_state = path.isEmpty() ? CPreview::State::Empty : CPreview::State::Pending;
        m_decodedFor = QSize();
        Describe();
        update();
    }

    CPreview::State State() const { return m_state; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The first frame of the window goes out without the photo; it is
        // decoded right after, and on every later paint at once.
        if (m_state == CPreview::State::Pending ||
            (m_state == CPreview::State::Picture && m_decodedFor != Target())) {
            if (s_windowPainted) {
                Decode();
            } else if (!m_decodeQueued) {
                // Several paints may come before the timer fires; the flag keeps them to one
                // queued call.
                m_decodeQueued = true;
                // A zero timer fires once control is back in the event loop, after this paint.
                // With this as its context, the call is dropped if the widget is destroyed first.
                QTimer::singleShot(0, this, [this] {
                    m_decodeQueued = false;
                    s_windowPainted = true;
                    update();
                });
            }
        }
        QPainter p(this);
        p.fillRect(rect(), palette().base());
        p.setPen(palette().mid().color());
        // The outline is drawn one pixel beyond a rectangle's width and height, so without the
        // adjustment its right and bottom edges would fall outside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        switch (m_state) {
        case CPreview::State::Picture: {
            // The image is in device pixels and the rectangle in logical ones, so it is fitted
            // again here. This also enlarges a photo smaller than the control, which Decode leaves
            // at its own size.
            const QSize shown = m_image.size().scaled(Inner().size(), Qt::KeepAspectRatio);
            QRect r(QPoint(0, 0), shown);
            r.moveCenter(Inner().center());
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(r, m_image);
            break;
        }
        case CPreview::State::NoPreview:
            p.setPen(palette().placeholderText().color());
            p.drawText(Inner(), Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("No preview"));
            break;
        case CPreview::State::Empty:
        case CPreview::State::Pending: break;
        }
    }

private:
    QRect Inner() const { return rect().adjusted(2, 2, -2, -2); }
    // The size to decode for, in device pixels: a widget of 204 by 154 has 200 by 150 inside its
    // border, which at a ratio of 2 makes 400 by 300. When it changes, the next paint decodes a
    // shown picture anew.
    QSize Target() const { return Inner().size() * devicePixelRatioF(); }

    void Decode()
    {
        QImageReader reader(m_path);
        reader.setAutoTransform(true);
        const QSize full = reader.size();
        QImage image;
        // With no known size or no room to draw in, nothing is read and the null image leads to
        // "No preview".
        if (full.isValid() && !Target().isEmpty()) {
            // The decoder scales while it decodes (a JPEG by its DCT), in
            // the file's orientation; the turn comes after.
            const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
            const QSize upright = turned ? full.transposed() : full;
            // A 4000 by 3000 file that is to be turned stands 3000 by 4000; in a target of 400 by
            // 300 it fits as 225 by 300, so the reader is asked for 300 by 225. The bound keeps
            // small photos from being enlarged in memory.
            QSize fit = upright.scaled(Target(), Qt::KeepAspectRatio).boundedTo(upright);
            // A very long, thin photo could round to a side of 0.
            fit = fit.expandedTo(QSize(1, 1));
            reader.setScaledSize(turned ? fit.transposed() : fit);
            image = reader.read();
        }
        m_decodedFor = Target();
        if (image.isNull()) {
            // Painting does not try again from this state; it lasts until Show is called.
            m_state = CPreview::State::NoPreview;
            m_image = QImage();
        } else {
            m_state = CPreview::State::Picture;
            m_image = image;
        }
        Describe();
        // Called after each decoding, so a resize can report the same photo again; a failure
        // reports 0 by 0.
        if (g_previewHook != nullptr)
            g_previewHook(m_state == CPreview::State::Picture, m_image.width(), m_image.height());
    }

    void Describe()
    {
        QString text;
        switch (m_state) {
        case CPreview::State::Picture:
            text = QStringLiteral("The photo %1").arg(QFileInfo(m_path).fileName());
            break;
        case CPreview::State::NoPreview: text = QStringLiteral("No preview"); break;
        default: break;
        }
        // Assistive technology is told only of a real change, not of each new decoding of the same
        // photo.
        if (accessibleDescription() != text) {
            setAccessibleDescription(text);
            QAccessibleEvent event(this, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&event);
        }
    }

    static inline bool s_windowPainted = false;
    QString m_path;
    QImage m_image;
    QSize m_decodedFor;
    CPreview::State m_state = CPreview::State::Empty;
    bool m_decodeQueued = false;
};

PreviewWidget* PreviewOf(HWND h)
{
    // Gives null for a null handle and for a widget of another kind, which the CPreview methods
    // test for.
    return dynamic_cast<PreviewWidget*>(Widget(h));
}

} // namespace

namespace ui_testing {
void SetPreviewHook(PreviewHook hook)
{
    g_previewHook = hook;
}
} // namespace ui_testing

HWND CreatePreviewControl(HWND hParent)
{
    return Handle(new PreviewWidget(Widget(hParent)));
}

void CPreview::ShowFile(const CString& path)
{
    if (PreviewWidget* w = PreviewOf(m_hWnd))
        w->Show(QFile::decodeName(QByteArray(path.GetString(), static_cast<qsizetype>(path.Size()))));
}

void CPreview::ShowNothing()
{
    if (PreviewWidget* w = PreviewOf(m_hWnd))
        w->Show(QString());
}

CPreview::State CPreview::GetState() const
{
    const PreviewWidget* w = PreviewOf(m_hWnd);
    return w != nullptr ? w->State() : State::Empty;
}
