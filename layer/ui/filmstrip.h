// SPDX-License-Identifier: MIT
// CFilmstrip: the photos of a folder in one row, each its thumbnail and its
// file name with a mark ("no IPTC", "edited"). The row is there at once;
// the thumbnails and marks are made on other threads and come in as they
// are ready, so that neither a large folder nor slow disks hold up typing.
// A click makes a photo the current one (FSN_CURRENT to the owner);
// Shift- and Ctrl-click and Ctrl+A select several.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "byte_string.h"
#include "wnd.h"

class CFilmstrip : public CWnd {
public:
    // What a photo shows, found on a worker thread: the bytes of a JPEG
    // thumbnail (none: the photo itself is decoded, reduced) and its mark.
    using Describe = std::function<void(const CString& path, std::string& thumbnail, CString& mark)>;

    void SetPhotos(const std::vector<CString>& paths, Describe describe);
    int GetCount() const;
    CString GetPath(int index) const;
    int Find(const CString& path) const; // -1 when it is not in the strip

    // The current photo (-1: none); SetCurrent selects it alone and shows
    // it, without a notification.
    int GetCurrent() const;
    void SetCurrent(int index);
    std::vector<int> GetSelection() const;

    void SetMark(int index, const CString& mark);
    CString GetMark(int index) const;
    // The thumbnails and marks not yet made.
    int GetPending() const;
};

namespace ui_testing {
// Called on the window's thread as each photo of the strip is described
// (picture: a thumbnail was made).
using StripHook = void (*)(int row, bool picture);
void SetStripHook(StripHook hook);
} // namespace ui_testing

// The strip's widget, made by the dialog layer for a list box template
// control with LBS_FILMSTRIP.
HWND CreateFilmstripControl(HWND hParent, CWnd* pOwner, int id);
