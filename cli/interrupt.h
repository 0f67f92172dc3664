// SPDX-License-Identifier: MIT
// Ctrl-C in a batch: the first SIGINT asks the batch to stop between photos,
// so that it finishes the saves it began and says what it wrote; a second
// one ends the process at once, as SIGINT did before (the temporary names
// removed).
#pragma once

namespace norvane::cli {

class StopOnInterrupt {
public:
    StopOnInterrupt();
    ~StopOnInterrupt();
    StopOnInterrupt(const StopOnInterrupt&) = delete;
    StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;

    // Whether a SIGINT came since this was made.
    bool Requested() const;
    // Ends the process by SIGINT, as an interrupted program should, so that
    // the shell that started it sees the interrupt.
    [[noreturn]] static void EndByInterrupt();
};

} // namespace norvane::cli
