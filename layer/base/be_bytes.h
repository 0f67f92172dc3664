// SPDX-License-Identifier: MIT
// Numbers written into bytes by explicit shifts, in the byte order asked
// for: every length field and size the formats hold (big-endian), and the
// offsets of TIFF data, which says its own order. The one writer of both;
// ByteCursor is the one reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "types.h"

// The low n bytes of v (n at most 4) at p, high byte first when bigEndian.
inline void PutNumber(BYTE* p, std::size_t n, bool bigEndian, std::size_t v)
{
    for (std::size_t i = 0; i < n; ++i)
        p[bigEndian ? n - 1 - i : i] = static_cast<BYTE>((v >> (8 * i)) & 0xFF);
}
inline void PutU16(BYTE* p, bool bigEndian, std::size_t v)
{
    PutNumber(p, 2, bigEndian, v);
}
inline void PutU32(BYTE* p, bool bigEndian, std::size_t v)
{
    PutNumber(p, 4, bigEndian, v);
}

inline void PutBe16(BYTE* p, std::size_t v)
{
    PutU16(p, true, v);
}

inline void PutBe32(BYTE* p, std::size_t v)
{
    PutU32(p, true, v);
}

inline void AppendBe16(std::string& out, std::size_t v)
{
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}

inline void AppendBe32(std::string& out, std::size_t v)
{
    AppendBe16(out, (v >> 16) & 0xFFFF);
    AppendBe16(out, v & 0xFFFF);
}
