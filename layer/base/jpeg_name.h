// SPDX-License-Identifier: MIT
// The one rule for which file names are JPEG photos, shared by the command
// line's walk of folders and the window's steps through a folder: a name
// that ends in .jpg, .jpeg or .jpe, in any case.
#pragma once

#include <string_view>

inline bool IsJpegFileName(std::string_view name)
{
    auto endsWith = [&](std::string_view ext) {
        if (name.size() < ext.size())
            return false;
        const std::string_view tail = name.substr(name.size() - ext.size());
        for (std::size_t i = 0; i < ext.size(); ++i) {
            const char c = tail[i];
            if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != ext[i])
                return false;
        }
        return true;
    };
    return endsWith(".jpg") || endsWith(".jpeg") || endsWith(".jpe");
}
