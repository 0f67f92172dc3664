// SPDX-License-Identifier: MIT
#include "photo_container.h"

#include <array>

#include "jpeg_layout.h"
#include "raw_sidecar.h"
#include "xmp_sidecar_layout.h"

std::span<const PhotoContainer* const> Containers()
{
    // A new container is one more row, behind the ones whose start is
    // stricter.
    static const std::array<const PhotoContainer*, 3> all = {&JpegPhotos(), &XmpSidecars(), &RawPhotos()};
    return all;
}

const PhotoContainer* ContainerOf(const ImageView& image)
{
    for (const PhotoContainer* c : Containers())
        if (c->CheckStart(image).Ok())
            return c;
    return nullptr;
}

Step CheckPhotoStart(const ImageView& image)
{
    Step first;
    bool more = false; // a part of the image that may still start as one
    for (const PhotoContainer* c : Containers()) {
        const Step s = c->CheckStart(image);
        if (s.Ok())
            return s;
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
