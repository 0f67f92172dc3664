// SPDX-License-Identifier: MIT
// One scratch file per fuzzing process, in memory-backed storage when the
// machine has it, so a target can run the real file path cheaply.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

inline std::string ScratchDir()
{
    struct stat st {};
    if (::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && ::access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// A directory of this process's own, removed with everything in it at exit.
inline const std::string& ScratchPath()
{
    struct Dir {
        std::string path = ScratchDir() + "/norvane-fuzz-" + std::to_string(::getpid());
        Dir()
        {
            // A run that crashed or was killed leaves its directory behind:
            // remove those whose process is gone.
            std::error_code ec;
            for (const auto& e : std::filesystem::directory_iterator(ScratchDir(), ec)) {
                const std::string name = e.path().filename().string();
                if (name.rfind("norvane-fuzz-", 0) != 0)
                    continue;
                const long pid = std::strtol(name.c_str() + 13, nullptr, 10);
                if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                    std::filesystem::remove_all(e.path(), ec);
            }
            std::filesystem::create_directories(path);
        }
        ~Dir()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Dir dir;
    return dir.path;
}

inline bool WriteAll(const std::string& path, const void* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

inline std::string ReadAll(const std::string& path)
{
    std::string out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    std::fclose(f);
    return out;
}

} // namespace fuzz
