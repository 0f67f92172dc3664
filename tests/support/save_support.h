// Helpers for the tests of the save: the datasets a record gives, seams
// that make the file layer or the heap fail, and a look at a directory.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "file.h"
#include "iptc_data.h"
#include "jpeg_builder.h"

namespace fixture {

// The record's own datasets, as BuildBlock gives them (no length bytes).
Bytes RecordDatasets(const CIptcData& record);

// The names in a directory, sorted ("." and ".." left out).
std::vector<std::string> ListDir(const std::string& dir);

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

// Runs a shell command; gives its standard output, and its exit status in
// *status when given.
std::string Run(const std::string& command, int* status = nullptr);
bool HaveTool(const std::string& name);

} // namespace fixture
