// SPDX-License-Identifier: MIT
// The program as it ships (application object, dialog, layer, entry), ended
// at its first painted frame.
#include "first_paint.h"

Q_COREAPP_STARTUP_FUNCTION(InstallFirstPaintExit)
