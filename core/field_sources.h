// SPDX-License-Identifier: MIT
// Where each value of a loaded record came from: the IIM block, the XMP
// packets or Exif, as a reader that follows the Metadata Working Group's
// rules takes them (meta/mwg_sync.h), and what each source held, so that
// `show` and the window can say where they disagree.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "mwg_sync.h"

struct FieldOrigin {
    meta::MwgSource from = meta::MwgSource::None;
    // The sources that hold the field say different things.
    bool differs = false;
    bool iimHas = false, xmpHas = false, exifHas = false;
    // Each source's value as text; a text field is one item (none when empty).
    std::vector<std::string> iim, xmp, exif;
};

struct PhotoSources {
    std::size_t packets = 0;    // standard XMP packets (APP1 "http://ns.adobe.com/xap/1.0/")
    std::size_t unreadable = 0; // of them, read neither by the toolkit nor leniently
    std::size_t lenient = 0;    // read only by the lenient reading of their text
    meta::DigestState digest = meta::DigestState::NoIim;
    // By the rows of kFields; empty before a load. A row XMP alone holds
    // has its XMP side alone.
    std::vector<FieldOrigin> origins;
    // The file the values were read from when it is not the one named: a
    // raw file's sidecar ("IMG_1.xmp").
    std::string sidecar;
};
