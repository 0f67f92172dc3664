// SPDX-License-Identifier: MIT
#include "progress.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace norvane::cli {

namespace {

// A run shorter than this needs no line on a terminal.
constexpr auto kQuietFor = std::chrono::seconds(3);
// How often the line changes: on a terminal it is rewritten in place; into
// a file or a pipe each change is a line of its own.
constexpr auto kTerminalStep = std::chrono::milliseconds(250);
constexpr auto kLineStep = std::chrono::seconds(1);

std::string Duration(double seconds)
{
    const auto s = static_cast<long long>(seconds + 0.5);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

} // namespace

Progress::Progress(std::size_t total, bool always)
    : m_total(total), m_always(always), m_terminal(::isatty(STDERR_FILENO) == 1), m_start(Clock::now()),
      m_last(m_start)
{
}

void Progress::Done(std::size_t done)
{
    if (!m_always && !m_terminal)
        return;
    const auto now = Clock::now();
    if (!m_always && now - m_start < kQuietFor)
        return;
    if (done < m_total && now - m_last < (m_terminal ? kTerminalStep : kLineStep) && m_shown)
        return;
    m_last = now;
    const double elapsed = std::chrono::duration<double>(now - m_start).count();
    const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
    std::string line = "norvane-iptc: " + std::to_string(done) + "/" + std::to_string(m_total) + " photos";
    char figures[64];
    std::snprintf(figures, sizeof figures, ", %.0f/s", rate);
    line += figures;
    if (rate > 0 && done < m_total)
        line += ", " + Duration(static_cast<double>(m_total - done) / rate) + " left";
    if (m_terminal)
        std::cerr << "\r\033[K" << line << std::flush;
    else
        std::cerr << line << '\n';
    m_shown = true;
}

void Progress::Clear()
{
    if (m_shown && m_terminal)
        std::cerr << "\r\033[K" << std::flush;
}

} // namespace norvane::cli
