// SPDX-License-Identifier: MIT
// Showing byte values as text: bytes that are valid UTF-8 are that text;
// any other value is read byte by byte as Windows-1252, whose five
// undefined bytes map to the code point of the same number.
#pragma once

#include <string>
#include <string_view>

bool IsValidUtf8(std::string_view bytes);

// Appends one code point (at most U+10FFFF, no surrogate) in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// The value as UTF-8 text, by the rule above.
std::string BytesToText(std::string_view bytes);

// Text (UTF-8) as Windows-1252 bytes. False when the text is not valid
// UTF-8 or holds a character Windows-1252 has no byte for; the five bytes
// it leaves undefined are not taken for their code points here.
bool TextToWindows1252(std::string_view text, std::string& bytes);
