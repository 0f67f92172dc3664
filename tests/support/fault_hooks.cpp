// SPDX-License-Identifier: MIT
#include "fault_hooks.h"

#include <memory>
#include <utility>

#include "heap.h"

namespace fixture {

namespace {
// Keeps the test's function in one global per layer, called through a fixed trampoline. A second
// hook of the same kind replaces the first, and the end of either clears both.
ScopedFileHook::Fn g_fileFn;
ScopedAllocHook::Fn g_allocFn;
int FileTrampoline(file_faults::Op op, const CString& path)
{
    return g_fileFn ? g_fileFn(op, path) : 0;
}
bool AllocTrampoline(std::size_t n)
{
    return g_allocFn ? g_allocFn(n) : false;
}
} // namespace

ScopedFileHook::ScopedFileHook(Fn fn)
{
    g_fileFn = std::move(fn);
    file_faults::SetHook(FileTrampoline);
}

ScopedFileHook::~ScopedFileHook()
{
    file_faults::SetHook(nullptr);
    g_fileFn = nullptr;
}

ScopedAllocHook::ScopedAllocHook(Fn fn)
{
    g_allocFn = std::move(fn);
    heap::SetFailHook(AllocTrampoline);
}

ScopedAllocHook::~ScopedAllocHook()
{
    heap::SetFailHook(nullptr);
    g_allocFn = nullptr;
}

ScopedAllocHook::Fn RefuseNthAllocation(int nth)
{
    // Copies of the returned function share one count; with nth 3, only the third call answers
    // true.
    return [count = std::make_shared<int>(0), nth](std::size_t) { return ++*count == nth; };
}

} // namespace fixture
