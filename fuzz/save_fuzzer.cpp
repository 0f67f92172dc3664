// SPDX-License-Identifier: MIT
// The save: arbitrary bytes as the file (their Photoshop data cut up over
// segments, or as they are), one of a few records, SaveToFile on a scratch
// copy (plain, or creating a block where none is). Afterwards either the
// save was refused (or raised a file error) and the file is byte for byte
// the input, or the new block holds exactly the datasets the rules below
// give, the file loads again with the values of that block, every byte of
// the joined Photoshop data outside the replaced block and its pad byte is
// as it was, and so is every byte outside the Photoshop segments (in a file
// without XMP, Exif or an IPTC digest, which the save may write too). The
// rules:
//
//   - the old block's datasets the record has no member for, in their old
//     order (record 1 and 2:00 in front), around the record's own
//   - the record's own: each list in the record's order, then the sixteen
//     fields, then the more fields IIM holds by dataset number (a text one
//     only when it has a value, a list's items in the record's order); an
//     empty Date Created left out; a field whose value has the text of the
//     last of its occurrences in the old block is those occurrences; in a
//     block that declares UTF-8 a value written anew that is not UTF-8 is
//     read as Windows-1252 and written in UTF-8
//   - one character set: without a 1:90, a block whose text mixes UTF-8
//     with other bytes has the other values transcoded to UTF-8 (a value in
//     UTF-8 is never written in another character set) and 1:90 declared;
//     a block whose non-ASCII bytes are all UTF-8 declares it
#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "block_walk.h"
#include "file.h"
#include "fuzz_check.h"
#include "fuzz_iim.h"
#include "fuzz_segments.h"
#include "fuzz_temp.h"
#include "iptc_data.h"
#include "jpeg_layout.h"
#include "photoshop_data.h"
#include "text_codec.h"

