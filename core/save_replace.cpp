// SPDX-License-Identifier: MIT
// Putting the new file in place of the old one.
//
//   replace   the new file is written to a hidden sibling (save_copy.cpp:
//             the head from memory, the rest copied in the kernel), synced,
//             given the old one's owner and mode, and renamed over the
//             original; the directory is then synced so that the rename
//             itself lasts
//   in place  where no sibling can be made, or the file has other hard
//             links that a rename would cut off, the file is read whole and
//             rewritten through the descriptor opened for writing; when a
//             write fails the original (in memory) is written back
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "save_plan.h"

namespace {

CString DirectoryOf(const CString& path)
{
    const auto slash = path.View().rfind('/');
    if (slash == std::string_view::npos)
        return CString(".");
    return slash == 0 ? CString("/") : CString(path.View().substr(0, slash));
}

// A name beside the file that no other save picks: hidden, and telling
// whose it is should a crash leave it behind.
CString TempName(const CString& target, unsigned attempt)
{
    static std::atomic<unsigned> counter{0};
    const auto slash = target.View().rfind('/');
    const std::string_view base =
        slash == std::string_view::npos ? target.View() : target.View().substr(slash + 1);
    const auto tick =
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    const unsigned long long mix = tick ^ (static_cast<unsigned long long>(::getpid()) << 32) ^
                                   (static_cast<unsigned long long>(counter++) << 16) ^ attempt;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".norvane-%012llx.tmp", mix & 0xFFFFFFFFFFFFull);
    const std::string dir = DirectoryOf(target).Str();
    return CString(dir + "/." + std::string(base) + suffix);
}

// Writes the new file over the old one in place. On a failing write the
// original, still in memory, is written back before the error goes on.
void RewriteInPlace(CFile& file, BYTE* image, std::size_t L, const SavePlan& plan, const BYTE original[2])
{
    try {
        file.Seek(0, CFile::begin);
        if (plan.cut)
            file.Write(image, plan.cut);
        file.Write(plan.insert.get(), plan.insertSize);
        if (L > plan.resume)
            file.Write(image + plan.resume, L - plan.resume);
        file.SetLength(plan.cut + plan.insertSize + (L - plan.resume));
        file.Flush();
    } catch (const CFileException&) {
        if (plan.patchLength)
            std::memcpy(image + plan.patchAt, original, 2);
        try {
            file.Seek(0, CFile::begin);
            file.Write(image, L);
            file.SetLength(L);
            file.Flush();
        } catch (const CFileException&) {
            // Nothing more can be done through this file; the first error
            // is the one to report.
        }
        throw;
    }
    file.Close();
}

// A sibling temporary file, created so that no other file is replaced; it
// is left closed when none can be made.
void OpenSibling(const CString& resolved, CFile& temp, CString& tempPath)
{
    CFileException error;
    for (unsigned attempt = 0; attempt < 16; ++attempt) {
        tempPath = TempName(resolved, attempt);
        if (temp.Open(tempPath, CFile::modeWrite | CFile::modeCreateNew, &error) ||
            error.m_cause != CFileException::fileExists)
            return;
    }
}

} // namespace

IptcStatus ReplaceFile(const CString& path, CFile& target, const CFileStatus& before, FileHead& head,
                       CFile& source, const SavePlan& plan, const BYTE original[2])
{
    // A rename would part the other names of a hard-linked file from it.
    CString resolved;
    CFile temp;
    CString tempPath;
    if (before.m_nlink == 1 && CFile::ResolvePath(path, resolved))
        OpenSibling(resolved, temp, tempPath);
    if (!temp.IsOpen()) {
        if (IptcStatus s = head.ReadAll(source); s != IptcStatus::Loaded)
            return s;
        RewriteInPlace(target, head.Data(), static_cast<std::size_t>(head.FileLength()), plan, original);
        return IptcStatus::Saved;
    }
    target.Abort(); // opened only to prove the file writable; nothing written

    try {
        temp.SetOwnerAndMode(before.m_uid, before.m_gid, before.m_mode);
        if (IptcStatus s = WriteNewFile(temp, head, source, plan); s != IptcStatus::Saved) {
            temp.Abort();
            CFile::Remove(tempPath);
            return s;
        }
        temp.Flush();
        temp.Close();
        // The last look before the replace: another program's write since
        // the read would be lost by it.
        CFileStatus now;
        if (!CFile::GetStatus(resolved, now) || !now.SameContentStamp(before)) {
            CFile::Remove(tempPath);
            return IptcStatus::FileChanged;
        }
        CFile::Rename(tempPath, resolved);
    } catch (const CFileException&) {
        temp.Abort();
        CFile::Remove(tempPath);
        throw;
    }
    // The file is replaced; this makes the replace itself durable.
    CFile::SyncDirectory(DirectoryOf(resolved));
    return IptcStatus::Saved;
}
