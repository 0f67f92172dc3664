// SPDX-License-Identifier: MIT
// A question in a window of its own, answered with one of a few buttons
// that say what they do ("Save", "Discard", "Cancel") rather than
// "Yes" and "No".
#pragma once

#include <initializer_list>

#include "byte_string.h"
#include "ui_types.h"

class CWnd;

// The answers of a question with three buttons, as message boxes number them.
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct QuestionButton {
    const char* text;
    int result; // what AskQuestion gives when this button is pressed
};

// Shows the question over the owner's window (null: none) and waits for an
// answer. The first button is the default (Enter); Escape and the close
// box answer escapeResult. The window's accessible name is its title, its
// description the question.
int AskQuestion(CWnd* pOwner, const CString& text, std::initializer_list<QuestionButton> buttons,
                int escapeResult, const CString& title = CString());
