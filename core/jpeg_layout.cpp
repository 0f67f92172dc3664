// SPDX-License-Identifier: MIT
#include "jpeg_layout.h"

#include <cstring>

#include "be_bytes.h"
#include "load_reads.h"
#include "save_photoshop.h"
#include "save_pointers.h"
#include "xmp_packet.h"

namespace {

// Finds the metadata of a JPEG photo and plans the edits that replace or add it. The constructor
// walks the segments once and keeps their list and the reason the walk stopped; the later searches
// work from these two. The Photoshop, XMP and Exif searches run on first use and keep their step
// and result in the layout, so a repeated call costs nothing and gives the same answer. The Plan
// methods only add edits to a plan and leave the image as it is. The container at the end hands
// out such layouts.
constexpr char kMpfSignature[] = "MPF"; // and its zero byte
constexpr std::size_t kMpfSignatureSize = 4;

bool IsApp0To12(BYTE code)
{
    return code >= kMarkerApp0 && code <= kMarkerApp12;
}

} // namespace

// Cannot fail itself: a broken or short file ends the walk, and m_stop keeps why. The walk begins
// at offset 2, behind SOI, whose presence is not tested here.
JpegLayout::JpegLayout(const ImageView& image) : m_image(image)
{
    SegmentWalk walk(ByteCursor(image, 2));
    for (;;) {
        BYTE code = 0;
        std::size_t start = 0;
        if (Step s = walk.NextMarker(code, start); s.Failed()) {
            m_stop.why = s;
            return;
        }
        // Noted before the payload is read, so that a marker whose segment is cut short still
        // counts as a place to insert before. If the next NextMarker fails, this entry still names
        // the last listed segment, which the searches have then already judged from the list.
        m_stop = Stop{{}, true, code, start};
        if (code == kMarkerSosCode)
            return;
        ByteCursor payload(image);
        if (Step s = walk.Payload(payload); s.Failed()) {
            m_stop.why = s;
            return;
        }
        m_segments.push_back(JpegSegment{code, start, payload.Offset(), payload.End()});
    }
}

ByteCursor JpegLayout::Payload(const JpegSegment& s) const
{
    return ByteCursor(m_image, s.payload).Sub(s.end - s.payload);
}

// Gives the first match in file order, or null. The pointer leads into m_segments and lives no
// longer than the layout.
const JpegSegment* JpegLayout::First(BYTE code, const void* signature, std::size_t n) const
{
    for (const JpegSegment& s : m_segments)
        if (s.code == code && Payload(s).StartsWith(signature, n))
            return &s;
    return nullptr;
}

Step JpegLayout::PhotoshopFound() const
{
    if (m_psFound)
        return *m_psFound;
    PhotoshopData& ps = m_ps;
    const auto found = [&](Step s) {
        m_psFound = s;
        return s;
    };
    bool anyApp13 = false;
    for (const JpegSegment& s : m_segments) {
        if (s.code != kMarkerApp13Code)
            continue;
        anyApp13 = true;
        if (Payload(s).StartsWith(kPhotoshopSignature, kPhotoshopSignatureSize)) {
            // The payload lies behind two marker bytes and two length bytes, hence the 4. With a
            // fill byte the two offsets differ: for FF FF ED at 100, start is 100 and the payload
            // is at 105, so the second offset is 101.
            ps.segments.push_back({s.start, s.payload - 4, s.payload + kPhotoshopSignatureSize, s.end});
        } else if (ps.otherApp13 == 0) {
            // 0 can mean "none yet" because a payload always lies behind SOI. Only the first
            // foreign APP13 is kept.
            ps.otherApp13 = s.payload;
        }
    }
    // Before any APP13 the file is broken (or the image too short); behind
    // one, a photo cut short still gives what was found.
    const Step& end = m_stop.why;
    // With only a foreign APP13 seen, a partial image answers NeedMore, since a Photoshop segment
    // may still follow; a broken whole file goes on and ends as NotPhotoshop below.
    if (end.Failed() && (!anyApp13 || (end.Is(IptcStatus::NeedMore) && ps.segments.empty())))
        return found(end);
    const bool closed = !end.Is(IptcStatus::NeedMore); // the walk reached its end within the image
    if (ps.segments.empty())
        return found(anyApp13 ? IptcStatus::NotPhotoshop : IptcStatus::NoIptcData);
    // The payloads are taken below as bytes, past the cursor: a payload the
    // image has not read (a hole, image_view.h) asks for the whole file.
    for (const PhotoshopSegment& s : ps.segments)
        if (!m_image.Readable(s.data, s.end - s.data))
            return found(IptcStatus::NeedMore);

    // Here data borrows the image's own bytes and nothing is copied, so those bytes must outlive
    // its use.
    if (ps.InPlace()) {
        const PhotoshopSegment& s = ps.segments.front();
        ps.data = ImageView{m_image.Span(s.data, s.end - s.data), s.end - s.data, closed};
        return found({});
    }
    std::size_t total = 0;
    for (const PhotoshopSegment& s : ps.segments)
        total += s.end - s.data;
    // Asks for at least one byte, so that a null pointer can only mean that memory ran out, not
    // that the segments were empty.
    ps.m_joined.reset(static_cast<BYTE*>(heap::Alloc(total ? total : 1)));
    if (!ps.m_joined)
        return found(IptcStatus::OutOfMemory);
    BYTE* p = ps.m_joined.get();
    // Joins the bodies without their signatures: bodies of 10 and 6 bytes land at offsets 0 and 10
    // of 16. An empty one is skipped, as memcpy must not be given a null pointer even for zero
    // bytes.
    for (const PhotoshopSegment& s : ps.segments) {
        if (s.end > s.data)
            std::memcpy(p, m_image.Span(s.data, s.end - s.data), s.end - s.data);
        p += s.end - s.data;
    }
    ps.data = ImageView{ps.m_joined.get(), total, closed};
    return found({});
}

