// Loading: the file's beginning is read in one go and walked in memory;
// only when a walk needs bytes beyond it is more of the file read. The
// result is the same as a walk over the whole file, on every input.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "block_walk.h"
#include "file.h"
#include "iptc_data.h"
#include "load_reads.h"

namespace {

constexpr ULONGLONG kMaxFileBytes = 0xFFFFFFFFull; // lengths are 32-bit

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using HeapBytes = std::unique_ptr<BYTE, FreeDeleter>;

BOOL Report(IptcOutcome* pOutcome, IptcStatus status, int osError = 0, ULONGLONG offset = 0)
{
    if (pOutcome)
        *pOutcome = IptcOutcome{status, offset, osError};
    return status == IptcStatus::Loaded || status == IptcStatus::NoIptcData;
}

bool StartsLikeJpeg(const BYTE* p, std::size_t n)
{
    // SOI and the first byte of a marker: JFIF, Exif and every other layout.
    return n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF;
}

} // namespace

BOOL CIptcData::LoadFromImage(const ImageView& image, IptcOutcome* pOutcome)
{
    if (!StartsLikeJpeg(image.data, image.size))
        return Report(pOutcome,
                      image.complete || image.size >= 3 ? IptcStatus::NotJpeg : IptcStatus::NeedMore);

    INT32 payloadLength = 0;
    IptcStatus why = IptcStatus::Loaded;
    const BYTE* payload = FindSegment(image, image.data + 2, kMarkerApp13, payloadLength, &why);
    if (!payload)
        return Report(pOutcome, why);

    if (static_cast<std::size_t>(payloadLength) < kPhotoshopSignatureSize ||
        std::memcmp(payload, kPhotoshopSignature, kPhotoshopSignatureSize) != 0)
        return Report(pOutcome, IptcStatus::NotPhotoshop, 0, static_cast<ULONGLONG>(payload - image.data));

    const BYTE* block = FindResource(image, payload, kResourceIptc, static_cast<UINT32>(payloadLength), &why);
    if (!block)
        return Report(pOutcome, why, 0, static_cast<ULONGLONG>(payload - image.data));

    if (!image.complete && WalkBlock(image, block, nullptr) == IptcStatus::NeedMore)
        return Report(pOutcome, IptcStatus::NeedMore);
    ParseBlock(image, block);
    return Report(pOutcome, IptcStatus::Loaded);
}

BOOL CIptcData::LoadFromFile(CString strPath, IptcOutcome* pOutcome)
{
    CFile file;
    CFileException error;
    if (!file.Open(strPath, CFile::modeRead, &error))
        return Report(pOutcome,
                      error.m_cause == CFileException::notRegularFile ? IptcStatus::NotRegularFile
                                                                      : IptcStatus::CannotOpen,
                      error.m_cause == CFileException::notRegularFile ? 0 : error.m_lOsError);

    const ULONGLONG length = file.GetLength();
    if (length > kMaxFileBytes)
        return Report(pOutcome, IptcStatus::FileTooLarge);
    const auto whole = static_cast<std::size_t>(length);

    std::size_t want = std::min(whole, kLoadFirstRead);
    HeapBytes image(static_cast<BYTE*>(std::malloc(want ? want : 1)));
    if (!image)
        return Report(pOutcome, IptcStatus::OutOfMemory);
    std::size_t got = file.ReadBig(image.get(), want);
    if (!StartsLikeJpeg(image.get(), got))
        return Report(pOutcome, IptcStatus::NotJpeg);
    if (got < want)
        return Report(pOutcome, IptcStatus::ShortRead);

    IptcOutcome outcome;
    while (got < whole) {
        LoadFromImage(ImageView{image.get(), got, false}, &outcome);
        if (outcome.status != IptcStatus::NeedMore) {
            if (pOutcome)
                *pOutcome = outcome;
            return Report(nullptr, outcome.status);
        }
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
    const BOOL ok = LoadFromImage(ImageView{image.get(), got, true}, &outcome);
    if (pOutcome)
        *pOutcome = outcome;
    file.Close();
    return ok;
}
