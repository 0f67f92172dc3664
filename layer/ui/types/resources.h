// SPDX-License-Identifier: MIT
// The module's resources as data: dialog templates and icon groups. The
// layer builds windows from them; the program's res/ part defines the two
// lookup functions at the end, and the application hands them to the layer
// (CWinApp::m_resources), so that the layer never links the resources.
#pragma once

#include <cstddef>
#include <span>

#include "ui_types.h"

// The window class of a template control; the kind within a class (group
// box or push button, default or not) comes from its style bits, so that a
// template row names a control by its class and style alone.
enum class ControlClass { Button, Edit, Static, ListBox, ComboBox };

struct DialogItemTemplate {
    ControlClass cls;
    int id; // -1 for a static control the code never addresses
    const char* text;
    short x, y, cx, cy; // dialog units
    DWORD style;
};

// The name a screen reader announces for a control, where the label in
// front of it in the template is not the right one.
struct AccessibleName {
    int id;
    const char* name;
};

struct DialogTemplate {
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy; // dialog units; cx and cy are the client area
    const char* caption;
    const char* faceName;
    WORD pointSize;
    std::span<const DialogItemTemplate> items; // template order, which is also tab order
    std::span<const AccessibleName> accessibleNames;
};

struct IconGroupResource {
    const unsigned char* data; // an .ico file image
    std::size_t size;
};

// Defined by the program's resources; null when there is no such resource.
const DialogTemplate* FindDialogResource(UINT id);
const IconGroupResource* FindIconResource(UINT id);

// The lookups as the layer is given them; a null lookup finds nothing.
struct ResourceLookup {
    const DialogTemplate* (*findDialog)(UINT id) = nullptr;
    const IconGroupResource* (*findIcon)(UINT id) = nullptr;
};
