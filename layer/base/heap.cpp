// SPDX-License-Identifier: MIT
#include "heap.h"

#include <cstdlib>

namespace {
heap::FailHook g_failHook = nullptr;
}

void* heap::Alloc(std::size_t n)
{
    if (g_failHook && g_failHook(n))
        return nullptr;
    // malloc(0) may give null, which a caller would take for a failure.
    return std::malloc(n ? n : 1);
}

void* heap::Realloc(void* p, std::size_t n)
{
    if (g_failHook && g_failHook(n))
        return nullptr;
    // A size of zero could free p and return null.
    return std::realloc(p, n ? n : 1);
}

void heap::Free(void* p)
{
    std::free(p);
}

void heap::SetFailHook(FailHook hook)
{
    g_failHook = hook;
}
