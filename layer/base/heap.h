// SPDX-License-Identifier: MIT
// The heap as the core takes it: malloc and free, with a test seam that
// can make a request fail, so that every "no buffer" path can be walked.
#pragma once

#include <cstddef>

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

} // namespace heap
