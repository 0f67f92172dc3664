// SPDX-License-Identifier: MIT
#include "child_process.h"

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fixture {

int InChild(const ChildAs& as, const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (as.ownMounts && (::unshare(CLONE_NEWNS) != 0 ||
                             ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0))
            ::_exit(90);
        if (as.gid != static_cast<gid_t>(-1) && (::setgroups(as.groups.size(), as.groups.data()) != 0 ||
                                                 ::setresgid(as.gid, as.gid, as.gid) != 0))
            ::_exit(91);
        if (as.uid != static_cast<uid_t>(-1) && ::setresuid(as.uid, as.uid, as.uid) != 0)
            ::_exit(92);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

bool Privileged()
{
    return ::geteuid() == 0 && InChild(OwnMounts(), [] { return 0; }) == 0;
}

} // namespace fixture
