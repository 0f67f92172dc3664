// SPDX-License-Identifier: MIT
// The temporary names this process has made in the file system, so that a
// terminating signal (SIGINT, SIGTERM, SIGHUP) does not leave them behind:
// the handler removes each (unlinkat is async-signal-safe) and ends the
// process by the same signal, so its exit status is the usual one.
#pragma once

#include <csignal>

namespace temp_names {

// A name (one component) in the directory dirFd, which stays open while the
// name is registered. Gives a slot for Forget, or -1 when every slot is
// taken (the name is then simply not removed by a signal).
int Register(int dirFd, const char* name);
void Forget(int slot);

// Installs the handlers for the signals whose action is the default one; a
// signal the process was started ignoring stays ignored.
void RemoveOnSignals();

// Blocks the three signals while alive, for a step that must not be cut
// in two (a link and the rename that follows it); a signal that arrives
// meanwhile is handled at the end.
class CHoldSignals {
public:
    CHoldSignals();
    ~CHoldSignals();
    CHoldSignals(const CHoldSignals&) = delete;
    CHoldSignals& operator=(const CHoldSignals&) = delete;

private:
    sigset_t m_old;
};

} // namespace temp_names
