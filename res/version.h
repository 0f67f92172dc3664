// The version data: file and product version, and the string block
// "040704b0" (language 0x0407, code page 1200) with its twelve keys.
#pragma once

#define NORVANE_VERSION_MAJOR 1
#define NORVANE_VERSION_MINOR 0
#define NORVANE_VERSION_PATCH 0
#define NORVANE_VERSION_BUILD 1
#define NORVANE_VERSION_STRING "1.0.0.1"
#define NORVANE_VERSION_TEXT "1, 0, 0, 1"

#ifdef __cplusplus
#include <array>
#include <utility>

namespace norvane::version {

inline constexpr unsigned kLanguage = 0x0407;
inline constexpr unsigned kCodePage = 1200; // 0x04B0
inline constexpr const char* kStringBlockKey = "040704b0";

inline constexpr std::array<std::pair<const char*, const char*>, 12> kStrings = {{
    {"Comments", ""},
    {"CompanyName", ""},
    {"FileDescription", "Norvane - IPTC caption editor for JPEG photographs"},
    {"FileVersion", NORVANE_VERSION_TEXT},
    {"InternalName", "Norvane"},
    {"LegalCopyright", "Copyright (C) 2026 the Norvane developers"},
    {"LegalTrademarks", ""},
    {"OriginalFilename", "Norvane"},
    {"PrivateBuild", ""},
    {"ProductName", "Norvane"},
    {"ProductVersion", NORVANE_VERSION_TEXT},
    {"SpecialBuild", ""},
}};

} // namespace norvane::version
#endif
