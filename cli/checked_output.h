// SPDX-License-Identifier: MIT
// Standard output with every write checked: a full disk, a closed pipe
// reader or /dev/full is an error the command reports, not a silent loss.
#pragma once

#include <string>
#include <string_view>

namespace norvane::cli {

class CheckedOutput {
public:
    explicit CheckedOutput(int fd = 1) : m_fd(fd) {}
    CheckedOutput(const CheckedOutput&) = delete;
    CheckedOutput& operator=(const CheckedOutput&) = delete;

    void Write(std::string_view bytes);
    void Put(char c) { Write(std::string_view(&c, 1)); }
    // Hands what is buffered to the system; a file done is flushed so that
    // a pipeline sees it as soon as it is done.
    void Flush();

    // After the first failure everything else is dropped.
    bool Failed() const { return m_errno != 0; }
    int Errno() const { return m_errno; }

    // Flushes and, on any failure so far, prints one line on standard error.
    // True when everything was written.
    bool Finish();

private:
    void WriteOut(const char* p, std::size_t n);

    int m_fd;
    int m_errno = 0;
    std::string m_buffer;
};

// The process's standard output.
CheckedOutput& Out();

} // namespace norvane::cli
