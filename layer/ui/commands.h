// SPDX-License-Identifier: MIT
// Ways to give a command besides a button: keys (an accelerator table),
// a control's context menu and a double-click. Each sends WM_COMMAND with
// the command's id (notification code 0, lParam the control) to the
// owner, whose message map handles it as it handles a button.
#pragma once

#include <span>

#include "ui_types.h"

class CWnd;

// Accelerator flags and the virtual keys the program's tables use.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;
constexpr WORD VK_RETURN = 0x0D;
constexpr WORD VK_PRIOR = 0x21; // Page Up
constexpr WORD VK_NEXT = 0x22;  // Page Down
constexpr WORD VK_INSERT = 0x2D;
constexpr WORD VK_DELETE = 0x2E;
constexpr WORD VK_F1 = 0x70;
constexpr WORD VK_F2 = 0x71;
// Letters and digits are their own ASCII codes ('V').

struct ACCEL {
    BYTE fVirt; // FVIRTKEY and the modifiers that must be held
    WORD key;
    WORD cmd;
};

// The keys of the table give their commands while the focus is in hWnd;
// when hWnd is the owner's own window, anywhere in that window.
void SetAccelerators(CWnd* pOwner, HWND hWnd, std::span<const ACCEL> table);

// Tab goes from control to control in this order of their ids, and from
// the last to the first, in place of the template's order.
void SetTabOrder(CWnd* pOwner, std::span<const int> ids);

struct MenuCommand {
    const char* text; // null: a separator
    WORD cmd;
    bool needsSelection; // greyed while a list box has nothing selected
};

// The control's context menu: an edit box keeps its own editing commands
// and gets these below them; a list box gets these alone, and a click on
// an entry that is not selected selects it first.
void SetContextMenu(CWnd* pOwner, HWND hWnd, std::span<const MenuCommand> items);

// A double-click in the control (on an entry, in a list box) gives cmd.
void SetDoubleClickCommand(CWnd* pOwner, HWND hWnd, WORD cmd);
