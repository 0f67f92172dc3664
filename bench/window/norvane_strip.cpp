// SPDX-License-Identifier: MIT
// The program as it ships, started with the first photo of a large folder
// (`norvane_strip FILE`): prints, as CLOCK_REALTIME nanoseconds, when the
// strip was first painted with every photo of the folder in it, when the
// first NORVANE_VISIBLE (default 8) thumbnails had come in, and when the
// last had; then ends. bench/window/strip.sh turns them into times from
// the start of the process.
#include <QApplication>
#include <QEvent>
#include <QListWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "filmstrip.h"

namespace {

long long Now()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

int g_visible = 8;
int g_total = -1;
int g_described = 0;
std::vector<bool> g_seen;
int g_firstSeen = 0;
bool g_painted = false;
bool g_visibleDone = false;

void Finish()
{
    std::fflush(stdout);
    std::_Exit(0);
}

void OnDescribed(int row, bool)
{
    ++g_described;
    if (row < g_visible && row >= 0 && !g_seen[static_cast<std::size_t>(row)]) {
        g_seen[static_cast<std::size_t>(row)] = true;
        if (++g_firstSeen == g_visible && !g_visibleDone) {
            g_visibleDone = true;
            std::printf("visible %lld\n", Now());
        }
    }
    if (g_total > 0 && g_described == g_total) {
        std::printf("all %lld\n", Now());
        Finish();
    }
}

class StripPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (g_painted || event->type() != QEvent::Paint)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        auto* strip = w != nullptr ? qobject_cast<QListWidget*>(w->parentWidget()) : nullptr;
        if (strip != nullptr && strip->accessibleName() == QStringLiteral("Filmstrip") &&
            strip->count() > 0) {
            g_painted = true;
            g_total = strip->count();
            std::printf("painted %lld %d\n", Now(), g_total);
            if (g_described == g_total)
                Finish();
        }
        return false;
    }
};

void Install()
{
    const QByteArray visible = qgetenv("NORVANE_VISIBLE");
    if (!visible.isEmpty())
        g_visible = visible.toInt();
    g_seen.assign(static_cast<std::size_t>(g_visible), false);
    ui_testing::SetStripHook(&OnDescribed);
    QCoreApplication::instance()->installEventFilter(new StripPaint);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)
