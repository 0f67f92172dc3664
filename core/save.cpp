// Saving the record into a file.
//
// The whole file is read into memory and every decision is taken there:
// where the new bytes go, what they are, and whether they fit. Only then is
// anything written. The new file is
//
//   image[0, cut)   with the APP13 length field patched (when it changes)
//   inserted bytes  the new IPTC block, resource or segment
//   image[resume, L)
//
// and it replaces the old one atomically: written to a sibling temporary
// file, synced, renamed over the original. Where no sibling can be made,
// or the file has other hard links that a rename would cut off, the file is
// rewritten in place, and the original (still in memory) is written back
// when a write fails.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "file.h"
#include "heap.h"
#include "iptc_data.h"
#include "iptc_fields.h"
#include "save_steps.h"
#include "text_codec.h"

namespace {

constexpr ULONGLONG kMaxFileBytes = 0xFFFFFFFFull; // lengths are 32-bit
constexpr std::size_t kMaxValue = 0x7FFF;          // 0x8000 and up is IIM's extended length
constexpr std::size_t kMaxField = 0xFFFF;

struct HeapFree {
    void operator()(void* p) const { heap::Free(p); }
};
using HeapBytes = std::unique_ptr<BYTE, HeapFree>;

using ByteRun = std::string_view;

// 1:90 Coded Character Set: ESC % G, UTF-8.
const BYTE kUtf8Declaration[] = {0x1C, 0x01, 0x5A, 0x00, 0x03, 0x1B, 0x25, 0x47};
// 2:00 Record Version 4, which a created block starts with.
const BYTE kRecordVersion[] = {0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x04};
// "8BIM", id 0x0404, empty name (length byte and pad), high half of the size.
const BYTE kIptcResourceHead[] = {'8', 'B', 'I', 'M', 0x04, 0x04, 0x00, 0x00, 0x00, 0x00};

std::size_t Be16(const BYTE* p)
{
    return (std::size_t{p[0]} << 8) | p[1];
}

BOOL Report(IptcOutcome* pOutcome, IptcStatus status, ULONGLONG offset = 0, int osError = 0)
{
    if (pOutcome)
        *pOutcome = IptcOutcome{status, offset, osError};
    return status == IptcStatus::Saved;
}

bool IsRecordMember(BYTE number)
{
    for (const auto& f : kTextFields)
        if (f.dataset == number)
            return true;
    for (const auto& f : kListFields)
        if (f.dataset == number)
            return true;
    return false;
}

// The old block's datasets that the record has no member for, kept byte for
// byte in their old order.
struct CarriedDatasets {
    std::string front;  // record 1 and 2:00, which stand before record 2
    std::string behind; // every other dataset the record does not carry
    std::string tail;   // bytes behind the last dataset that are no dataset
    std::vector<ByteRun> values;
    bool hasCharacterSet = false; // a 1:90 is there
};

CarriedDatasets CarryOver(const BYTE* p, const BYTE* end)
{
    CarriedDatasets c;
    while (p < end) {
        const auto left = static_cast<std::size_t>(end - p);
        if (left < 5 || p[0] != 0x1C || Be16(p + 3) > left - 5) {
            c.tail.assign(reinterpret_cast<const char*>(p), left);
            break;
        }
        const std::size_t n = Be16(p + 3);
        const BYTE record = p[1];
        const BYTE number = p[2];
        const ByteRun whole(reinterpret_cast<const char*>(p), 5 + n);
        if (record == 2 && IsRecordMember(number)) {
            // replaced by the record's value
        } else {
            (record == 1 || (record == 2 && number == 0) ? c.front : c.behind) += whole;
            c.values.push_back(whole.substr(5));
            if (record == 1 && number == 90)
                c.hasCharacterSet = true;
        }
        p += 5 + n;
    }
    return c;
}

// Text typed in the window is UTF-8; without the declaration readers take
// such bytes for Latin-1. Declared only when every non-ASCII value agrees.
bool NeedsUtf8Declaration(const CIptcData& record, const CarriedDatasets& carried)
{
    if (carried.hasCharacterSet)
        return false;
    bool any = false;
    auto look = [&](ByteRun v) {
        for (const unsigned char ch : v)
            if (ch >= 0x80) {
                any = true;
                return IsValidUtf8(v);
            }
        return true;
    };
    for (const auto& f : kTextFields)
        if (!look((record.*f.member).View()))
            return false;
    for (const auto& f : kListFields)
        for (const auto& item : record.*f.member)
            if (!look(item.View()))
                return false;
    for (const ByteRun v : carried.values)
        if (!look(v))
            return false;
    return any;
}

// What the record's own datasets take, and whether one is too long.
bool RecordSize(const CIptcData& record, std::size_t& total)
{
    total = 0;
    bool fits = true;
    auto add = [&](const CString& v) {
        if (v.Size() > kMaxValue)
            fits = false;
        total += 5 + v.Size();
    };
    for (const auto& f : kTextFields)
        add(record.*f.member);
    for (const auto& f : kListFields)
        for (const auto& item : record.*f.member)
            add(item);
    return fits;
}

// The new file, as pieces of the image around the inserted bytes.
struct SavePlan {
    std::size_t cut = 0;
    std::size_t resume = 0;
    HeapBytes insert;
    std::size_t insertSize = 0;
    std::size_t patchAt = 0; // the APP13 length field, when patchLength
    bool patchLength = false;
    std::size_t newLength = 0;
};

// Builds the IPTC block (two length bytes, then the datasets) into out, at
// out + at. The pieces come before and after the record's own datasets.
IptcStatus AssembleBlock(const CIptcData& record, ByteRun before, ByteRun after, std::size_t recordTotal,
                         bool declareUtf8, BYTE* out)
{
    UINT32 nSize = 0;
    HeapBytes own(record.BuildBlock(nSize));
    // A dataset for which no buffer could be had is missing from the block;
    // writing it would lose that value.
    if (!own || nSize != recordTotal + 2)
        return IptcStatus::OutOfMemory;
    const std::size_t T =
        (declareUtf8 ? sizeof kUtf8Declaration : 0) + before.size() + recordTotal + after.size();
    BYTE* p = out;
    *p++ = static_cast<BYTE>(T >> 8);
    *p++ = static_cast<BYTE>(T & 0xFF);
    if (declareUtf8) {
        std::memcpy(p, kUtf8Declaration, sizeof kUtf8Declaration);
        p += sizeof kUtf8Declaration;
    }
    // An empty run may have no bytes at all behind it: memcpy must not see it.
    if (!before.empty())
        std::memcpy(p, before.data(), before.size());
    p += before.size();
    std::memcpy(p, own.get() + 2, recordTotal);
    p += recordTotal;
    if (!after.empty())
        std::memcpy(p, after.data(), after.size());
    return IptcStatus::Saved;
}

// Replaces the old IPTC block at b inside the APP13 payload.
IptcStatus PlanReplace(const CIptcData& record, const ImageView& image, const BYTE* payload,
                       std::size_t payloadLength, const BYTE* b, SavePlan& plan)
{
    const BYTE* payloadEnd = payload + payloadLength;
    if (b > payloadEnd || payloadEnd - b < 2)
        return IptcStatus::BlockOverruns;
    const std::size_t D = Be16(b);
    if (D > static_cast<std::size_t>(payloadEnd - b) - 2)
        return IptcStatus::BlockOverruns;
    // The high half of the resource size: D cannot measure a larger one.
    if (b[-2] != 0 || b[-1] != 0)
        return IptcStatus::ResourceTooLarge;
    const BYTE* oldEnd = b + 2 + D;
    const bool oldPad = (D & 1) && oldEnd < payloadEnd && *oldEnd == 0;

    std::size_t recordTotal = 0;
    if (!RecordSize(record, recordTotal))
        return IptcStatus::ValueTooLong;
    const CarriedDatasets carried = CarryOver(b + 2, oldEnd);
    // A dataset that the block's end cuts off is read by the load from the
    // bytes behind the block; carried into the new block it would be read
    // again from whatever follows it there, and could override a value just
    // written.
    if (!carried.tail.empty() && carried.tail[0] == '\x1C')
        return IptcStatus::DatasetOverruns;
    const bool declare = NeedsUtf8Declaration(record, carried);
    const std::size_t T = (declare ? sizeof kUtf8Declaration : 0) + carried.front.size() + recordTotal +
                          carried.behind.size() + carried.tail.size();
    if (T > kMaxField)
        return IptcStatus::BlockTooLarge;
    const std::size_t newPad = T & 1;
    const std::size_t segmentLength = payloadLength + 2 - (2 + D + (oldPad ? 1 : 0)) + 2 + T + newPad;
    if (segmentLength > kMaxField)
        return IptcStatus::SegmentTooLarge;

    plan.insertSize = 2 + T + newPad;
    plan.insert.reset(static_cast<BYTE*>(heap::Alloc(plan.insertSize)));
    if (!plan.insert)
        return IptcStatus::OutOfMemory;
    const std::string after = carried.behind + carried.tail;
    if (IptcStatus s = AssembleBlock(record, carried.front, after, recordTotal, declare, plan.insert.get());
        s != IptcStatus::Saved)
        return s;
    if (newPad)
        plan.insert.get()[plan.insertSize - 1] = 0;

    plan.cut = static_cast<std::size_t>(b - image.data);
    plan.resume = static_cast<std::size_t>(oldEnd - image.data) + (oldPad ? 1 : 0);
    plan.patchAt = static_cast<std::size_t>(payload - image.data) - 2;
    plan.patchLength = true;
    plan.newLength = segmentLength;
    return IptcStatus::Saved;
}

// A new IPTC resource (resourceOnly) or a whole new Photoshop APP13 segment
// holding one, to be inserted at `at`. A created block starts with 2:00.
IptcStatus PlanCreate(const CIptcData& record, bool resourceOnly, bool leadingPad, SavePlan& plan)
{
    std::size_t recordTotal = 0;
    if (!RecordSize(record, recordTotal))
        return IptcStatus::ValueTooLong;
    const bool declare = NeedsUtf8Declaration(record, CarriedDatasets{});
    const std::size_t T = (declare ? sizeof kUtf8Declaration : 0) + sizeof kRecordVersion + recordTotal;
    if (T > kMaxField)
        return IptcStatus::BlockTooLarge;
    const std::size_t newPad = T & 1;
    const std::size_t resource = sizeof kIptcResourceHead + 2 + T + newPad;
    const std::size_t segmentHead = resourceOnly ? (leadingPad ? 1 : 0) : 4 + kPhotoshopSignatureSize;
    // A new segment must fit its own length field; a grown one is checked
    // by the caller against what it already holds.
    if (!resourceOnly && 2 + kPhotoshopSignatureSize + resource > kMaxField)
        return IptcStatus::SegmentTooLarge;

    plan.insertSize = segmentHead + resource;
    plan.insert.reset(static_cast<BYTE*>(heap::Alloc(plan.insertSize)));
    if (!plan.insert)
        return IptcStatus::OutOfMemory;
    BYTE* p = plan.insert.get();
    if (resourceOnly) {
        if (leadingPad)
            *p++ = 0; // the pad the last resource's odd data lacked
    } else {
        const std::size_t length = 2 + kPhotoshopSignatureSize + resource;
        *p++ = 0xFF;
        *p++ = 0xED;
        *p++ = static_cast<BYTE>(length >> 8);
        *p++ = static_cast<BYTE>(length & 0xFF);
        std::memcpy(p, kPhotoshopSignature, kPhotoshopSignatureSize);
        p += kPhotoshopSignatureSize;
    }
    std::memcpy(p, kIptcResourceHead, sizeof kIptcResourceHead);
    p += sizeof kIptcResourceHead;
    const ByteRun version(reinterpret_cast<const char*>(kRecordVersion), sizeof kRecordVersion);
    if (IptcStatus s = AssembleBlock(record, version, {}, recordTotal, declare, p); s != IptcStatus::Saved)
        return s;
    if (newPad)
        plan.insert.get()[plan.insertSize - 1] = 0;
    return IptcStatus::Saved;
}

// The place for a new APP13 segment: directly before the first segment that
// is not APP0 to APP12, so behind JFIF, Exif, XMP and ICC (which readers
// expect first) and in front of any APP13, APP14, the tables and the frame.
// The walk follows the same rules as FindSegment.
IptcStatus FindInsertionPoint(const ImageView& image, std::size_t& at)
{
    std::size_t p = 2;
    for (;;) {
        const std::size_t start = p;
        if (p >= image.size || image.data[p] != 0xFF)
            return IptcStatus::MalformedSegment;
        while (p < image.size && image.data[p] == 0xFF)
            ++p; // fill bytes before the marker code
        if (p >= image.size)
            return IptcStatus::MalformedSegment;
        const BYTE code = image.data[p++];
        if (code < 0xE0 || code > 0xEC) {
            at = start;
            return IptcStatus::Saved;
        }
        if (image.size - p < 2)
            return IptcStatus::MalformedSegment;
        const std::size_t length = Be16(image.data + p);
        if (length < 2 || length > image.size - p)
            return IptcStatus::MalformedSegment;
        p += length;
    }
}

IptcStatus PlanSave(const CIptcData& record, const ImageView& image, bool create, SavePlan& plan,
                    ULONGLONG& offset)
{
    if (create && (image.size < 4 || image.data[0] != 0xFF || image.data[1] != 0xD8))
        return IptcStatus::NotJpeg; // nothing is added to what may not be a JPEG at all

    if (image.size < 2)
        return IptcStatus::NotJpeg; // not even room for SOI

    INT32 payloadLength = 0;
    IptcStatus why = IptcStatus::Loaded;
    const BYTE* payload = CIptcData::FindSegment(image, image.data + 2, kMarkerApp13, payloadLength, &why);
    if (!payload && why != IptcStatus::NoIptcData) {
        // Refused either way; say so plainly when it was never a JPEG.
        const bool jpegStart = image.size >= 2 && image.data[0] == 0xFF && image.data[1] == 0xD8;
        return why == IptcStatus::MalformedSegment && !jpegStart ? IptcStatus::NotJpeg : why;
    }
    const auto len = static_cast<std::size_t>(payloadLength);
    const bool photoshop = payload && len >= kPhotoshopSignatureSize &&
                           std::memcmp(payload, kPhotoshopSignature, kPhotoshopSignatureSize) == 0;

    auto newSegment = [&] {
        std::size_t at = 0;
        if (IptcStatus s = FindInsertionPoint(image, at); s != IptcStatus::Saved)
            return s;
        plan.cut = plan.resume = at;
        offset = at;
        return PlanCreate(record, false, false, plan);
    };

    if (!payload) // the walk met SOS first
        return create ? newSegment() : IptcStatus::NoBlockToReplace;
    offset = static_cast<ULONGLONG>(payload - image.data);
    // A creating save takes the first APP13 as the load does: only a
    // Photoshop one holds the block. The plain save does not look.
    if (create && !photoshop)
        return newSegment();

    const BYTE* b = CIptcData::FindResource(image, payload, kResourceIptc, static_cast<UINT32>(len), &why);
    if (b) {
        offset = static_cast<ULONGLONG>(b - image.data);
        return PlanReplace(record, image, payload, len, b, plan);
    }
    if (why != IptcStatus::NoIptcResource)
        return why;
    if (!create)
        return IptcStatus::NoBlockToReplace;

    // Append the resource to the Photoshop payload, keeping it even.
    const bool leadingPad = len & 1;
    if (IptcStatus s = PlanCreate(record, true, leadingPad, plan); s != IptcStatus::Saved)
        return s;
    const std::size_t segmentLength = len + 2 + plan.insertSize;
    if (segmentLength > kMaxField)
        return IptcStatus::SegmentTooLarge;
    plan.cut = plan.resume = static_cast<std::size_t>(payload - image.data) + len;
    plan.patchAt = static_cast<std::size_t>(payload - image.data) - 2;
    plan.patchLength = true;
    plan.newLength = segmentLength;
    return IptcStatus::Saved;
}

void WritePieces(CFile& file, const BYTE* image, std::size_t L, const SavePlan& plan)
{
    if (plan.cut)
        file.Write(image, plan.cut);
    file.Write(plan.insert.get(), plan.insertSize);
    if (L > plan.resume)
        file.Write(image + plan.resume, L - plan.resume);
}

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
        WritePieces(file, image, L, plan);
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

} // namespace

