// SPDX-License-Identifier: MIT
// Files dropped on a control of a window that accepts files: the window
// takes them (WM_DROPFILES), as if they were dropped beside the control.
// Without this an edit box takes a dropped file as text, its URL.
#pragma once

#include "ui_types.h"

// For every control of the window that takes drops of its own; once per
// window. A drop of text, not files, still goes to the control.
void ForwardFileDrops(HWND hWindow);
