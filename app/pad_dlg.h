// SPDX-License-Identifier: MIT
// The stationery pad's window: the desk's pad as a form (each field
// checked or not, its action and its value), and what the pad does with
// files: templates saved and loaded (the recent ones in a menu), the file
// of code replacements, a word list for the checked fields. What each
// file gave goes to the owner's status line.
#pragma once

#include <functional>
#include <string>

#include "desk.h"
#include "ui.h"

class CPadDlg {
public:
    // status shows a text in the owner's status line; wordsChanged is
    // called when the desk's word lists took a file's words.
    CPadDlg(CWnd* owner, CDesk& desk, std::function<void(const std::string&)> status,
            std::function<void()> wordsChanged);

    enum class Result { Closed, Apply };
    // Until the pad is closed, or "Apply to selection" is pressed; the pad
    // keeps what was set in the form either way.
    Result Run();

private:
    CWnd* m_owner;
    CDesk& m_desk;
    std::function<void(const std::string&)> m_status;
    std::function<void()> m_wordsChanged;
};
