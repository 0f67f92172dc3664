// The save: arbitrary bytes as the file, one of a few records, SaveToFile
// on a scratch copy (plain, or creating a block where none is). Afterwards
// either the save was refused (or raised a file error) and the file is byte
// for byte the input, or the file loads again with the record's values
// (each list last item first), the old block's other datasets are carried
// over in their order, and every byte outside the replaced block and its
// pad byte is as it was.
#include <dirent.h>

#include <cerrno>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "block_walk.h"
#include "file.h"
#include "fuzz_check.h"
#include "fuzz_iim.h"
#include "fuzz_temp.h"
#include "iptc_data.h"

namespace {

std::size_t Be16(const std::string& s, std::size_t at)
{
    return std::size_t{static_cast<unsigned char>(s[at])} << 8 | static_cast<unsigned char>(s[at + 1]);
}

CIptcData Variant(unsigned which)
{
    CIptcData r;
    switch (which % 8) {
    case 0: break; // every field empty: sixteen zero-length datasets
    case 1:
        r.m_strByline = "Ann";
        r.m_strCity = "Oslo";
        r.m_strCaption = "A caption";
        r.m_saKeywords.Add("a");
        r.m_saKeywords.Add("bc");
        r.m_saSupplementalCategories.Add("x");
        break;
    case 2: // bytes that are no text: zeros, 0xFF, a dataset tag
        r.m_strCaption = CString("\0\xFF\x1C\x02\x50\0", 6);
        r.m_strHeadline = CString("\xE9t\xE9", 3);
        r.m_saKeywords.Add(CString("\0", 1));
        r.m_saKeywords.Add("");
        break;
    case 3: // UTF-8
        r.m_strCity = "Troms\xC3\xB8";
        r.m_strByline = "\xE6\x97\xA5\xE6\x9C\xAC";
        r.m_saKeywords.Add("\xC3\xA5");
        break;
    case 4: r.m_strCaption = CString(std::string(0x7FFF, 'c')); break; // the longest value written
    case 5: r.m_strCaption = CString(std::string(0x8000, 'c')); break; // refused: extended length
    case 6: // refused: the datasets add up to more than 65,535 bytes
        for (int i = 0; i < 3; ++i)
            r.m_saKeywords.Add(CString(std::string(30000, 'k')));
        break;
    case 7:
        for (int i = 0; i < 300; ++i)
            r.m_saKeywords.Add(CString(std::to_string(i)));
        break;
    }
    return r;
}

int EntriesIn(const std::string& dir)
{
    int n = 0;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            n += e->d_name[0] != '.' || (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."));
        ::closedir(d);
    }
    return n;
}

// The record's values, read back from the IPTC block of the saved file:
// by the load, and by the walk over the block the save replaced or made.
void CheckReload(const std::string& path, const CIptcData& record, IptcStatus oldLoad)
{
    const CIptcData want = fuzz::Reversed(record);
    CIptcData back;
    IptcOutcome o;
    back.LoadFromFile(CString(path), &o);
    if (o.status == IptcStatus::Loaded) {
        FUZZ_CHECK(fuzz::SameRecord(back, want));
    } else {
        // The plain save looks neither at SOI nor at the signature; the load
        // does, and still refuses such a file.
        FUZZ_CHECK(o.status == IptcStatus::NotPhotoshop || o.status == IptcStatus::NotJpeg);
        FUZZ_CHECK(o.status == oldLoad);
    }
    const std::string out = fuzz::ReadAll(path);
    const auto exact = fuzz::Exact(reinterpret_cast<const BYTE*>(out.data()), out.size());
    const ImageView view{exact.data(), exact.size(), true};
    INT32 len = 0;
    const BYTE* payload = CIptcData::FindSegment(view, exact.data() + 2, kMarkerApp13, len);
    FUZZ_CHECK(payload != nullptr);
    const BYTE* b = CIptcData::FindResource(view, payload, kResourceIptc, static_cast<UINT32>(len));
    FUZZ_CHECK(b != nullptr);
    CIptcData walked;
    FUZZ_CHECK(WalkBlock(view, b, &walked) == IptcStatus::Loaded);
    FUZZ_CHECK(fuzz::SameRecord(walked, want));
}

// The record's own datasets, as BuildBlock makes them.
std::vector<fuzz::Dataset> OwnDatasets(const CIptcData& record)
{
    UINT32 n = 0;
    BYTE* own = record.BuildBlock(n);
    FUZZ_CHECK(own != nullptr);
    const auto list = fuzz::SplitDatasets(std::string_view(reinterpret_cast<char*>(own) + 2, n - 2)).list;
    std::free(own);
    return list;
}

void CheckReplaced(const std::string& in, const std::string& out, std::size_t payload,
                   std::size_t payloadLength, std::size_t B, const CIptcData& record)
{
    const std::size_t payloadEnd = payload + payloadLength;
    const std::size_t D = Be16(in, B);
    FUZZ_CHECK(B + 2 + D <= payloadEnd);          // else the save must refuse
    FUZZ_CHECK(in[B - 2] == 0 && in[B - 1] == 0); // the high half of the size
    const std::size_t oldEnd = B + 2 + D;
    const bool oldPad = (D & 1) && oldEnd < payloadEnd && in[oldEnd] == 0;
    const std::size_t resume = oldEnd + oldPad;

    // Around the block, every byte as it was; the APP13 length counts the change.
    const std::size_t tail = in.size() - resume;
    FUZZ_CHECK(out.size() >= B + 2 + tail);
    const std::size_t inserted = out.size() - B - tail;
    FUZZ_CHECK(out.compare(0, payload - 2, in, 0, payload - 2) == 0);
    FUZZ_CHECK(out.compare(payload, B - payload, in, payload, B - payload) == 0);
    FUZZ_CHECK(out.compare(B + inserted, tail, in, resume, tail) == 0);
    const std::size_t T = Be16(out, B);
    const std::size_t newPad = T & 1;
    FUZZ_CHECK(inserted == 2 + T + newPad);
    if (newPad)
        FUZZ_CHECK(out[B + 2 + T] == 0);
    FUZZ_CHECK(Be16(out, payload - 2) == Be16(in, payload - 2) - (2 + D + oldPad) + inserted);

    // The datasets: the record's own, in one run, with the old block's
    // others in their old order around them (record 1 and 2:00 in front).
    const auto oldSets = fuzz::SplitDatasets(std::string_view(in).substr(B + 2, D));
    const auto newSets = fuzz::SplitDatasets(std::string_view(out).substr(B + 2, T));
    FUZZ_CHECK(newSets.tail == oldSets.tail);
    std::vector<fuzz::Dataset> front, own, behind;
    for (const auto& d : newSets.list)
        (fuzz::IsMember(d) ? own : own.empty() ? front : behind).push_back(d);
    FUZZ_CHECK(own == OwnDatasets(record));
    auto leads = [](const fuzz::Dataset& d) { return d.record == 1 || (d.record == 2 && d.number == 0); };
    std::vector<fuzz::Dataset> keptFront, keptBehind;
    for (const auto& d : oldSets.list)
        if (!fuzz::IsMember(d))
            (leads(d) ? keptFront : keptBehind).push_back(d);
    // A save may declare UTF-8 (1:90) first where the old block had no 1:90.
    if (front.size() == keptFront.size() + 1 && front[0].record == 1 && front[0].number == 90)
        front.erase(front.begin());
    FUZZ_CHECK(front == keptFront);
    FUZZ_CHECK(behind == keptBehind);
}

// A created block: the old file is the new one with one run of bytes taken
// out, apart from the first APP13's length field when that segment grew.
void CheckCreated(const std::string& in, const std::string& out, std::size_t app13LengthAt)
{
    FUZZ_CHECK(out.size() > in.size());
    auto patched = [&](std::size_t p) {
        return app13LengthAt && (p == app13LengthAt || p == app13LengthAt + 1);
    };
    std::size_t prefix = 0;
    while (prefix < in.size() && (in[prefix] == out[prefix] || patched(prefix)))
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < in.size() && in[in.size() - 1 - suffix] == out[out.size() - 1 - suffix])
        ++suffix;
    FUZZ_CHECK(prefix + suffix >= in.size());
}

