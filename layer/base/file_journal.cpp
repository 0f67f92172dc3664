// SPDX-License-Identifier: MIT
#include "file_journal.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "be_bytes.h"
#include "byte_cursor.h"
#include "file.h"
#include "file_lock.h"
#include "file_site.h"

namespace file_journal {

namespace {

// Keeps the old tail of a file in a journal beside it, so that an interrupted change in place can
// be undone. Begin stores the tail under a name made from the inode, and End removes it once the
// change is done. PutBack finds the journal by the same name, checks it, and either restores the
// tail or sees that the change had finished; PutBackAt does this for a path, under the file's
// lock. Begin must have succeeded before the file is touched.
constexpr char kMagic[] = "NVJ1";
constexpr std::size_t kMaxJournal = 0x1'0000'1000ull; // a 4 GB file's bytes and the header

void AppendBe64(std::string& out, ULONGLONG v)
{
    AppendBe32(out, static_cast<std::size_t>(v >> 32));
    AppendBe32(out, static_cast<std::size_t>(v & 0xFFFFFFFFu));
}

bool Be64(ByteCursor& c, ULONGLONG& v)
{
    std::uint32_t hi = 0, lo = 0;
    if (!c.U32be(hi) || !c.U32be(lo))
        return false;
    v = (static_cast<ULONGLONG>(hi) << 32) | lo;
    return true;
}

// A write that takes no bytes is reported as EIO, since trying again could loop forever.
int WriteAll(int fd, const BYTE* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return w < 0 ? errno : EIO;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return 0;
}

int PwriteAll(int fd, const BYTE* p, std::size_t n, std::size_t at)
{
    while (n > 0) {
        const ssize_t w = ::pwrite(fd, p, n, static_cast<off_t>(at));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return w < 0 ? errno : EIO;
        p += w;
        n -= static_cast<std::size_t>(w);
        at += static_cast<std::size_t>(w);
    }
    return 0;
}

// Meeting the end of the file early is no error: out shrinks to what was read and 0 comes back, so
// a caller that needs all n bytes must compare the size.
int ReadAll(int fd, std::string& out, std::size_t n, std::size_t at)
{
    out.resize(n);
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, out.data() + got, n - got, static_cast<off_t>(at + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return errno;
        if (r == 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    out.resize(got);
    return 0;
}

// EINVAL and EROFS count as success: they mean that this directory cannot be synced, not that a
// sync went wrong.
int SyncDirectory(int dirFd)
{
    return ::fsync(dirFd) != 0 && errno != EINVAL && errno != EROFS ? errno : 0;
}

} // namespace

// The state carries over between calls, so pieces added in turn give the same digest as one run.
// Begin adds the header and the old bytes apart, while PutBack adds them together.
void CDigest::Add(const BYTE* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        m_h ^= p[i];
        m_h *= 0x100000001B3ull;
    }
}

// The inode goes in lowest byte first, whatever the byte order of the machine. The name keeps 48
// bits, with the top 16 folded in, so two inodes can share one; that is why the journal also holds
// the inode itself.
std::string NameFor(ULONGLONG ino)
{
    CDigest d;
    BYTE bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<BYTE>(ino >> (8 * i));
    d.Add(reinterpret_cast<const BYTE*>("journal:"), 8);
    d.Add(bytes, sizeof bytes);
    char out[32];
    std::snprintf(out, sizeof out, ".nv-%012llx.journal",
                  static_cast<unsigned long long>((d.Value() ^ (d.Value() >> 48)) & 0xFFFFFFFFFFFFull));
    return out;
}

// c.old points at the byte at offset from, not at the start of the file, and from must not exceed
// oldSize. The header takes 34 bytes and the name; the old tail and an 8-byte digest of all before
// it follow. For "a.jpg" with oldSize 1000 and from 900 that makes 34 + 5 + 100 + 8 = 147 bytes.
int Begin(int dirFd, const std::string& name, const Change& c, const CString& path)
{
    const std::string journal = NameFor(c.ino);
    std::string head(kMagic, 4);
    AppendBe64(head, c.ino);
    AppendBe32(head, c.oldSize);
    AppendBe32(head, c.from);
    AppendBe32(head, c.newSize);
    AppendBe64(head, c.newDigest);
    AppendBe16(head, name.size());
    head += name;
    CDigest sum;
    sum.Add(reinterpret_cast<const BYTE*>(head.data()), head.size());
    sum.Add(c.old, c.oldSize - c.from);
    std::string tail;
    AppendBe64(tail, sum.Value());

    int err = file_faults::Check(file_faults::Op::Journal, path);
    const int fd =
        err ? -1
            : ::openat(dirFd, journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // O_EXCL makes a journal that already stands fail the call with EEXIST. Returning here, before
    // the cleanup below, leaves that journal and its old bytes alone.
    if (fd < 0)
        return err ? err : errno;
    err = WriteAll(fd, reinterpret_cast<const BYTE*>(head.data()), head.size());
    if (!err)
        err = WriteAll(fd, c.old, c.oldSize - c.from);
    if (!err)
        err = WriteAll(fd, reinterpret_cast<const BYTE*>(tail.data()), tail.size());
    if (!err)
        err = file_faults::Check(file_faults::Op::Journal, path);
    if (!err && ::fsync(fd) != 0)
        err = errno;
    ::close(fd);
    // The file's fsync covers its contents; the directory must be synced too, or the journal's
    // name could be lost in a crash.
    if (!err)
        err = SyncDirectory(dirFd);
    if (err)
        ::unlinkat(dirFd, journal.c_str(), 0);
    return err;
}

// The directory is synced so that the removed journal does not come back after a crash and get
// applied to a file that has since changed.
int End(int dirFd, ULONGLONG ino, const CString& path)
{
    int err = file_faults::Check(file_faults::Op::Journal, path);
    if (!err && ::unlinkat(dirFd, NameFor(ino).c_str(), 0) != 0)
        err = errno;
    return err ? err : SyncDirectory(dirFd);
}

bool Seen(const CString& path)
{
    const std::string p(path.View());
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0)
        return false;
    const std::size_t slash = p.rfind('/');
    // For "/a.jpg" dir is empty, and the "/" added below makes it the root again.
    const std::string dir = slash == std::string::npos ? "." : p.substr(0, slash);
    return ::fstatat(AT_FDCWD, (dir + "/" + NameFor(static_cast<ULONGLONG>(st.st_ino))).c_str(), &st,
                     AT_SYMLINK_NOFOLLOW) == 0;
}

// The caller should hold the file's lock, as PutBackAt arranges, or a live save's journal could be
// taken for an abandoned one. A default result means there was nothing to do for this file.
ReplayResult PutBack(int dirFd, const std::string& name, const CString& path)
{
    auto failed = [](int err) { return ReplayResult{Replay::Failed, err}; };
    struct stat named {};
    if (::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    const std::string journal = NameFor(static_cast<ULONGLONG>(named.st_ino));
    const int jfd = ::openat(dirFd, journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (jfd < 0)
        return errno == ENOENT ? ReplayResult{} : failed(errno);
    struct stat js {};
    std::string bytes;
    int err = ::fstat(jfd, &js) != 0 ? errno : !S_ISREG(js.st_mode) ? EINVAL : 0;
    // Checked before ReadAll, which sizes its buffer by this number.
    if (!err && static_cast<ULONGLONG>(js.st_size) > kMaxJournal)
        err = EFBIG;
    if (!err)
        err = ReadAll(jfd, bytes, static_cast<std::size_t>(js.st_size), 0);
    ::close(jfd);
    if (err)
        return failed(err);

    // A journal that does not hold all it says was cut short before the
    // file was touched: it goes.
    ByteCursor c{std::string_view(bytes)};
    ULONGLONG ino = 0, newDigest = 0, sum = 0;
    std::uint32_t oldSize = 0, from = 0, newSize = 0;
    std::uint16_t nameSize = 0;
    std::string_view magic, saved, old;
    // Reads the fields in the order Begin wrote them. The test from <= oldSize must come before
    // the subtraction, which would otherwise wrap to a huge length.
    const bool whole = c.Bytes(4, magic) && magic == std::string_view(kMagic, 4) && Be64(c, ino) &&
                       c.U32be(oldSize) && c.U32be(from) && c.U32be(newSize) && Be64(c, newDigest) &&
                       c.U16be(nameSize) && c.Bytes(nameSize, saved) && from <= oldSize &&
                       c.Bytes(oldSize - from, old);
    // Taken before the stored digest is read, so that the sum covers everything but those last 8
    // bytes.
    const std::size_t summed = c.Offset();
    CDigest check;
    check.Add(reinterpret_cast<const BYTE*>(bytes.data()), summed);
    if (!whole || !Be64(c, sum) || c.Remaining() != 0 || sum != check.Value()) {
        ::unlinkat(dirFd, journal.c_str(), 0);
        return {Replay::Dropped, 0};
    }
    if (ino != static_cast<ULONGLONG>(named.st_ino))
        return {}; // another file's, by an inode that hashed alike: left alone

    if ((err = file_faults::Check(file_faults::Op::Journal, path)) != 0)
        return failed(err);
    const int fd = ::openat(dirFd, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failed(errno);
    struct stat st {};
    Replay what = Replay::PutBack;
    err = ::fstat(fd, &st) != 0 ? errno : 0;
    if (!err && static_cast<ULONGLONG>(st.st_ino) != ino)
        err = ESTALE; // the name gave way to another file meanwhile
    // With from 900 and newSize 950, the change counts as finished only if the file is 950 bytes
    // long and bytes 900 to 949 match the digest. Then just the journal is left to remove.
    if (!err && static_cast<ULONGLONG>(st.st_size) == newSize && from <= newSize) {
        std::string now;
        err = ReadAll(fd, now, newSize - from, from);
        CDigest d;
        d.Add(reinterpret_cast<const BYTE*>(now.data()), now.size());
        if (!err && now.size() == newSize - from && d.Value() == newDigest)
            what = Replay::Finished;
    }
    if (!err && what == Replay::PutBack) {
        // Writing the tail and setting the old length can be repeated with the same result. If
        // this is interrupted or fails, the journal still stands and a later call starts over;
        // hence the fsync before it is removed.
        err = PwriteAll(fd, reinterpret_cast<const BYTE*>(old.data()), old.size(), from);
        if (!err && ::ftruncate(fd, static_cast<off_t>(oldSize)) != 0)
            err = errno;
        if (!err && ::fsync(fd) != 0)
            err = errno;
    }
    ::close(fd);
    if (err)
        return failed(err);
    if (::unlinkat(dirFd, journal.c_str(), 0) != 0)
        return failed(errno);
    (void)SyncDirectory(dirFd);
    return {what, 0};
}

// The first look takes no lock, so a file without a journal costs no waiting. PutBack looks again
// under the lock, because a save that held it may have ended and removed its journal meanwhile.
ReplayResult PutBackAt(const CString& path)
{
    // Plain looks, no fault seam: the load or save that follows meets and
    // tells what is wrong with the file.
    CFileSite site;
    struct stat st {};
    if (!site.Open(path) || ::fstatat(site.Directory(), site.Name().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fstatat(site.Directory(), NameFor(static_cast<ULONGLONG>(st.st_ino)).c_str(), &st,
                  AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    // A save under way holds the lock while its journal stands.
    CFileLock lock;
    if (lock.Lock(path, CFileLock::kDefaultWaitMs) == CFileLock::Result::Busy)
        return {Replay::Failed, EBUSY};
    return PutBack(site.Directory(), site.Name(), path);
}

} // namespace file_journal
