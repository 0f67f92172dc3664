// SPDX-License-Identifier: MIT
// Seams that make the file layer or the heap fail while a test runs, so
// that every error path can be walked. Each hook is set for the life of
// its object and cleared again when it goes.
#pragma once

#include <cstddef>
#include <functional>

#include "byte_string.h"
#include "file.h"

namespace fixture {

// While alive, every operation of the file layer goes to the function,
// which answers 0 to let it run or an errno to make it fail.
class ScopedFileHook {
public:
    using Fn = std::function<int(file_faults::Op, const CString&)>;
    explicit ScopedFileHook(Fn fn);
    ~ScopedFileHook();
    ScopedFileHook(const ScopedFileHook&) = delete;
    ScopedFileHook& operator=(const ScopedFileHook&) = delete;
};

// While alive, the heap refuses the allocations for which fn says true.
class ScopedAllocHook {
public:
    using Fn = std::function<bool(std::size_t)>;
    explicit ScopedAllocHook(Fn fn);
    ~ScopedAllocHook();
    ScopedAllocHook(const ScopedAllocHook&) = delete;
    ScopedAllocHook& operator=(const ScopedAllocHook&) = delete;
};

// The heap's answer "refuse the nth request, counted from 1, and no other".
ScopedAllocHook::Fn RefuseNthAllocation(int nth);

} // namespace fixture
