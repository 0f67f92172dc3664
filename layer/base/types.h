// SPDX-License-Identifier: MIT
// The few fixed-width names that the layer, the core and the dialog code
// share, so that a byte, a flag and a 32-bit length read the same in each.
#pragma once

#include <cstdint>

using BYTE = std::uint8_t;
using UINT = unsigned int;
using INT32 = std::int32_t;
using UINT32 = std::uint32_t;
using ULONGLONG = std::uint64_t;
using LONGLONG = std::int64_t;
using BOOL = int;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
