// SPDX-License-Identifier: MIT
// Showing byte values as text: bytes that are valid UTF-8 are that text;
// any other value is read byte by byte as Windows-1252, whose five
// undefined bytes map to the code point of the same number. And UTF-16,
// which an XMP packet may be written in, to and from UTF-8.
#pragma once

#include <cstddef>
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

// UTF-16 (big- or little-endian, no byte order mark) appended to out as
// UTF-8. False on an odd number of bytes or an unpaired surrogate.
bool Utf16ToUtf8(std::string_view utf16, bool bigEndian, std::string& out);

// Valid UTF-8 as UTF-16 in the byte order asked for, no byte order mark.
std::string Utf8ToUtf16(std::string_view utf8, bool bigEndian);

// The size in bytes of valid UTF-8 once written as UTF-16.
std::size_t Utf16Size(std::string_view utf8);
