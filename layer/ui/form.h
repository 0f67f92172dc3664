// SPDX-License-Identifier: MIT
// Windows of the layer's own for work on many photos: a form of rows (a
// checkbox with a label, a choice, a text) with buttons and a menu of
// recent entries; a progress bar with Cancel; and the choice of a file.
#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "byte_string.h"

class CWnd;

struct FormRow {
    CString label;
    bool checked = false;
    int choice = 0;
    CString text; // several lines where lines is set (one item a line)
    bool lines = false;
    // A second, short text beside it, which only the choices of these
    // bits (1 << choice) take: Tab passes over it for the others.
    unsigned separatedChoices = 0;
    CString separator = CString();
};

struct FormButton {
    const char* text;
    int result;
};

// The form over the owner, its rows filled in; gives the result of the
// button pressed (escapeResult for Escape or the close box), or menuBase +
// i for entry i of the menu behind the button named menuButton. The rows
// take what the user set, whatever the answer.
int RunForm(CWnd* pOwner, const CString& title, std::span<const char* const> choices,
            std::vector<FormRow>& rows, std::initializer_list<FormButton> buttons, int escapeResult,
            const char* menuButton = nullptr, const std::vector<CString>& menu = {}, int menuBase = 0);

// A progress bar with Cancel over the owner, shown while it lives.
class CProgress {
public:
    CProgress(CWnd* pOwner, const CString& text, int total);
    ~CProgress();
    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;
    // Shows done of total and lets the window breathe; false once Cancel
    // was pressed.
    bool Step(int done);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// The path of a file to open or to save into, chosen in the toolkit's file
// window; false when cancelled. filter: "Templates (*.json)".
bool ChooseFile(CWnd* pOwner, bool save, const CString& title, const char* filter, CString& path);

namespace ui_testing {
// Answers ChooseFile in place of the file window while set: gives the path
// chosen (false: cancelled).
using ChooseFileHook = bool (*)(bool save, CString& path);
void SetChooseFileHook(ChooseFileHook hook);
} // namespace ui_testing
