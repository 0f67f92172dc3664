// The save: arbitrary bytes as the file (their Photoshop data cut up over
// segments, or as they are), one of a few records, SaveToFile on a scratch
// copy (plain, or creating a block where none is). Afterwards either the
// save was refused (or raised a file error) and the file is byte for byte
// the input, or the file loads again with the record's values (each list
// last item first), the old block's other datasets are carried over in
// their order, every byte of the joined Photoshop data outside the
// replaced block and its pad byte is as it was, and so is every byte
// outside the Photoshop segments.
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
#include "fuzz_segments.h"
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
// by the load, and by the walk over the block in the joined data.
void CheckReload(const std::string& path, const std::string& joined, const CIptcData& record)
{
    const CIptcData want = fuzz::Reversed(record);
    CIptcData back;
    IptcOutcome o;
    back.LoadFromFile(CString(path), &o);
    FUZZ_CHECK(o.status == IptcStatus::Loaded);
    FUZZ_CHECK(fuzz::SameRecord(back, want));
    const auto exact = fuzz::Exact(reinterpret_cast<const BYTE*>(joined.data()), joined.size());
    const ImageView view{exact.data(), exact.size(), true};
    const BYTE* b =
        CIptcData::FindResource(view, exact.data(), kResourceIptc, static_cast<UINT32>(exact.size()));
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

// The joined data before and after a save that replaced the block at B.
void CheckReplaced(const std::string& in, const std::string& out, std::size_t B, const CIptcData& record)
{
    FUZZ_CHECK(B >= 2 && B + 2 <= in.size());
    const std::size_t D = Be16(in, B);
    FUZZ_CHECK(B + 2 + D <= in.size());           // else the save must refuse
    FUZZ_CHECK(in[B - 2] == 0 && in[B - 1] == 0); // the high half of the size
    const std::size_t oldEnd = B + 2 + D;
    const bool oldPad = (D & 1) && oldEnd < in.size() && in[oldEnd] == 0;
    const std::size_t resume = oldEnd + oldPad;

    // Around the block, every byte as it was.
    const std::size_t tail = in.size() - resume;
    FUZZ_CHECK(out.size() >= B + 2 + tail);
    const std::size_t inserted = out.size() - B - tail;
    FUZZ_CHECK(out.compare(0, B, in, 0, B) == 0);
    FUZZ_CHECK(out.compare(B + inserted, tail, in, resume, tail) == 0);
    const std::size_t T = Be16(out, B);
    const std::size_t newPad = T & 1;
    FUZZ_CHECK(inserted == 2 + T + newPad);
    if (newPad)
        FUZZ_CHECK(out[B + 2 + T] == 0);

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

// The joined data before and after a save that created the block: the old
// data, a pad byte when it was odd, then the new resource.
void CheckAppended(const std::string& in, const std::string& out)
{
    const std::size_t pad = in.size() & 1;
    const std::size_t r = in.size() + pad;
    FUZZ_CHECK(out.size() >= r + 12);
    FUZZ_CHECK(out.compare(0, in.size(), in) == 0);
    if (pad)
        FUZZ_CHECK(out[in.size()] == 0);
    FUZZ_CHECK(out.compare(r, 10, std::string("8BIM\x04\x04\0\0\0\0", 10)) == 0);
    const std::size_t T = Be16(out, r + 10);
    FUZZ_CHECK(out.size() == r + 12 + T + (T & 1));
}

// Where the Photoshop segments stand after a save: every other byte as it
// was, the new segments one behind the other where the first old one stood;
// one segment when one (or none) stood there and the data fits, otherwise
// each but the last as full as it can be.
void CheckLayout(const std::string& in, const fuzz::PhotoshopLayout& before, const std::string& out,
                 const fuzz::PhotoshopLayout& after)
{
    FUZZ_CHECK(!after.segments.empty());
    FUZZ_CHECK(fuzz::WithoutPhotoshop(out, after) == fuzz::WithoutPhotoshop(in, before));
    if (!before.segments.empty())
        FUZZ_CHECK(after.segments[0].start == before.segments[0].start);
    for (std::size_t i = 0; i + 1 < after.segments.size(); ++i) {
        FUZZ_CHECK(after.segments[i].end == after.segments[i + 1].start);
        const std::size_t n = after.segments[i].end - after.segments[i].start - 18;
        FUZZ_CHECK(n == fuzz::kSegmentData || n == fuzz::kSegmentData - 1);
    }
    if (before.segments.size() <= 1 && after.joined.size() <= fuzz::kSegmentData)
        FUZZ_CHECK(after.segments.size() == 1);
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
    std::string in(reinterpret_cast<const char*>(data), size);
    const unsigned select = size ? data[size - 1] : 0;
    const CIptcData record = Variant(select);
    const BOOL create = (select >> 3) & 1;
    // A second name for the file sends the save down the in-place path.
    const bool linked = (select >> 4) & 1;
    // The input's Photoshop data cut up over segments as the input says.
    if ((select >> 5) & 1)
        in = fuzz::Relaid(in, fuzz::Photoshop(in), fuzz::SizesFrom(data, size, 16));

    const std::string dir = fuzz::ScratchPath() + "/save";
    ::mkdir(dir.c_str(), 0700);
    const std::string path = dir + "/photo.jpg";
    const std::string other = dir + "/other.jpg";
    ::unlink(other.c_str());
    FUZZ_CHECK(fuzz::WriteAll(path, in.data(), in.size()));
    if (linked)
        FUZZ_CHECK(::link(path.c_str(), other.c_str()) == 0);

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
    FUZZ_CHECK(so.status == IptcStatus::Saved);

    // Where the old block stood, by the same scan over the joined data.
    const fuzz::PhotoshopLayout psBefore = fuzz::Photoshop(in);
    const fuzz::PhotoshopLayout psAfter = fuzz::Photoshop(out);
    CheckLayout(in, psBefore, out, psAfter);
    const auto joined =
        fuzz::Exact(reinterpret_cast<const BYTE*>(psBefore.joined.data()), psBefore.joined.size());
    const ImageView view{joined.data(), joined.size(), true};
    const BYTE* b = psBefore.segments.empty() ? nullptr
                                              : CIptcData::FindResource(view, joined.data(), kResourceIptc,
                                                                        static_cast<UINT32>(joined.size()));
    if (b) {
        CheckReplaced(psBefore.joined, psAfter.joined, static_cast<std::size_t>(b - joined.data()), record);
    } else {
        FUZZ_CHECK(create); // a plain save has no block to replace
        CheckAppended(psBefore.joined, psAfter.joined);
    }
    CheckReload(path, psAfter.joined, record);
    if (linked)
        FUZZ_CHECK(fuzz::ReadAll(other) == out); // still one file under both names

    // Saving the same record again gives the same file.
    IptcOutcome again;
    FUZZ_CHECK(saving.SaveToFile(CString(path), &again, create));
    FUZZ_CHECK(fuzz::ReadAll(path) == out);

    // One operation of the same save fails: the file is then the old one, or
    // (where only the last step failed) the new one, and never anything else.
    FUZZ_CHECK(fuzz::WriteAll(path, in.data(), in.size())); // keeps the inode and its names
    const int failAt = 1 + static_cast<int>((static_cast<unsigned char>(in[0]) + in.size()) %
                                            static_cast<std::size_t>(operations));
    BOOL fok = FALSE;
    bool fraised = false;
    {
        Hooked fail(failAt);
        try {
            IptcOutcome fo;
            fok = saving.SaveToFile(CString(path), &fo, create);
        } catch (const CFileException&) {
            fraised = true;
        }
    }
    const std::string after = fuzz::ReadAll(path);
    FUZZ_CHECK(EntriesIn(dir) == (linked ? 2 : 1));
    if (fok)
        FUZZ_CHECK(after == out); // a failure the save can go round (a temporary file it cannot make)
    else if (g_failed == file_faults::Op::SyncDirectory ||
             (linked && g_failed == file_faults::Op::Close && failAt == operations))
        // The rename has happened, or the rewrite in place has been synced:
        // the new file is whole, only the last step's report is an error.
        FUZZ_CHECK(after == out || after == in);
    else
        FUZZ_CHECK(after == in);
    if (linked)
        FUZZ_CHECK(fuzz::ReadAll(other) == after);
    (void)fraised;
    return 0;
}