struct CIptcSave::State {
    CFileStatus before;
    CString resolved; // the file the rename replaces
    CString directory;
    CFile temp;
    CString tempPath;
};

CIptcSave::CIptcSave() = default;

CIptcSave::~CIptcSave()
{
    if (Pending()) {
        m_state->temp.Abort();
        CFile::Remove(m_state->tempPath);
    }
}

bool CIptcSave::Pending() const
{
    return m_state && m_state->temp.IsOpen();
}

const CString& CIptcSave::NewFilePath() const
{
    return m_state->tempPath;
}

int CIptcSave::NewFileHandle() const
{
    return m_state->temp.Handle();
}

const CString& CIptcSave::Directory() const
{
    return m_state->directory;
}

BOOL CIptcSave::Prepare(const CIptcData& record, const CString& strPath, IptcOutcome* pOutcome,
                        BOOL bCreateBlock, bool bPlanOnly)
{
    m_state = std::make_unique<State>();
    CFile file;
    CFileException error;
    if (!file.Open(strPath, CFile::modeRead, &error))
        return error.m_cause == CFileException::notRegularFile
                   ? Report(pOutcome, IptcStatus::NotRegularFile)
                   : Report(pOutcome, IptcStatus::CannotOpen, 0, error.m_lOsError);
    const CFileStatus before = file.GetStatus();
    m_state->before = before;
    if (before.m_size > kMaxFileBytes)
        return Report(pOutcome, IptcStatus::FileTooLarge);
    const auto L = static_cast<std::size_t>(before.m_size);
    HeapBytes image(static_cast<BYTE*>(heap::Alloc(L)));
    if (!image)
        return Report(pOutcome, IptcStatus::OutOfMemory);
    if (file.ReadBig(image.get(), L) < L)
        return Report(pOutcome, IptcStatus::ShortRead);
    file.Close();

    SavePlan plan;
    ULONGLONG offset = 0;
    const ImageView view{image.get(), L, true};
    if (IptcStatus s = PlanSave(record, view, bCreateBlock != FALSE, plan, offset); s != IptcStatus::Saved)
        return Report(pOutcome, s, offset);

    // A file that cannot be opened for writing is not replaced either.
    CFile target;
    if (!target.Open(strPath, CFile::modeWrite, &error))
        return error.m_cause == CFileException::accessDenied
                   ? Report(pOutcome, IptcStatus::ReadOnly, 0, error.m_lOsError)
                   : Report(pOutcome, IptcStatus::CannotOpen, 0, error.m_lOsError);
    if (!target.GetStatus().SameContentStamp(before))
        return Report(pOutcome, IptcStatus::FileChanged);
    if (bPlanOnly)
        return Report(pOutcome, IptcStatus::Saved);

    BYTE original[2] = {0, 0};
    if (plan.patchLength) {
        std::memcpy(original, image.get() + plan.patchAt, 2);
        image.get()[plan.patchAt] = static_cast<BYTE>(plan.newLength >> 8);
        image.get()[plan.patchAt + 1] = static_cast<BYTE>(plan.newLength & 0xFF);
    }

    // A rename would part the other names of a hard-linked file from it.
    CString& resolved = m_state->resolved;
    CFile& temp = m_state->temp;
    CString& tempPath = m_state->tempPath;
    if (before.m_nlink == 1 && CFile::ResolvePath(strPath, resolved)) {
        for (unsigned attempt = 0; attempt < 16; ++attempt) {
            tempPath = TempName(resolved, attempt);
            if (temp.Open(tempPath, CFile::modeWrite | CFile::modeCreateNew, &error) ||
                error.m_cause != CFileException::fileExists)
                break;
        }
    }
    if (!temp.IsOpen()) {
        RewriteInPlace(target, image.get(), L, plan, original);
        return Report(pOutcome, IptcStatus::Saved);
    }
    target.Abort(); // opened only to prove the file writable; nothing written
    m_state->directory = DirectoryOf(resolved);

    try {
        temp.SetOwnerAndMode(before.m_uid, before.m_gid, before.m_mode);
        WritePieces(temp, image.get(), L, plan);
    } catch (const CFileException&) {
        temp.Abort();
        CFile::Remove(tempPath);
        throw;
    }
    return Report(pOutcome, IptcStatus::Saved);
}