namespace {

std::size_t Be16(const std::string& s, std::size_t at)
{
    return std::size_t{static_cast<unsigned char>(s[at])} << 8 | static_cast<unsigned char>(s[at + 1]);
}

// A more field's value: a text field's, or an item added to a list.
void More(CIptcData& r, std::string_view key, const CString& value)
{
    const std::size_t row = RowOf(key);
    if (kFields[row].IsList())
        r.Items(row).Add(value);
    else
        r.Text(row) = value;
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
        More(r, "subLocation", "Bryggen");
        More(r, "countryCode", "NOR");
        More(r, "subjectCodes", "IPTC:15000000");
        More(r, "subjectCodes", "IPTC:15054000");
        break;
    case 2: // bytes that are no text: zeros, 0xFF, a dataset tag
        r.m_strCaption = CString("\0\xFF\x1C\x02\x50\0", 6);
        r.m_strHeadline = CString("\xE9t\xE9", 3);
        r.m_saKeywords.Add(CString("\0", 1));
        r.m_saKeywords.Add("");
        More(r, "intellectualGenre", ""); // an empty 2:04 is none
        More(r, "subjectCodes", CString("\x1C\x02\x0C", 3));
        break;
    case 3: // UTF-8
        r.m_strCity = "Troms\xC3\xB8";
        r.m_strByline = "\xE6\x97\xA5\xE6\x9C\xAC";
        r.m_saKeywords.Add("\xC3\xA5");
        More(r, "subLocation", "Troms\xC3\xB8 sentrum");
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

using Sets = std::vector<fuzz::Dataset>;

fuzz::Dataset Make(BYTE record, BYTE number, std::string_view data)
{
    const std::size_t n = data.size();
    return {record, number,
            std::string{'\x1C', static_cast<char>(record), static_cast<char>(number),
                        static_cast<char>(n >> 8), static_cast<char>(n & 0xFF)} +
                std::string(data)};
}

std::string_view Data(const fuzz::Dataset& d)
{
    return std::string_view(d.bytes).substr(5);
}

bool HighByte(std::string_view v)
{
    for (const unsigned char c : v)
        if (c >= 0x80)
            return true;
    return false;
}

// Record 2 but its binary datasets (2:00, 2:125, 2:200 to 2:202).
bool Text(const fuzz::Dataset& d)
{
    return d.record == 2 && d.number != 0 && d.number != 125 && (d.number < 200 || d.number > 202);
}

// The new block's datasets for the old block's (for a created block, its
// 2:00 alone) and the record.
Sets Expected(const Sets& old, const CIptcData& record)
{
    auto leads = [](const fuzz::Dataset& d) { return d.record == 1 || (d.record == 2 && d.number == 0); };
    Sets out;
    bool utf8Declared = false;
    for (const auto& d : old)
        if (!fuzz::IsMember(d) && leads(d)) {
            out.push_back(d);
            utf8Declared = utf8Declared || (d.record == 1 && d.number == 90 && Data(d) == "\x1B%G");
        }
    auto fresh = [&](BYTE n, std::string_view v) {
        return Make(2, n, utf8Declared && !IsValidUtf8(v) ? BytesToText(v) : std::string(v));
    };
    const BYTE lists[] = {25, 20};
    for (const BYTE n : lists)
        for (const IptcField& f : kFields)
            if (f.dataset == n)
                for (const CString& item : record.Items(RowOf(f)))
                    out.push_back(fresh(n, item.View()));
    // A single value: its old occurrences when the last has its text.
    auto single = [&](BYTE n, std::string_view v) {
        Sets seen;
        for (const auto& d : old)
            if (d.record == 2 && d.number == n)
                seen.push_back(d);
        if (!seen.empty() && BytesToText(Data(seen.back())) == BytesToText(v))
            out.insert(out.end(), seen.begin(), seen.end());
        else if (!seen.empty() || !v.empty()) // an empty field the block lacks stays absent
            out.push_back(fresh(n, v));
    };
    const BYTE fields[] = {15, 116, 40, 105, 122, 120, 103, 101, 95, 90, 55, 5, 115, 110, 85, 80};
    for (const BYTE n : fields)
        for (const IptcField& f : kFields) {
            if (f.dataset != n)
                continue;
            const std::string_view v = record.Text(RowOf(f)).View();
            if (!(n == 55 && v.empty()))
                single(n, v);
        }
    const BYTE more[] = {4, 12, 92, 100};
    for (const BYTE n : more)
        for (std::size_t row = kFirstMoreRow; row < kFieldCount; ++row) {
            if (kFields[row].dataset != n)
                continue;
            if (kFields[row].IsList()) {
                for (const CString& item : record.Items(row))
                    out.push_back(fresh(n, item.View()));
                continue;
            }
            // Without a value none, unless the old block holds it so.
            bool oldEmpty = false;
            for (const auto& d : old)
                if (d.record == 2 && d.number == n)
                    oldEmpty = Data(d).empty();
            if (!record.Text(row).IsEmpty() || oldEmpty)
                single(n, record.Text(row).View());
        }
    for (const auto& d : old)
        if (!fuzz::IsMember(d) && !leads(d))
            out.push_back(d);

    // One character set: a value in UTF-8 is never written in another; beside
    // one, every other text value goes to UTF-8 and the block says so.
    bool declared = false, utf8 = false, other = false, allUtf8 = true;
    for (const auto& d : out) {
        declared = declared || (d.record == 1 && d.number == 90);
        if (!HighByte(Data(d)))
            continue;
        const bool valid = IsValidUtf8(Data(d));
        allUtf8 = allUtf8 && valid;
        if (Text(d))
            (valid ? utf8 : other) = true;
    }
    if (declared)
        return out;
    if (utf8 && other)
        for (auto& d : out)
            if (Text(d) && HighByte(Data(d)) && !IsValidUtf8(Data(d)))
                d = Make(d.record, d.number, BytesToText(Data(d)));
    if ((utf8 && other) || (!other && utf8 && allUtf8))
        out.insert(out.begin(), Make(1, 90, "\x1B%G"));
    return out;
}

// The record the load makes of those datasets.
CIptcData Loaded(const Sets& sets)
{
    CIptcData r;
    for (const auto& d : sets)
        if (d.record == 2)
            r.StoreDataset(d.number, CString(Data(d)));
    return r;
}

// The values of the block written, read back from the saved file: by the
// load, and by the walk over the block in the joined data. A save that
// said it left an XMP packet alone leaves readers that packet's old values,
// which the load then shows.
void CheckReload(const std::string& path, const std::string& joined, const CIptcData& want, bool xmpLeftAlone)
{
    CIptcData back;
    IptcOutcome o;
    back.LoadFromFile(CString(path), &o);
    FUZZ_CHECK(o.status == IptcStatus::Loaded);
    FUZZ_CHECK(xmpLeftAlone || fuzz::SameRecord(back, want));
    const auto exact = fuzz::Exact(reinterpret_cast<const BYTE*>(joined.data()), joined.size());
    const ImageView view{exact.data(), exact.size(), true};
    ByteCursor block(view);
    FUZZ_CHECK(FindResource(ByteCursor(view), kResourceIptc, block).Ok());
    CIptcData walked;
    FUZZ_CHECK(WalkBlock(block, &walked).Ok());
    FUZZ_CHECK(fuzz::SameRecord(walked, want));
}

// The joined data before and after a save that replaced the block at B.
// Gives the record that the new block loads as.
CIptcData CheckReplaced(const std::string& in, const std::string& out, std::size_t B, const CIptcData& record)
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

    // The datasets, and what the load makes of them.
    const auto oldSets = fuzz::SplitDatasets(std::string_view(in).substr(B + 2, D));
    const auto newSets = fuzz::SplitDatasets(std::string_view(out).substr(B + 2, T));
    FUZZ_CHECK(newSets.tail == oldSets.tail);
    const Sets want = Expected(oldSets.list, record);
    FUZZ_CHECK(newSets.list == want);
    return Loaded(want);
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
// was (unless XMP, Exif or a digest may have been written too), the new segments one behind the other where
// the first old one stood; one segment when one (or none) stood there and the data fits, otherwise each but
// the last as full as it can be.
void CheckLayout(const std::string& in, const fuzz::PhotoshopLayout& before, const std::string& out,
                 const fuzz::PhotoshopLayout& after, bool otherParts)
{
    FUZZ_CHECK(!after.segments.empty());
    // XMP and Exif segments ahead of them may change length, and the digest
    // may grow the data.
    if (!otherParts) {
        FUZZ_CHECK(fuzz::WithoutPhotoshop(out, after) == fuzz::WithoutPhotoshop(in, before));
        if (!before.segments.empty())
            FUZZ_CHECK(after.segments[0].start == before.segments[0].start);
    }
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
    // The rules below are a JPEG's: a photo of another kind is the
    // container target's.
    if (const PhotoContainer* c =
            ContainerOf(ImageView{reinterpret_cast<const BYTE*>(in.data()), in.size(), true});
        c && c != &JpegPhotos())
        return 0;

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
    // Only a second name keeps the save from replacing the file.
    FUZZ_CHECK(so.status == (linked ? IptcStatus::SavedInPlace : IptcStatus::Saved));
    FUZZ_CHECK(so.inPlace == (linked ? InPlaceReason::HardLinks : InPlaceReason::None));

    // Where the old block stood, by the same scan over the joined data.
    const fuzz::PhotoshopLayout psBefore = fuzz::Photoshop(in);
    const fuzz::PhotoshopLayout psAfter = fuzz::Photoshop(out);
    // A file with XMP, Exif or an IPTC digest may have those rewritten as
    // well (the meta fuzz target and the tests look at them); the byte
    // layout around the block is checked on the others.
    const bool otherParts =
        in.find(std::string_view("http://ns.adobe.com/xap/1.0/\0", 29)) != std::string::npos ||
        in.find(std::string_view("Exif\0\0", 6)) != std::string::npos ||
        psBefore.joined.find("8BIM\x04\x25") != std::string::npos;
    const auto joined =
        fuzz::Exact(reinterpret_cast<const BYTE*>(psBefore.joined.data()), psBefore.joined.size());
    const ImageView view{joined.data(), joined.size(), true};
    ByteCursor found(view);
    const BYTE* b = !psBefore.segments.empty() && FindResource(ByteCursor(view), kResourceIptc, found).Ok()
                        ? joined.data() + found.Offset()
                        : nullptr;
    // IPTC resources behind the first go, their fields joined into it.
    std::vector<LaterIptc> later;
    if (b)
        FUZZ_CHECK(LaterIptcResources(ByteCursor(view), found, later).Ok());
    CheckLayout(in, psBefore, out, psAfter, otherParts || !later.empty());
    CIptcData want;
    if (b && (otherParts || !later.empty())) {
        auto datasets = [&](std::size_t B) {
            return fuzz::SplitDatasets(
                       std::string_view(psBefore.joined).substr(B + 2, Be16(psBefore.joined, B)))
                .list;
        };
        Sets old = datasets(static_cast<std::size_t>(b - joined.data()));
        std::vector<bool> held(256);
        for (const auto& d : old)
            held[d.number] = held[d.number] || d.record == 2;
        for (const LaterIptc& copy : later) {
            std::vector<bool> there(256);
            for (const auto& d : datasets(copy.block.Offset())) {
                if (d.record != 2)
                    continue;
                there[d.number] = true;
                if (!held[d.number])
                    old.push_back(d);
            }
            for (std::size_t n = 0; n < 256; ++n)
                held[n] = held[n] || there[n];
        }
        want = Loaded(Expected(old, record));
    } else if (b) {
        want = CheckReplaced(psBefore.joined, psAfter.joined, static_cast<std::size_t>(b - joined.data()),
                             record);
    } else {
        FUZZ_CHECK(create); // a plain save has no block to replace
        if (!otherParts)
            CheckAppended(psBefore.joined, psAfter.joined);
        want = Loaded(Expected({Make(2, 0, std::string("\x00\x04", 2))}, record));
    }
    CheckReload(path, psAfter.joined, want,
                std::find(so.notes.begin(), so.notes.end(), IptcStatus::XmpLeftAlone) != so.notes.end());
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
    const int failAt = 1 + static_cast<int>((static_cast<unsigned char>(in[0]) + in.size()) %
                                            static_cast<std::size_t>(operations));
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
    if (fok && g_failed == file_faults::Op::Journal) {
        // The journal could not go after the rewrite in place was synced:
        // the next load finds the new file whole and only removes it.
        CIptcData look;
        look.LoadFromFile(CString(path));
        FUZZ_CHECK(fuzz::ReadAll(path) == after);
    }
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
