// Short names for the byte and integer widths that the file formats and
// the record speak in.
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
