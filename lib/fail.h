// SPDX-License-Identifier: MIT
// The way every check of the command line and its inputs gives up: the
// reason into *error (when the caller wants it), false to return.
#pragma once

#include <string>

namespace norvane {

inline bool Fail(std::string* error, std::string message)
{
    if (error)
        *error = std::move(message);
    return false;
}

} // namespace norvane
