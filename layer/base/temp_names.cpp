// SPDX-License-Identifier: MIT
#include "temp_names.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

constexpr int kSlots = 8;
constexpr std::size_t kNameMax = 64;

// A slot is published by storing its directory last and cleared by storing
// -1 first, so the handler never reads a half-written name.
struct Slot {
    std::atomic<int> dir{-1};
    std::atomic<bool> taken{false};
    char name[kNameMax] = {};
};
Slot g_slots[kSlots];

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void RemoveAndReraise(int sig)
{
    for (Slot& s : g_slots) {
        const int dir = s.dir.load();
        if (dir >= 0)
            ::unlinkat(dir, s.name, 0);
    }
    // SA_RESETHAND has restored the default action and SA_NODEFER leaves
    // the signal unblocked: this ends the process as the signal would have.
    ::raise(sig);
}

sigset_t HeldSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kSignals)
        sigaddset(&set, sig);
    return set;
}

} // namespace

int temp_names::Register(int dirFd, const char* name)
{
    if (std::strlen(name) >= kNameMax)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        Slot& s = g_slots[i];
        bool expected = false;
        if (!s.taken.compare_exchange_strong(expected, true))
            continue;
        std::strcpy(s.name, name);
        s.dir.store(dirFd);
        return i;
    }
    return -1;
}

void temp_names::Forget(int slot)
{
    if (slot < 0 || slot >= kSlots)
        return;
    g_slots[slot].dir.store(-1);
    g_slots[slot].taken.store(false);
}

void temp_names::RemoveOnSignals()
{
    for (int sig : kSignals) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO))
            continue;
        struct sigaction sa {};
        sa.sa_handler = RemoveAndReraise;
        sigemptyset(&sa.sa_mask);
        for (int other : kSignals)
            if (other != sig)
                sigaddset(&sa.sa_mask, other); // one handler at a time
        sa.sa_flags = SA_RESETHAND | SA_NODEFER;
        ::sigaction(sig, &sa, nullptr);
    }
}

temp_names::CHoldSignals::CHoldSignals()
{
    const sigset_t set = HeldSet();
    ::pthread_sigmask(SIG_BLOCK, &set, &m_old);
}

temp_names::CHoldSignals::~CHoldSignals()
{
    ::pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
}
