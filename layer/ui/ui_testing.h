// SPDX-License-Identifier: MIT
// Seams for the layer's own tests and the program's dialog tests.
#pragma once

#include "byte_string.h"
#include "ui_types.h"

class QWidget;

namespace ui_testing {

// Called with the position of every icon drawn through CDC::DrawIcon.
using DrawIconHook = void (*)(int x, int y);
void SetDrawIconHook(DrawIconHook hook);

// Called with the control id and the new text whenever a label's change
// is announced to assistive technology.
using AnnounceHook = void (*)(int id, const CString& text);
void SetAnnounceHook(AnnounceHook hook);

// The toolkit's widget behind a window handle.
inline QWidget* WidgetOf(HWND hWnd)
{
    return reinterpret_cast<QWidget*>(hWnd);
}

} // namespace ui_testing
