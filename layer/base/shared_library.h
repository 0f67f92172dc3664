// SPDX-License-Identifier: MIT
// A shared library opened by the name the dynamic loader knows it by, when
// the program first needs it, rather than linked: a library linked is
// loaded and relocated at every start, by every command, whether it is
// used or not. Never closed: a later use would need it again.
#pragma once

#include <string>

namespace shared_library {

// The library's handle, or null with *error (the loader's reason).
void* Open(const char* soname, std::string* error);

// The named function of an opened library, or null.
void* Find(void* library, const char* name);

} // namespace shared_library
