// SPDX-License-Identifier: MIT
// New files of a save that are not yet in place, removed when SIGINT,
// SIGTERM or SIGHUP ends the run, which then ends as the signal would have
// ended it.
#pragma once

#include <string>

namespace norvane::cli::signal_cleanup {

// Installs the handlers, once.
void Install();

// While alive, the three signals wait: a new file is made and named here,
// or put in place and forgotten here, as one step.
class Hold {
public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
};

// Names a file to remove; a slot, or -1 when every slot is taken (the file
// is then not removed by a signal).
int Add(const std::string& path);
void Forget(int slot);

} // namespace norvane::cli::signal_cleanup
