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

    ByteCursor payload(image);
    if (IptcStatus s = ::FindSegment(ByteCursor(image, 2), kMarkerApp13Code, payload);
        s != IptcStatus::Loaded)
        return Report(pOutcome, s);

    if (!payload.StartsWith(kPhotoshopSignature, kPhotoshopSignatureSize))
        return Report(pOutcome, OutcomeAt(IptcStatus::NotPhotoshop, payload.Offset()));

    ByteCursor block(image);
    if (IptcStatus s = ::FindResource(payload, kResourceIptc, block); s != IptcStatus::Loaded)
        return Report(pOutcome, OutcomeAt(s, payload.Offset()));

    if (!image.complete && WalkBlock(block, nullptr) == IptcStatus::NeedMore)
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

BOOL CIptcData::LoadFromFile(CString strPath, IptcOutcome* pOutcome)
{
    CFile file;
    CFileException error;
    if (!file.Open(strPath, CFile::modeRead, &error)) {
        if (error.m_cause == CFileException::notRegularFile)
            return Report(pOutcome, IptcStatus::NotRegularFile);
        return Report(pOutcome, OutcomeWithError(IptcStatus::CannotOpen, error.m_lOsError));
    }
    try {
        return LoadFile(*this, file, pOutcome);
    } catch (const CFileException& e) {
        return Report(pOutcome, FileFailure(IptcStatus::ReadFailed, e));
    }
}
