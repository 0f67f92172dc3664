// SPDX-License-Identifier: MIT
// Big-endian numbers written into bytes: every length field and size the
// formats hold, high byte first, by explicit shifts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "types.h"

inline void PutBe16(BYTE* p, std::size_t v)
{
    p[0] = static_cast<BYTE>((v >> 8) & 0xFF);
    p[1] = static_cast<BYTE>(v & 0xFF);
}

inline void PutBe32(BYTE* p, std::size_t v)
{
    PutBe16(p, (v >> 16) & 0xFFFF);
    PutBe16(p + 2, v & 0xFFFF);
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
