// SPDX-License-Identifier: MIT
// The load: arbitrary bytes as a file image, through LoadFromImage (the
// work LoadFromFile does on what it has read) and through LoadFromFile on a
// real file. The whole image never asks for more; a beginning of it, read
// as a partial image, either asks for more or gives exactly the whole
// image's answer and record. The input's Photoshop data laid out over other
// segments (cut where the input says) gives the same answer again: only the
// joined data counts, and an offset inside it (where a block is cut short)
// names the same byte of that data, wherever the byte now stands in the
// file. The file's load reconciles the IIM with the file's
// XMP and Exif as the same work over the whole image does.
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "fuzz_segments.h"
#include "fuzz_temp.h"
#include "iptc_data.h"
#include "xmp_fields.h"

namespace {

bool Succeeded(IptcStatus s)
{
    return s == IptcStatus::Loaded || s == IptcStatus::NoIptcData;
}

void CheckLoad(const std::uint8_t* data, std::size_t size)
{
    CIptcData before;
    fuzz::Prefill(before);

    CIptcData whole = before;
    IptcOutcome wo;
    const BOOL ok = whole.LoadFromImage(ImageView{data, size, true}, &wo);
    FUZZ_CHECK(wo.status != IptcStatus::NeedMore);
    FUZZ_CHECK(!!ok == Succeeded(wo.status));
    FUZZ_CHECK(StatusMessage(wo.status)[0] != '\0');
    FUZZ_CHECK(wo.offset <= size);
    if (wo.status != IptcStatus::Loaded)
        FUZZ_CHECK(fuzz::SameRecord(whole, before));

    // Beginnings of the image, each in a block of its own size.
    const std::size_t cuts[] = {0,        1,
                                2,        3,
                                4,        20,
                                24,       size / 4,
                                size / 2, size - size / 4,
                                size - 1, size > 0 ? data[0] * std::size_t{256} + data[size - 1] : 0};
    for (std::size_t cut : cuts) {
        if (cut >= size)
            continue;
        const auto prefix = fuzz::Exact(data, cut);
        CIptcData part = before;
        IptcOutcome po;
        const BOOL pok = part.LoadFromImage(ImageView{prefix.data(), prefix.size(), false}, &po);
        if (po.status == IptcStatus::NeedMore) {
            FUZZ_CHECK(!pok);
            FUZZ_CHECK(fuzz::SameRecord(part, before));
            continue;
        }
        FUZZ_CHECK(pok == ok);
        FUZZ_CHECK(po.status == wo.status);
        FUZZ_CHECK(po.offset == wo.offset);
        FUZZ_CHECK(fuzz::SameRecord(part, whole));
    }

    // The file's load reads the XMP and Exif beside the IIM too: the same
    // reconciliation over the whole image, which never asks for more.
    CIptcData shown = whole;
    if (wo.status == IptcStatus::Loaded || IsNoIptcBlock(wo.status)) {
        PhotoSources sources;
        FUZZ_CHECK(
            ReconcileImage(shown, wo.status == IptcStatus::Loaded, ImageView{data, size, true}, sources)
                .Ok());
        FUZZ_CHECK(sources.origins.size() == kFieldCount);
        FUZZ_CHECK(sources.unreadable + sources.lenient <= sources.packets);
    }

    // The real file path gives the same as the image in memory.
    const std::string path = fuzz::ScratchPath() + "/load.jpg";
    FUZZ_CHECK(fuzz::WriteAll(path, data, size));
    CIptcData fromFile = before;
    IptcOutcome fo;
    const BOOL fok = fromFile.LoadFromFile(CString(path), &fo);
    FUZZ_CHECK(fok == ok);
    FUZZ_CHECK(fo.status == wo.status);
    FUZZ_CHECK(fo.offset == wo.offset);
    FUZZ_CHECK(fuzz::SameRecord(fromFile, shown));

    // Behind three large APP1 segments the same walk lies past the file's
    // first read, so LoadFromFile has to read on; the answer is the same,
    // its offset moved by the segments. (One input in eight: the files are
    // large.)
    if (size >= 3 && size % 8 == 0 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        std::string padded("\xFF\xD8");
        for (int i = 0; i < 3; ++i)
            padded += std::string("\xFF\xE1\xFF\xFF", 4) + std::string(0xFFFD, 'p');
        const std::size_t moved = padded.size() - 2;
        padded.append(reinterpret_cast<const char*>(data) + 2, size - 2);
        FUZZ_CHECK(fuzz::WriteAll(path, padded.data(), padded.size()));
        CIptcData far = before;
        IptcOutcome ro;
        FUZZ_CHECK(far.LoadFromFile(CString(path), &ro) == ok);
        FUZZ_CHECK(ro.status == wo.status);
        FUZZ_CHECK(ro.offset == (wo.offset ? wo.offset + moved : 0));
        FUZZ_CHECK(fuzz::SameRecord(far, shown));
    }
}

struct Read {
    BOOL ok = FALSE;
    IptcOutcome outcome;
    CIptcData record;
};

Read LoadBytes(const std::string& bytes)
{
    Read r;
    const auto exact = fuzz::Exact(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
    r.ok = r.record.LoadFromImage(ImageView{exact.data(), exact.size(), true}, &r.outcome);
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckLoad(data, size);

    const std::string in(reinterpret_cast<const char*>(data), size);
    const fuzz::PhotoshopLayout ps = fuzz::Photoshop(in);
    if (ps.segments.empty())
        return 0;
    // The data in as few segments as it fits, and cut up as the input says.
    const std::string joined = fuzz::Relaid(in, ps, {});
    const std::string split = fuzz::Relaid(in, ps, fuzz::SizesFrom(data, size, 16));
    const Read original = LoadBytes(in);
    for (const std::string* variant : {&joined, &split}) {
        const Read v = LoadBytes(*variant);
        FUZZ_CHECK(v.ok == original.ok);
        FUZZ_CHECK(v.outcome.status == original.outcome.status);
        FUZZ_CHECK(v.outcome.notes == original.outcome.notes);
        FUZZ_CHECK(fuzz::PlaceOf(fuzz::Photoshop(*variant), v.outcome.offset) ==
                   fuzz::PlaceOf(ps, original.outcome.offset));
        FUZZ_CHECK(fuzz::SameRecord(v.record, original.record));
    }
    CheckLoad(reinterpret_cast<const std::uint8_t*>(split.data()), split.size());
    return 0;
}
