// SPDX-License-Identifier: MIT
// The program as it ships, started with a photo (`norvane_next_photo FILE`),
// timing its steps to the next photo and back (NORVANE_STEPS, default 10).
#include <QCoreApplication>

#include "preview.h"
#include "step_timer.h"

namespace {

StepTimer* g_timer = nullptr;

// The preview calls this from its paint, as it has decoded the photo.
void OnPreview(bool, int, int)
{
    if (g_timer != nullptr)
        g_timer->Painting();
}

void InstallStepTimer()
{
    const QByteArray steps = qgetenv("NORVANE_STEPS");
    g_timer = new StepTimer(steps.isEmpty() ? 10 : steps.toInt());
    ui_testing::SetPreviewHook(&OnPreview);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallStepTimer)
