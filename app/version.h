// SPDX-License-Identifier: MIT
// The program's version and the lines Help shows under it. CMake reads the
// version from the line below, so the packages and the command line give
// the same number.
#pragma once

#define NORVANE_VERSION_STRING "1.0.0.1"

namespace norvane::about {

inline constexpr const char* kProductName = "Norvane";
inline constexpr const char* kDescription = "Norvane - IPTC caption editor for JPEG photographs";
inline constexpr const char* kCopyright = "Copyright (C) 2026 the Norvane developers";

} // namespace norvane::about