// Drops the step: after a failure data is still empty, though segments may already be filled.
// Callers that need the reason ask PhotoshopFound.
const PhotoshopData& JpegLayout::Photoshop() const
{
    (void)PhotoshopFound();
    return m_ps;
}

// Collects every XMP packet, not just the first. Finding none is a success with an empty list,
// unlike in ExifFound, which answers NoIptcData.
Step JpegLayout::XmpFound() const
{
    if (m_xmpFound)
        return *m_xmpFound;
    m_xmpFound = Step();
    for (const JpegSegment& s : m_segments) {
        ByteCursor payload = Payload(s);
        if (s.code != kMarkerApp1 || !payload.StartsWith(kXmpSignature.data(), kXmpSignature.size()))
            continue;
        std::string_view all;
        if (!payload.Bytes(payload.Remaining(), all)) {
            m_xmpFound = IptcStatus::NeedMore; // a payload the image has not read
            return *m_xmpFound;
        }
        m_xmp.push_back(KeptPiece{s.LengthAt(), s.end, all.substr(kXmpSignature.size())});
    }
    // The packets found so far stay in the list, but more may follow in the part not yet read. A
    // walk stopped by a broken segment does not count as a failure here.
    if (m_stop.why.Is(IptcStatus::NeedMore))
        m_xmpFound = IptcStatus::NeedMore;
    return *m_xmpFound;
}

const std::vector<KeptPiece>& JpegLayout::XmpPackets() const
{
    (void)XmpFound();
    return m_xmp;
}

Step JpegLayout::ExifFound() const
{
    if (m_exifFound)
        return *m_exifFound;
    const JpegSegment* s = First(kMarkerApp1, kExifSignature.data(), kExifSignature.size());
    if (!s) {
        // NoIptcData stands for "no such segment" here, and is given only when the walk did not
        // stop for want of bytes.
        m_exifFound =
            m_stop.why.Is(IptcStatus::NeedMore) ? Step(IptcStatus::NeedMore) : Step(IptcStatus::NoIptcData);
        return *m_exifFound;
    }
    ByteCursor payload = Payload(*s);
    std::string_view all;
    if (!payload.Bytes(payload.Remaining(), all)) {
        m_exifFound = IptcStatus::NeedMore; // a payload the image has not read
        return *m_exifFound;
    }
    m_exif = KeptPiece{s->LengthAt(), s->end, all}; // with its signature, as Exif readers take it
    m_exifFound = Step();
    return *m_exifFound;
}

const KeptPiece& JpegLayout::Exif() const
{
    (void)ExifFound();
    return m_exif;
}

Step JpegLayout::MpfFound(ByteCursor& payload) const
{
    if (const JpegSegment* s = First(kMarkerApp2, kMpfSignature, kMpfSignatureSize)) {
        payload = Payload(*s);
        return {};
    }
    return m_stop.why.Is(IptcStatus::NeedMore) ? Step(IptcStatus::NeedMore) : Step(IptcStatus::NoIptcData);
}

// A new APP13 goes before the first segment outside APP0 to APP12. In a file of APP0, APP1 and a
// quantization table, that is the table's start.
Step JpegLayout::NewPhotoshopAt(std::size_t& at) const
{
    for (const JpegSegment& s : m_segments)
        if (!IsApp0To12(s.code)) {
            at = s.start;
            return {};
        }
    // The marker decides, whether or not its segment can be read.
    if (m_stop.marker && !IsApp0To12(m_stop.code)) {
        // SOS is never in the list, so a file whose APP segments run straight into it gets its
        // place from here.
        at = m_stop.start;
        return {};
    }
    return IptcStatus::MalformedSegment;
}

// A new XMP segment goes behind the leading APP0 and Exif segments; any other APP1 ends that run.
Step JpegLayout::NewXmpAt(std::size_t& at) const
{
    for (const JpegSegment& s : m_segments)
        if ((s.code != kMarkerApp0 && s.code != kMarkerApp1) ||
            (s.code == kMarkerApp1 && !Payload(s).StartsWith(kExifSignature.data(), kExifSignature.size()))) {
            at = s.start;
            return {};
        }
    // An APP1 the walk stopped at is no place to insert: its payload was not read, so it might be
    // Exif.
    if (m_stop.marker && m_stop.code != kMarkerApp0 && m_stop.code != kMarkerApp1) {
        at = m_stop.start;
        return {};
    }
    return IptcStatus::MalformedSegment;
}

