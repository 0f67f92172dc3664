// SPDX-License-Identifier: MIT
// Camera raw files are captioned through an XMP sidecar beside them, never
// in themselves: for IMG_1.CR2 the sidecar is IMG_1.xmp (made when
// missing, edited when present), and IMG_1.CR2.xmp, the other convention,
// is read when it is the only one and kept in step when present. The raw
// file is never opened for writing. Internal to the core.
#pragma once

#include <string>
#include <string_view>

#include "photo_container.h"

// Whether the name is a camera raw file's (CR2, CR3, NEF, NRW, ARW, SR2,
// RAF, ORF, RW2, PEF, SRW, 3FR, IIQ, ERF, MRW, X3F, in any case).
bool IsRawFileName(std::string_view name);

struct RawSidecars {
    std::string main;  // NAME.xmp
    std::string other; // NAME.EXT.xmp
    bool mainExists = false;
    bool otherExists = false;

    // The sidecar a load reads: main, else other; empty when neither is.
    const std::string& ToRead() const;
};

// The sidecars of the raw file at this path, and which of them exist.
RawSidecars SidecarsOf(const std::string& rawPath);

// The last component of a path, for saying which file holds the values.
std::string_view BaseName(std::string_view path);

// Raw files: taken by name (folder listings, the strip, the command line's
// walk), never by their bytes, which are not read for the caption.
const PhotoContainer& RawPhotos();
