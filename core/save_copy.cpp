// SPDX-License-Identifier: MIT
// The new file's bytes, written from its first byte on. A piece of the
// original that the head holds whole is written from memory; any other
// (one with a payload the head stepped over, the image data behind the
// head) is copied from the original file in the kernel (file_copy.h),
// never passing through this process.
#include "file_copy.h"
#include "save_plan.h"

namespace {

class NewFileWriter {
public:
    NewFileWriter(CFile& out, const FileHead& head, const CFile& source)
        : m_out(out), m_head(head), m_source(source)
    {
    }

    // The original's bytes [from, to), as the head holds them or as the
    // file does.
    IptcStatus Original(std::size_t from, std::size_t to)
    {
        if (from >= to)
            return IptcStatus::Saved;
        if (m_head.Filled(from, to - from)) {
            Bytes(m_head.Data() + from, to - from);
            return IptcStatus::Saved;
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
    IptcStatus Copy(std::size_t from, std::size_t n)
    {
        const CopyOutcome c = CopyFileRange(m_source, from, m_out, m_at, n);
        if (c.osError != 0)
            throw CFileException(CFileException::CauseFromErrno(c.osError), c.osError, m_out.GetFilePath(),
                                 "copy");
        m_at += c.copied;
        m_seek = true;
        return c.copied == n ? IptcStatus::Saved : IptcStatus::FileChanged;
    }

    CFile& m_out;
    const FileHead& m_head;
    const CFile& m_source;
    ULONGLONG m_at = 0;
    bool m_seek = false;
};

} // namespace

IptcStatus WriteNewFile(CFile& out, const FileHead& head, const CFile& source, const SavePlan& plan)
{
    NewFileWriter w(out, head, source);
    std::size_t from = 0;
    for (const Splice& s : plan.splices) {
        if (IptcStatus r = w.Original(from, s.offset); r != IptcStatus::Saved)
            return r;
        w.Bytes(s.bytes.get(), s.size);
        from = s.offset + s.removed;
    }
    return w.Original(from, static_cast<std::size_t>(head.FileLength()));
}
