// SPDX-License-Identifier: MIT
// Small dialogs that ask for text: one line (a new keyword), or a larger
// resizable box for a long value with its length against a limit.
#pragma once

#include <cstddef>
#include <vector>

#include "byte_string.h"
#include "ui_types.h"

class CWnd;

// Asks for one line of text, starting from value. Enter or "OK" gives TRUE
// with the text in value; Escape or "Cancel" gives FALSE and leaves value
// alone. The prompt labels the box and is its accessible name; the words
// are offered in a list under the box while typing; separators: where the
// next of several items in the box begins, each offered alike.
BOOL InputBox(CWnd* pOwner, const CString& title, const CString& prompt, CString& value,
              const std::vector<CString>& words = {}, const char* separators = "");

// A resizable multi-line editor over the whole of value, with a line under
// it that counts the value's bytes (as they will be saved) against
// limitBytes. "OK" gives TRUE with the text in value; a text left as it
// was keeps its very bytes. Escape or "Cancel" gives FALSE.
BOOL EditLongText(CWnd* pOwner, const CString& title, CString& value, std::size_t limitBytes);
