// SPDX-License-Identifier: MIT
// The pad applied to a selection of photos as one batch: each photo loaded,
// given the pad's fields and saved by the same safe save and the same
// grouped syncs as `norvane-iptc set` (lib/batch_save.h); a cancel stops
// between photos, and what was handed to the batch is written whole.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "byte_string.h"
#include "stationery.h"

struct BatchFailure {
    std::string name;
    std::string reason;
};

struct BatchSummary {
    std::size_t total = 0;
    std::size_t captioned = 0; // written
    std::size_t unchanged = 0; // the pad changed nothing: not written
    std::size_t untouched = 0; // not reached: cancelled before them
    std::vector<BatchFailure> failed;
    std::vector<CString> written;
    // "Captioned 118 photos; 2 failed: a.jpg (the file is read-only), …"
    std::string Text() const;
};

// Called after each photo is handed to the batch with how many are done;
// false stops before the next.
using BatchProgress = std::function<bool(std::size_t done, std::size_t total)>;

// A photo without IPTC data is given a new block: applying the pad is the
// request for one.
BatchSummary ApplyPadToPhotos(const Pad& pad, const std::vector<CString>& photos,
                              const BatchProgress& progress);
