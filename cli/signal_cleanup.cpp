// SPDX-License-Identifier: MIT
#include "signal_cleanup.h"

#include <array>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace norvane::cli::signal_cleanup {

namespace {

// Fixed storage, so that the handler touches no heap. Only the main thread
// takes the signals (the threads that sync block them), and a slot's name
// is written only while its flag is clear.
constexpr std::size_t kSlots = 256;
std::array<std::array<char, PATH_MAX>, kSlots> g_names;
std::array<volatile sig_atomic_t, kSlots> g_used{};
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnSignal(int sig)
{
    for (std::size_t i = 0; i < kSlots; ++i)
        if (g_used[i])
            ::unlink(g_names[i].data());
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

sigset_t Signals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int s : kSignals)
        sigaddset(&set, s);
    return set;
}

} // namespace

void Install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sa.sa_mask = Signals();
    for (int s : kSignals) {
        struct sigaction old {};
        // A signal the shell had us ignore (nohup, a background job) stays
        // ignored.
        if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        ::sigaction(s, &sa, nullptr);
    }
}

Hold::Hold()
{
    const sigset_t set = Signals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

Hold::~Hold()
{
    const sigset_t set = Signals();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

int Add(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    for (std::size_t i = 0; i < kSlots; ++i) {
        if (g_used[i])
            continue;
        std::memcpy(g_names[i].data(), path.c_str(), path.size() + 1);
        g_used[i] = 1;
        return static_cast<int>(i);
    }
    return -1;
}

void Forget(int slot)
{
    if (slot >= 0 && static_cast<std::size_t>(slot) < kSlots)
        g_used[static_cast<std::size_t>(slot)] = 0;
}

} // namespace norvane::cli::signal_cleanup
