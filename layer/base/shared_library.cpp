// SPDX-License-Identifier: MIT
#include "shared_library.h"

#include <dlfcn.h>

namespace shared_library {

void* Open(const char* soname, std::string* error)
{
    // Every function found now, so that a missing one fails here rather
    // than at its first call.
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr && error != nullptr) {
        const char* why = dlerror();
        *error = why != nullptr ? why : std::string("cannot open ") + soname;
    }
    return library;
}

void* Find(void* library, const char* name)
{
    return dlsym(library, name);
}

} // namespace shared_library