// The block points into the bytes that data views, so it must not be used after the layout is
// gone.
Step JpegLayout::IimFound(ByteCursor& block) const
{
    if (Step s = PhotoshopFound(); s.Failed())
        return s;
    block = ByteCursor(m_ps.data);
    return FindResource(ByteCursor(m_ps.data), kResourceIptc, block);
}

namespace {

// A segment with a new payload (length field, signature, body) as an edit
// of the plan.
Step AddSegment(const KeptPiece& app, std::string_view signature, std::string_view body, SavePlan& plan)
{
    // The length counts its own two bytes but not the marker, which lies outside the edit and
    // stays: a 1,000-byte XMP packet gives 2 + 29 + 1,000 = 1,031. The field has 16 bits, so the
    // caller must keep the body small enough.
    const std::size_t length = 2 + signature.size() + body.size();
    BYTE* out = nullptr;
    if (!plan.edits.Add(app.at, app.end - app.at, length, out))
        return IptcStatus::OutOfMemory;
    PutBe16(out, length);
    // The Exif segment's body holds its signature: none is given (a null one).
    if (!signature.empty())
        std::memcpy(out + 2, signature.data(), signature.size());
    if (!body.empty())
        std::memcpy(out + 2 + signature.size(), body.data(), body.size());
    return {};
}

} // namespace

Step JpegLayout::PlanXmp(std::size_t i, std::string_view packet, SavePlan& plan) const
{
    // The index follows the order of XmpPackets; at() throws for one past its end.
    return AddSegment(XmpPackets().at(i), kXmpSignature, packet, plan);
}

Step JpegLayout::PlanExif(std::string_view payload, SavePlan& plan) const
{
    // Needs an Exif segment that ExifFound has found, since its piece says which bytes to replace.
    return AddSegment(Exif(), {}, payload, plan);
}

Step JpegLayout::PlanNewXmp(std::string_view packet, SavePlan& plan, ULONGLONG& offset) const
{
    if (packet.size() > meta::kMaxXmpPacket) {
        // No byte of the file is to blame for a packet that is too large, so the offset is
        // cleared.
        offset = 0;
        return IptcStatus::XmpTooLarge;
    }
    std::size_t at = 0;
    if (Step s = NewXmpAt(at); s.Failed())
        return s;
    const std::size_t length = 2 + kXmpSignature.size() + packet.size();
    BYTE* out = nullptr;
    // Removes nothing and inserts a whole segment, so the marker's two bytes come on top of the
    // length.
    if (!plan.edits.Add(at, 0, 2 + length, out))
        return IptcStatus::OutOfMemory;
    out[0] = kMarkerPrefix;
    out[1] = kMarkerApp1;
    PutBe16(out + 2, length);
    std::memcpy(out + 4, kXmpSignature.data(), kXmpSignature.size());
    std::memcpy(out + 4 + kXmpSignature.size(), packet.data(), packet.size());
    return {};
}

Step JpegLayout::PlanIim(const CIptcData& record, bool create, BlockPlan& block, ULONGLONG& offset) const
{
    return PlanBlock(record, *this, create, block, offset);
}

Step JpegLayout::LayOutIim(const BlockPlan& block, SavePlan& plan) const
{
    return LayOutPhotoshop(Photoshop(), block.insertAt, block.edits, plan);
}

Step JpegLayout::PlanPointers(SavePlan& plan) const
{
    return PlanMpfOffsets(*this, plan);
}

namespace {

// A name that ends in .jpg, .jpeg or .jpe, in any case.
bool IsJpegFileName(std::string_view name)
{
    auto endsWith = [&](std::string_view ext) {
        if (name.size() < ext.size())
            return false;
        const std::string_view tail = name.substr(name.size() - ext.size());
        for (std::size_t i = 0; i < ext.size(); ++i) {
            const char c = tail[i];
            // Folds only A to Z, whatever the locale, so the extensions passed in must be lower
            // case.
            if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != ext[i])
                return false;
        }
        return true;
    };
    return endsWith(".jpg") || endsWith(".jpeg") || endsWith(".jpe");
}

class JpegContainer final : public PhotoContainer {
public:
    std::string_view Name() const override { return "JPEG"; }
    bool TakesName(std::string_view fileName) const override { return IsJpegFileName(fileName); }
    Step CheckStart(const ImageView& image) const override { return CheckJpegStart(image); }
    WantPayload HeadPayloads() const override { return WalksLookInto; }
    std::unique_ptr<PhotoLayout> Layout(const ImageView& image) const override
    {
        return std::make_unique<JpegLayout>(image);
    }
};

} // namespace

const PhotoContainer& JpegPhotos()
{
    // Made on the first call and kept until the program ends; it has no state, so all callers can
    // share it.
    static const JpegContainer jpeg;
    return jpeg;
}