void CIptcSave::Sync()
{
    try {
        m_state->temp.Flush();
    } catch (const CFileException&) {
        m_state->temp.Abort();
        CFile::Remove(m_state->tempPath);
        throw;
    }
}

BOOL CIptcSave::Commit(IptcOutcome* pOutcome)
{
    State& st = *m_state;
    try {
        st.temp.Close();
        // The last look before the replace: another program's write since
        // the read would be lost by it.
        CFileStatus now;
        if (!CFile::GetStatus(st.resolved, now) || !now.SameContentStamp(st.before)) {
            CFile::Remove(st.tempPath);
            return Report(pOutcome, IptcStatus::FileChanged);
        }
        CFile::Rename(st.tempPath, st.resolved);
    } catch (const CFileException&) {
        st.temp.Abort();
        CFile::Remove(st.tempPath);
        throw;
    }
    return Report(pOutcome, IptcStatus::Saved);
}

BOOL CIptcData::SaveToFile(CString strPath, IptcOutcome* pOutcome, BOOL bCreateBlock)
{
    CIptcSave save;
    const BOOL prepared = save.Prepare(*this, strPath, pOutcome, bCreateBlock);
    if (!prepared || !save.Pending())
        return prepared; // refused, or rewritten in place
    save.Sync();
    if (!save.Commit(pOutcome))
        return FALSE;
    // The file is replaced; this makes the replace itself durable.
    CFile::SyncDirectory(save.Directory());
    return Report(pOutcome, IptcStatus::Saved);
}
