// SPDX-License-Identifier: MIT
// Runs a piece of a test in a child process: as another user, in a mount
// namespace of its own, or only to be killed. The child's answer is its
// exit status (0 for yes), so a check made there reaches the test.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace fixture {

constexpr uid_t kOtherUid = 65534; // nobody
constexpr gid_t kOtherGid = 65534;

struct ChildAs {
    uid_t uid = static_cast<uid_t>(-1); // -1: stay who we are
    gid_t gid = static_cast<gid_t>(-1);
    std::vector<gid_t> groups;
    bool ownMounts = false; // unshare the mount namespace first
};

inline ChildAs OtherUser(std::vector<gid_t> groups = {})
{
    ChildAs as;
    as.uid = kOtherUid;
    as.gid = kOtherGid;
    as.groups = std::move(groups);
    return as;
}

inline ChildAs OwnMounts()
{
    ChildAs as;
    as.ownMounts = true;
    return as;
}

// The child's exit status; 128 + the signal when one ended it; -1 when no
// child could be made.
int InChild(const ChildAs& as, const std::function<int()>& body);

// Starts a program (argv[0] its path) in the background, its standard
// error to errFile, as the user `as` gives, with the file mode mask given.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& errFile, const ChildAs& as = {},
            mode_t mask = 022);
// Waits for it: its exit status, or 128 + the signal that ended it.
int Wait(pid_t pid);

// A copy of the program that every user may run, made once per test
// process under SharedTempBase(): another user cannot reach a build tree
// inside a home directory closed to others (root's, on a fresh machine).
const std::string& ReachableCopy(const std::string& program);

// True when this process may act as another user and mount (root in its
// namespace): the cases of other users and bind mounts need it.
bool Privileged();

} // namespace fixture
