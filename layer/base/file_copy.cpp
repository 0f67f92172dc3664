// SPDX-License-Identifier: MIT
#include "file_copy.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <unistd.h>

#include "heap.h"

namespace {

// The kernel's answers that mean "not here", not "failed".
bool KernelCannot(int err)
{
    // These send the copy on to the buffer; other errors, such as EIO or ENOSPC, end it.
    return err == EXDEV || err == ENOSYS || err == EOPNOTSUPP || err == EINVAL;
}

// One call moves at most this much (the kernel's own cap is a little less
// than 2 GiB).
constexpr ULONGLONG kMostPerCall = 1ull << 30;

struct HeapFree {
    void operator()(void* p) const { heap::Free(p); }
};

// The rest of the copy through the buffer: read a piece, write it whole.
void CopyBuffered(const CFile& from, ULONGLONG fromOffset, const CFile& to, ULONGLONG toOffset, ULONGLONG n,
                  CopyOutcome& out)
{
    out.buffered = true;
    // Sized by what is left: 3 MiB takes a 1 MiB buffer, 10 KiB takes just 10 KiB.
    const auto size = static_cast<std::size_t>(std::min<ULONGLONG>(n - out.copied, kCopyBufferBytes));
    std::unique_ptr<char, HeapFree> buffer(static_cast<char*>(heap::Alloc(size)));
    if (!buffer) {
        out.osError = ENOMEM;
        return;
    }
    while (out.copied < n) {
        if (int err = file_faults::Check(file_faults::Op::Read, from.GetFilePath())) {
            out.osError = err;
            return;
        }
        const auto want = static_cast<std::size_t>(std::min<ULONGLONG>(n - out.copied, size));
        // pread and pwrite take their offsets as arguments, so neither file's position moves.
        const ssize_t got =
            ::pread(from.Handle(), buffer.get(), want, static_cast<off_t>(fromOffset + out.copied));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            out.osError = errno;
            return;
        }
        if (got == 0)
            return; // the source ends here
        if (int err = file_faults::Check(file_faults::Op::Write, to.GetFilePath())) {
            out.osError = err;
            return;
        }
        for (ssize_t put = 0; put < got;) {
            const ssize_t r = ::pwrite(to.Handle(), buffer.get() + put, static_cast<std::size_t>(got - put),
                                       static_cast<off_t>(toOffset + out.copied + put));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0) {
                // A write of zero bytes sets no errno, so EIO is reported instead of trying
                // forever.
                out.osError = r < 0 ? errno : EIO;
                return;
            }
            put += r;
        }
        // Counted only once the whole piece is written; after an error in the middle of one, the
        // target may hold more new bytes than copied tells.
        out.copied += static_cast<ULONGLONG>(got);
    }
}

} // namespace

CopyOutcome CopyFileRange(const CFile& from, ULONGLONG fromOffset, const CFile& to, ULONGLONG toOffset,
                          ULONGLONG n)
{
    CopyOutcome out;
    while (out.copied < n) {
        // 2.5 GiB goes in calls of 1, 1 and 0.5 GiB.
        auto want = static_cast<std::size_t>(std::min(n - out.copied, kMostPerCall));
        ssize_t r = -1;
        if (int err = file_faults::Check(file_faults::Op::CopyRange, to.GetFilePath())) {
            // With r still -1, the hook's errno takes the same branches below as a real failure.
            errno = err;
        } else {
            // At least 1, since asking for 0 bytes would return 0 and look like the end of the
            // source.
            if (file_faults::Check(file_faults::Op::CopyShort, to.GetFilePath()))
                want = std::max<std::size_t>(want / 2, 1);
            // Worked out anew on each pass from copied, the one record of progress; the call
            // advances these local offsets, not the files' positions.
            auto inAt = static_cast<off_t>(fromOffset + out.copied);
            auto outAt = static_cast<off_t>(toOffset + out.copied);
            r = ::copy_file_range(from.Handle(), &inAt, to.Handle(), &outAt, want, 0);
        }
        if (r > 0) {
            out.copied += static_cast<ULONGLONG>(r);
            continue;
        }
        // osError stays 0 here, and Complete is false because copied is below n.
        if (r == 0)
            break; // the source ends here
        if (errno == EINTR)
            continue;
        if (!KernelCannot(errno)) {
            out.osError = errno;
            break;
        }
        // Goes on from out.copied, so bytes the kernel has already moved are not copied again.
        CopyBuffered(from, fromOffset, to, toOffset, n, out);
        break;
    }
    return out;
}
