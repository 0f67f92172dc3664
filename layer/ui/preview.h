// SPDX-License-Identifier: MIT
// CPreview: a control that shows a photo scaled to fit, or "No preview"
// when the file cannot be decoded. The photo is decoded at the size it is
// shown at, never before the window's first frame is on the screen, so
// neither a large photo nor the decoder's start-up delays the window.
#pragma once

#include "byte_string.h"
#include "wnd.h"

class CPreview : public CWnd {
public:
    // Shows the photo at path (decoded when the control next paints).
    void ShowFile(const CString& path);
    // Shows nothing: no photo has been loaded.
    void ShowNothing();

    // What the control shows now, for tests and assistive technology:
    // nothing yet, a photo, or "No preview".
    enum class State { Empty, Pending, Picture, NoPreview };
    State GetState() const;
};

// The preview's widget, made by the dialog layer for a template control of
// the kind, as a child of hParent (a window of its own when null).
HWND CreatePreviewControl(HWND hParent);

namespace ui_testing {
// Called whenever the preview has decoded a photo (picture true, with the
// decoded size) or found that it cannot (false).
using PreviewHook = void (*)(bool picture, int width, int height);
void SetPreviewHook(PreviewHook hook);
} // namespace ui_testing
