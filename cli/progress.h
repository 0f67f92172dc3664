// SPDX-License-Identifier: MIT
// The progress line of a long set run on standard error: how many photos
// are done of how many, the rate, and the time left.
#pragma once

#include <chrono>
#include <cstddef>

namespace norvane::cli {

class Progress {
public:
    // always: --progress. Otherwise the line shows only on a terminal, and
    // only once the run has taken a few seconds.
    Progress(std::size_t total, bool always);
    void Done(std::size_t done);
    // Takes the line away (on a terminal) before other lines on standard
    // error, and before the summary; the next Done draws it again.
    void Clear();

private:
    using Clock = std::chrono::steady_clock;
    std::size_t m_total;
    bool m_always;
    bool m_terminal;
    bool m_shown = false;
    Clock::time_point m_start, m_last;
};

} // namespace norvane::cli
