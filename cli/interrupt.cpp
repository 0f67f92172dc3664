// SPDX-License-Identifier: MIT
#include "interrupt.h"

#include <csignal>
#include <unistd.h>

namespace norvane::cli {

namespace {

// Turns the first SIGINT of a batch into a flag that the batch polls through Requested, while the
// handler puts the earlier action back for the next one.
volatile std::sig_atomic_t g_interrupted = 0;
struct sigaction g_before {};

void OnInterrupt(int)
{
    g_interrupted = 1;
    // The next one is handled as before this batch (sigaction is
    // async-signal-safe).
    ::sigaction(SIGINT, &g_before, nullptr);
}

} // namespace

StopOnInterrupt::StopOnInterrupt()
{
    g_interrupted = 0;
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    // The earlier action is saved before the handler that restores it can run. A SIGINT that was
    // ignored stays ignored.
    if (::sigaction(SIGINT, nullptr, &g_before) == 0 && g_before.sa_handler != SIG_IGN)
        ::sigaction(SIGINT, &sa, nullptr);
}

StopOnInterrupt::~StopOnInterrupt()
{
    // After an interrupt, OnInterrupt has already restored the earlier action.
    if (!g_interrupted)
        ::sigaction(SIGINT, &g_before, nullptr);
}

bool StopOnInterrupt::Requested() const
{
    return g_interrupted != 0;
}

void StopOnInterrupt::EndByInterrupt()
{
    ::signal(SIGINT, SIG_DFL);
    ::raise(SIGINT);
    ::_exit(128 + SIGINT);
}

} // namespace norvane::cli
