// SPDX-License-Identifier: MIT
// The new file's bytes, written from its first byte on. A piece of the
// original that the head holds whole is written from memory; any other
// (one with a payload the head stepped over, the image data behind the
// head) is copied from the original file in the kernel (file_copy.h),
// never passing through this process.
#include "save_copy.h"
#include "file_copy.h"

namespace {

class NewFileWriter {
public:
    NewFileWriter(CFile& out, const FileHead& head, const CFile& source)
        : m_out(out), m_head(head), m_source(source)
    {
    }

    // The original's bytes [from, to), as the head holds them or as the
    // file does.
    // False when the original ran short of them.
    bool Original(std::size_t from, std::size_t to)
    {
        if (from >= to)
            return true;
        if (const BYTE* held = m_head.Held(from, to - from)) {
            Bytes(held, to - from);
            return true;
        }
        return Copy(from, to - from);
    }

    void Bytes(const BYTE* p, std::size_t n)
    {
        if (n == 0)
            return;
        if (m_seek) // a copy does not move the file's position
            m_out.Seek(static_cast<LONGLONG>(m_at), CFile::begin);
        m_seek = false;
        m_out.Write(p, n);
        m_at += n;
    }

private:
    // A copy that the original runs short of means the original shrank
    // under the save: it is no longer the file that was planned for.
    bool Copy(std::size_t from, std::size_t n)
    {
        const CopyOutcome c = CopyFileRange(m_source, from, m_out, m_at, n);
        if (c.osError != 0)
            throw CFileException(CFileException::CauseFromErrno(c.osError), c.osError, m_out.GetFilePath(),
                                 "copy");
        m_at += c.copied;
        m_seek = true;
        return c.copied == n;
    }

    CFile& m_out;
    const FileHead& m_head;
    const CFile& m_source;
    ULONGLONG m_at = 0;
    bool m_seek = false;
};

} // namespace

Step WriteNewFile(CFile& out, const FileHead& head, const CFile& source, const SavePlan& plan)
{
    NewFileWriter w(out, head, source);
    const bool whole = plan.edits.ForEachPiece(
        static_cast<std::size_t>(head.FileLength()),
        [&](std::size_t from, std::size_t to) { return w.Original(from, to); },
        [&](const EditList::Edit& e) {
            w.Bytes(e.Data(), e.size);
            return true;
        });
    return whole ? Step() : Step(IptcStatus::FileChanged);
}
