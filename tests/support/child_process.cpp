// SPDX-License-Identifier: MIT
#include "child_process.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <map>
#include <memory>
#include <mutex>
#include <sched.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "temp_dir.h"

namespace fixture {

namespace {

// In the child: becomes who `as` says, or ends the child.
void Become(const ChildAs& as)
{
    // Comes before the ids change, since a new mount namespace needs privileges that setresuid
    // gives up. Making the whole tree private keeps the child's mounts from spreading to the
    // parent's namespace.
    if (as.ownMounts &&
        (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0))
        ::_exit(90);
    // Groups go before the uid, because a process that has left root can no longer set them. An
    // empty list still drops the groups inherited from the parent.
    if (as.gid != static_cast<gid_t>(-1) &&
        (::setgroups(as.groups.size(), as.groups.data()) != 0 || ::setresgid(as.gid, as.gid, as.gid) != 0))
        ::_exit(91);
    if (as.uid != static_cast<uid_t>(-1) && ::setresuid(as.uid, as.uid, as.uid) != 0)
        ::_exit(92);
}

} // namespace

// The child leaves by _exit, so the parent's exit handlers do not run twice. Only the low eight
// bits of the body's result survive: 256 reads as 0.
int InChild(const ChildAs& as, const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        Become(as);
        ::_exit(body());
    }
    return Wait(pid);
}

pid_t Spawn(const std::vector<std::string>& argv, const std::string& errFile, const ChildAs& as, mode_t mask)
{
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Opened as the test, so that any user can write to it.
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (err >= 0)
            ::dup2(err, 2);
        Become(as);
        ::umask(mask);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0)
            ::dup2(null, 1);
        // The test runner may ignore some signals; the program starts as a
        // shell would start it.
        for (int sig : {SIGINT, SIGTERM, SIGHUP})
            std::signal(sig, SIG_DFL);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    // A failed fork gives -1, which Wait hands back as -1; a failed execv shows up there as 127.
    return pid;
}

int Wait(pid_t pid)
{
    int status = 0;
    // Without the pid check, -1 would make waitpid collect any child.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

const std::string& ReachableCopy(const std::string& program)
{
    static std::mutex lock;
    static std::unique_ptr<TempDir> dir;
    static std::map<std::string, std::string> copies;
    const std::lock_guard<std::mutex> hold(lock);
    // A new key starts empty and stays so if copying throws, so the next call tries again. Later
    // insertions leave references into the map valid.
    auto& copy = copies[program];
    if (copy.empty()) {
        if (!dir) {
            dir = std::make_unique<TempDir>(SharedTempBase());
            std::filesystem::permissions(dir->Path(), std::filesystem::perms(0755));
        }
        const std::string path = dir->File(std::filesystem::path(program).filename());
        std::filesystem::copy_file(program, path, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(path, std::filesystem::perms(0755));
        copy = path;
    }
    return copy;
}

bool Privileged()
{
    // Uid 0 alone does not prove that mounting is allowed, so a child tries it; exit 90 from
    // Become gives false.
    return ::geteuid() == 0 && InChild(OwnMounts(), [] { return 0; }) == 0;
}

} // namespace fixture
