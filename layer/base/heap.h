// SPDX-License-Identifier: MIT
// The heap as the core takes it: malloc and free, with a test seam that
// can make a request fail, so that every "no buffer" path can be walked.
#pragma once

#include <cstddef>
#include <memory>

#include "types.h"

namespace heap {

// malloc, unless the seam refuses the request: then null.
void* Alloc(std::size_t n);
// realloc, under the same seam: null (and p untouched) when refused.
void* Realloc(void* p, std::size_t n);
void Free(void* p);

// When set, the hook is asked before each Alloc and refuses it by
// returning true.
using FailHook = bool (*)(std::size_t n);
void SetFailHook(FailHook hook);

struct Release {
    void operator()(void* p) const { Free(p); }
};

} // namespace heap

// A buffer taken with heap::Alloc, released with heap::Free.
using HeapBytes = std::unique_ptr<BYTE, heap::Release>;
