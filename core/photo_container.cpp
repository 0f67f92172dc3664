// SPDX-License-Identifier: MIT
#include "photo_container.h"

#include <array>

#include "jpeg_layout.h"
#include "png_layout.h"
#include "raw_sidecar.h"
#include "webp_layout.h"
#include "xmp_sidecar_layout.h"

namespace {

bool Same(const std::vector<meta::XmpProperty>& a, const std::vector<meta::XmpProperty>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].ns != b[i].ns || a[i].name != b[i].name || a[i].form != b[i].form)
            return false;
    return true;
}

} // namespace

// The first call fills the cache from inside a const method, without a lock, so calls on one
// layout must not overlap. Text once loaded is kept: a later call with asText false returns it as
// well.
const std::vector<meta::LoadedXmp>& PhotoLayout::LoadedPackets(bool asText) const
{
    if (!m_loadedAny) {
        for (const KeptPiece& p : XmpPackets())
            m_loaded.push_back(meta::LoadXmp(p.body, asText));
        m_loadedAny = true;
        m_loadedAsText = asText;
    } else if (asText && !m_loadedAsText) {
        // Read by the toolkit already: only the text is read now.
        for (meta::LoadedXmp& p : m_loaded)
            if (p.textStatus == meta::MetaStatus::XmpNotParsed)
                p.textStatus = p.text.Load(p.bytes);
        m_loadedAsText = true;
    }
    return m_loaded;
}

const std::vector<meta::XmpReading>&
PhotoLayout::XmpReadings(const std::vector<meta::XmpProperty>& properties) const
{
    // An empty property list equals m_readFor as it starts out, so without m_read a first call for
    // no properties would return no readings even where packets exist.
    if (m_read && Same(m_readFor, properties))
        return m_readings;
    // There is one slot: asking for another list overwrites the readings that an earlier returned
    // reference points to.
    m_readings.clear();
    for (const meta::LoadedXmp& p : LoadedPackets(false))
        m_readings.push_back(meta::ReadXmpValues(p, properties));
    m_readFor = properties;
    m_read = true;
    return m_readings;
}

std::span<const PhotoContainer* const> Containers()
{
    // A new container is one more row, behind the ones whose start is
    // stricter.
    static const std::array<const PhotoContainer*, 5> all = {&JpegPhotos(), &PngPhotos(), &WebpPhotos(),
                                                             &XmpSidecars(), &RawPhotos()};
    // The span stays good after the return because the array is static.
    return all;
}

const PhotoContainer* ContainerOf(const ImageView& image)
{
    // NeedMore counts as no match here, so null may also mean a partial image that is too short;
    // CheckPhotoStart tells the two apart.
    for (const PhotoContainer* c : Containers())
        if (c->CheckStart(image).Ok())
            return c;
    return nullptr;
}

Step CheckPhotoStart(const ImageView& image)
{
    Step first;
    bool more = false; // a start too short to tell for some container
    for (const PhotoContainer* c : Containers()) {
        const Step s = c->CheckStart(image);
        if (s.Ok())
            return s;
        // NeedMore does not end the loop, since a later container may still take the start. A
        // partial image of 3 bytes gets NeedMore from PNG, which wants 8, and that outranks the
        // first container's refusal if none takes it.
        more = more || s.Is(IptcStatus::NeedMore);
        if (c == Containers().front())
            first = s;
    }
    return more ? Step(IptcStatus::NeedMore) : first;
}

bool TakesPhotoName(std::string_view fileName)
{
    for (const PhotoContainer* c : Containers())
        if (c->TakesName(fileName))
            return true;
    return false;
}
