// SPDX-License-Identifier: MIT
// The CRC-32 of PNG chunks and zip files, from zlib.
#pragma once

#include <cstdint>
#include <string_view>

// The CRC-32 of these bytes, continuing from crc (0 to start).
std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc = 0);
