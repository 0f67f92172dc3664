// SPDX-License-Identifier: MIT
// PNG and WebP photos: arbitrary bytes behind the kind's start (the input's
// first byte chooses it; a WebP's RIFF size is the input's length), loaded,
// then saved with a new caption on a scratch copy. The load never asks for
// more of a whole image and never changes the record unless it loaded. A
// save that fails leaves the file byte for byte; one that succeeds leaves a
// file of the same kind whose load gives the new caption, with every chunk
// but the metadata ones (XMP, Exif, and WebP's VP8X header) as it was and
// in its order.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_temp.h"
#include "iptc_data.h"
#include "png_layout.h"
#include "webp_layout.h"
#include "xmp_fields.h"

namespace {

ImageView ViewOf(const std::string& s)
{
    return ImageView{reinterpret_cast<const BYTE*>(s.data()), s.size(), true};
}

// The chunks a caption's save keeps, each whole.
std::vector<std::string> Kept(const std::string& file, bool webp)
{
    std::vector<std::string> out;
    if (webp) {
        const WebpLayout layout(ViewOf(file));
        for (const WebpChunk& c : layout.Chunks())
            if (!c.Is("XMP ") && !c.Is("EXIF") && !c.Is("VP8X"))
                out.push_back(file.substr(c.start, c.end - c.start));
    } else {
        const PngLayout layout(ViewOf(file));
        for (const PngChunk& c : layout.Chunks()) {
            const bool xmp =
                c.Is("iTXt") && file.compare(c.data, 18, std::string("XML:com.adobe.xmp\0", 18)) == 0;
            if (!xmp && !c.Is("eXIf"))
                out.push_back(file.substr(c.start, c.end - c.start));
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool webp = data[0] & 1;
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string in;
    if (webp) {
        const std::size_t n = body.size() + 4;
        in = "RIFF";
        for (int s = 0; s < 32; s += 8)
            in += static_cast<char>((n >> s) & 0xFF);
        in += "WEBP" + body;
    } else {
        in = std::string("\x89PNG\r\n\x1a\n", 8) + body;
    }

    CIptcData before;
    fuzz::Prefill(before);
    CIptcData loaded = before;
    IptcOutcome lo;
    const BOOL ok = loaded.LoadFromImage(ViewOf(in), &lo);
    FUZZ_CHECK(lo.status != IptcStatus::NeedMore);
    if (!ok && lo.status != IptcStatus::NoIptcData)
        FUZZ_CHECK(fuzz::SameRecord(loaded, before));

    const std::string path = fuzz::ScratchPath() + (webp ? "/photo.webp" : "/photo.png");
    FUZZ_CHECK(fuzz::WriteAll(path, in.data(), in.size()));
    CIptcData record;
    record.m_strCaption = "A new caption";
    record.m_strByline = "Ann";
    IptcOutcome so;
    bool raised = false;
    BOOL saved = FALSE;
    try {
        saved = record.SaveToFile(CString(path.c_str()), &so, TRUE);
    } catch (const CFileException&) {
        raised = true;
    }
    const std::string out = fuzz::ReadAll(path);
    if (!saved || raised) {
        FUZZ_CHECK(out == in);
        return 0;
    }
    FUZZ_CHECK(Kept(out, webp) == Kept(in, webp));
    CIptcData again;
    IptcOutcome ao;
    (void)again.LoadFromImage(ViewOf(out), &ao);
    FUZZ_CHECK(ao.status == IptcStatus::Loaded || IsNoIptcBlock(ao.status));
    PhotoSources sources;
    FUZZ_CHECK(ReconcileImage(again, false, ViewOf(out), sources).Ok());
    FUZZ_CHECK(again.m_strCaption == CString("A new caption"));
    FUZZ_CHECK(again.m_strByline == CString("Ann"));
    return 0;
}
