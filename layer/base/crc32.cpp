// SPDX-License-Identifier: MIT
#include "crc32.h"

#include <zlib.h>

std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc)
{
    // zlib takes the length as a uInt: a longer run goes in parts.
    while (!bytes.empty()) {
        const std::size_t n = bytes.size() < 0x40000000u ? bytes.size() : 0x40000000u;
        crc = static_cast<std::uint32_t>(
            ::crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(n)));
        bytes.remove_prefix(n);
    }
    return crc;
}