// The file layer's seam: counts the operations of a save, or makes the
// chosen one fail as a full or broken disk would.
int g_ops = 0;
int g_failAt = 0;
file_faults::Op g_failed{};

int CountOrFail(file_faults::Op op, const CString&)
{
    if (++g_ops != g_failAt)
        return 0;
    g_failed = op;
    return op == file_faults::Op::Write ? ENOSPC : EIO;
}

struct Hooked {
    explicit Hooked(int failAt)
    {
        g_ops = 0;
        g_failAt = failAt;
        file_faults::SetHook(CountOrFail);
    }
    ~Hooked() { file_faults::SetHook(nullptr); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string in(reinterpret_cast<const char*>(data), size);
    const unsigned select = size ? data[size - 1] : 0;
    const CIptcData record = Variant(select);
    const BOOL create = (select >> 3) & 1;
    // A second name for the file sends the save down the in-place path.
    const bool linked = (select >> 4) & 1;

    const std::string dir = fuzz::ScratchPath() + "/save";
    ::mkdir(dir.c_str(), 0700);
    const std::string path = dir + "/photo.jpg";
    const std::string other = dir + "/other.jpg";
    ::unlink(other.c_str());
    FUZZ_CHECK(fuzz::WriteAll(path, in.data(), in.size()));
    if (linked)
        FUZZ_CHECK(::link(path.c_str(), other.c_str()) == 0);

    CIptcData oldLoad;
    IptcOutcome lo;
    oldLoad.LoadFromImage(ImageView{data, size, true}, &lo);

    CIptcData saving = record;
    IptcOutcome so;
    BOOL ok = FALSE;
    bool raised = false;
    int operations = 0;
    try {
        Hooked count(0);
        ok = saving.SaveToFile(CString(path), &so, create);
        operations = g_ops;
    } catch (const CFileException&) {
        raised = true;
    }
    FUZZ_CHECK(fuzz::SameRecord(saving, record));   // a save only reads the record
    FUZZ_CHECK(EntriesIn(dir) == (linked ? 2 : 1)); // no temporary file left behind
    const std::string out = fuzz::ReadAll(path);
    if (raised || !ok) {
        FUZZ_CHECK(out == in);
        FUZZ_CHECK(raised || so.status != IptcStatus::Saved);
        FUZZ_CHECK(StatusMessage(so.status)[0] != '\0');
        return 0;
    }
    // Only a second name keeps the save from replacing the file.
    FUZZ_CHECK(so.status == (linked ? IptcStatus::SavedInPlace : IptcStatus::Saved));
    FUZZ_CHECK(so.inPlace == (linked ? InPlaceReason::HardLinks : InPlaceReason::None));

    // Where the old block stood, by the same walk the load takes.
    const ImageView view{data, size, true};
    INT32 payloadLength = 0;
    const BYTE* payload =
        size >= 2 ? CIptcData::FindSegment(view, data + 2, kMarkerApp13, payloadLength) : nullptr;
    const bool photoshop =
        payload && payloadLength >= 14 && std::memcmp(payload, kPhotoshopSignature, 14) == 0;
    const BYTE* b =
        payload && (!create || photoshop)
            ? CIptcData::FindResource(view, payload, kResourceIptc, static_cast<UINT32>(payloadLength))
            : nullptr;
    if (b) {
        CheckReplaced(in, out, static_cast<std::size_t>(payload - data),
                      static_cast<std::size_t>(payloadLength), static_cast<std::size_t>(b - data), record);
    } else {
        FUZZ_CHECK(create); // a plain save has no block to replace
        CheckCreated(in, out, payload && photoshop ? static_cast<std::size_t>(payload - data) - 2 : 0);
    }
    CheckReload(path, record, lo.status);
    if (linked)
        FUZZ_CHECK(fuzz::ReadAll(other) == out); // still one file under both names

    // Saving the same record again gives the same file.
    IptcOutcome again;
    CFileStamp loaded;
    FUZZ_CHECK(CFileStamp::OfPath(CString(path), loaded));
    FUZZ_CHECK(saving.SaveToFile(CString(path), &again, create, &loaded));
    FUZZ_CHECK(fuzz::ReadAll(path) == out);

    // A record loaded from the file as it was before that save is refused:
    // the file is no longer the one it came from. (A rewrite in place within
    // one tick of a coarse clock could keep the stamp; a replace never does.)
    if (!linked) {
        IptcOutcome stale;
        FUZZ_CHECK(!saving.SaveToFile(CString(path), &stale, create, &loaded));
        FUZZ_CHECK(stale.status == IptcStatus::FileChanged);
        FUZZ_CHECK(fuzz::ReadAll(path) == out);
    }

    // One operation of the same save fails: the file is then the old one, or
    // (where only the last step failed) the new one, and never anything else.
    FUZZ_CHECK(fuzz::WriteAll(path, in.data(), in.size())); // keeps the inode and its names
    const int failAt = 1 + static_cast<int>((data[0] + size) % static_cast<std::size_t>(operations));
    BOOL fok = FALSE;
    bool fraised = false;
    IptcOutcome fo;
    {
        Hooked fail(failAt);
        try {
            fok = saving.SaveToFile(CString(path), &fo, create);
        } catch (const CFileException&) {
            fraised = true;
        }
    }
    const std::string after = fuzz::ReadAll(path);
    FUZZ_CHECK(EntriesIn(dir) == (linked ? 2 : 1));
    if (fok) {
        // A failure the save goes round (no lock, no new copy: in place) or
        // one after the rename (the directory sync), which it warns of.
        FUZZ_CHECK(after == out);
        FUZZ_CHECK(g_failed != file_faults::Op::SyncDirectory || fo.status == IptcStatus::SavedNotDurable);
    } else if (linked && g_failed == file_faults::Op::Close && failAt == operations) {
        // The rewrite in place has been synced: the new file is whole, only
        // the last step's report is an error.
        FUZZ_CHECK(after == out || after == in);
    } else {
        FUZZ_CHECK(after == in);
    }
    if (linked)
        FUZZ_CHECK(fuzz::ReadAll(other) == after);
    (void)fraised;
    return 0;
}
