// Loading: the file's beginning is read in one go and walked in memory;
// only when a walk needs bytes beyond it is more of the file read. The
// result is the same as a walk over the whole file, on every input.
#include <algorithm>
#include <cstdlib>

#include "block_walk.h"
#include "file.h"
#include "iptc_data.h"
#include "jpeg_format.h"
#include "load_reads.h"

BOOL CIptcData::LoadFromImage(const ImageView& image, IptcOutcome* pOutcome)
{
    if (IptcStatus s = CheckJpegStart(image); s != IptcStatus::Loaded)
        return Report(pOutcome, s);

    // Every read below stays inside the joined Photoshop data: a value
    // never takes bytes from a segment header or from what follows.
    PhotoshopData ps;
    if (IptcStatus s = FindPhotoshopData(image, ps); s != IptcStatus::Loaded)
        return Report(pOutcome, s == IptcStatus::NotPhotoshop ? OutcomeAt(s, ps.otherApp13) : Outcome(s));

    ByteCursor block(ps.data);
    if (IptcStatus s = ::FindResource(ByteCursor(ps.data), kResourceIptc, block); s != IptcStatus::Loaded)
        return Report(pOutcome, OutcomeAt(s, ps.segments.front().data - kPhotoshopSignatureSize));

    // Data the image ends inside of may go on in the rest of the file.
    if (!ps.data.complete && WalkBlock(block, nullptr) == IptcStatus::NeedMore)
        return Report(pOutcome, IptcStatus::NeedMore);
    WalkBlock(block, this);
    return Report(pOutcome, IptcStatus::Loaded);
}

namespace {

// The file read on behind the walk until it has what it needs, then loaded
// into the record. A failing read raises.
BOOL LoadFile(CIptcData& record, CFile& file, IptcOutcome* pOutcome)
{
    const ULONGLONG length = file.GetLength();
    if (length > kMaxFileBytes)
        return Report(pOutcome, IptcStatus::FileTooLarge);
    const auto whole = static_cast<std::size_t>(length);

    std::size_t want = std::min(whole, kLoadFirstRead);
    HeapBytes image(static_cast<BYTE*>(std::malloc(want ? want : 1)));
    if (!image)
        return Report(pOutcome, IptcStatus::OutOfMemory);
    std::size_t got = file.ReadBig(image.get(), want);
    if (!StartsLikeJpeg(ImageView{image.get(), got, false}))
        return Report(pOutcome, IptcStatus::NotJpeg);
    if (got < want)
        return Report(pOutcome, IptcStatus::ShortRead);

    IptcOutcome outcome;
    while (got < whole) {
        record.LoadFromImage(ImageView{image.get(), got, false}, &outcome);
        if (outcome.status != IptcStatus::NeedMore)
            return Report(pOutcome, outcome);
        // The walk needs more than has been read: read on behind it, a
        // growing stretch at a time, so that a block far into the file
        // costs a few reads and a block near its start costs one.
        want = got > whole / kLoadGrowth ? whole : got * kLoadGrowth;
        HeapBytes grown(static_cast<BYTE*>(std::realloc(image.get(), want)));
        if (!grown)
            return Report(pOutcome, IptcStatus::OutOfMemory);
        image.release();
        image = std::move(grown);
        got += file.ReadBig(image.get() + got, want - got);
        if (got < want)
            return Report(pOutcome, IptcStatus::ShortRead);
    }
    record.LoadFromImage(ImageView{image.get(), got, true}, &outcome);
    file.Close();
    return Report(pOutcome, outcome);
}

} // namespace

BOOL CIptcData::LoadFromFile(CString strPath, IptcOutcome* pOutcome, CFileStamp* pStamp)
{
    if (pStamp)
        *pStamp = CFileStamp();
    CFile file;
    CFileException error;
    if (!file.Open(strPath, CFile::modeRead, &error)) {
        if (error.m_cause == CFileException::notRegularFile)
            return Report(pOutcome, IptcStatus::NotRegularFile);
        return Report(pOutcome, OutcomeWithError(IptcStatus::CannotOpen, error.m_lOsError));
    }
    // Taken before the first byte is read: a write meanwhile shows as a
    // change to the save, never as a stamp of the new bytes.
    if (pStamp)
        CFileStamp::OfHandle(file.Handle(), *pStamp);
    try {
        return LoadFile(*this, file, pOutcome);
    } catch (const CFileException& e) {
        return Report(pOutcome, FileFailure(IptcStatus::ReadFailed, e));
    }
}
