// SPDX-License-Identifier: MIT
// Whether bytes are well-formed UTF-8: what XMP must hold.
#pragma once

#include <string_view>

namespace meta {

// Rejects overlong forms, surrogates and code points past U+10FFFF.
bool IsUtf8(std::string_view s);

} // namespace meta
