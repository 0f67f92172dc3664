// SPDX-License-Identifier: MIT
#include "jpeg_layout.h"

#include <cstring>

namespace {

constexpr char kMpfSignature[] = "MPF"; // and its zero byte
constexpr std::size_t kMpfSignatureSize = 4;

bool IsApp0To12(BYTE code)
{
    return code >= kMarkerApp0 && code <= kMarkerApp12;
}

} // namespace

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
            ps.segments.push_back({s.start, s.payload - 4, s.payload + kPhotoshopSignatureSize, s.end});
        } else if (ps.otherApp13 == 0) {
            ps.otherApp13 = s.payload;
        }
    }
    // Before any APP13 the file is broken (or the image too short); behind
    // one, a photo cut short still gives what was found.
    const Step& end = m_stop.why;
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

    if (ps.InPlace()) {
        const PhotoshopSegment& s = ps.segments.front();
        ps.data = ImageView{m_image.Span(s.data, s.end - s.data), s.end - s.data, closed};
        return found({});
    }
    std::size_t total = 0;
    for (const PhotoshopSegment& s : ps.segments)
        total += s.end - s.data;
    ps.m_joined.reset(static_cast<BYTE*>(heap::Alloc(total ? total : 1)));
    if (!ps.m_joined)
        return found(IptcStatus::OutOfMemory);
    BYTE* p = ps.m_joined.get();
    for (const PhotoshopSegment& s : ps.segments) {
        if (s.end > s.data)
            std::memcpy(p, m_image.Span(s.data, s.end - s.data), s.end - s.data);
        p += s.end - s.data;
    }
    ps.data = ImageView{ps.m_joined.get(), total, closed};
    return found({});
}

const PhotoshopData& JpegLayout::Photoshop() const
{
    (void)PhotoshopFound();
    return m_ps;
}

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
        m_xmp.push_back(App1Segment{s.LengthAt(), s.end, all.substr(kXmpSignature.size())});
    }
    if (m_stop.why.Is(IptcStatus::NeedMore))
        m_xmpFound = IptcStatus::NeedMore;
    return *m_xmpFound;
}

const std::vector<App1Segment>& JpegLayout::XmpPackets() const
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
        m_exifFound = m_stop.why.Is(IptcStatus::NeedMore) ? Step(IptcStatus::NeedMore)
                                                          : Step(IptcStatus::NoIptcData);
        return *m_exifFound;
    }
    ByteCursor payload = Payload(*s);
    std::string_view all;
    if (!payload.Bytes(payload.Remaining(), all)) {
        m_exifFound = IptcStatus::NeedMore; // a payload the image has not read
        return *m_exifFound;
    }
    m_exif = App1Segment{s->LengthAt(), s->end, all.substr(kExifSignature.size())};
    m_exifFound = Step();
    return *m_exifFound;
}

const App1Segment& JpegLayout::Exif() const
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

Step JpegLayout::NewPhotoshopAt(std::size_t& at) const
{
    for (const JpegSegment& s : m_segments)
        if (!IsApp0To12(s.code)) {
            at = s.start;
            return {};
        }
    // The marker decides, whether or not its segment can be read.
    if (m_stop.marker && !IsApp0To12(m_stop.code)) {
        at = m_stop.start;
        return {};
    }
    return IptcStatus::MalformedSegment;
}

Step JpegLayout::NewXmpAt(std::size_t& at) const
{
    for (const JpegSegment& s : m_segments)
        if ((s.code != kMarkerApp0 && s.code != kMarkerApp1) ||
            (s.code == kMarkerApp1 && !Payload(s).StartsWith(kExifSignature.data(), kExifSignature.size()))) {
            at = s.start;
            return {};
        }
    if (m_stop.marker && m_stop.code != kMarkerApp0 && m_stop.code != kMarkerApp1) {
        at = m_stop.start;
        return {};
    }
    return IptcStatus::MalformedSegment;
}
