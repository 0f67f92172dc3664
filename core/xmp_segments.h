// SPDX-License-Identifier: MIT
// The standard XMP packets of a file, for the load and the save.
// Internal to the core.
#pragma once

#include <vector>

#include "jpeg_format.h"

// Every APP1 segment before SOS behind the XMP signature, in file order:
// done (none found is no failure), or NeedMore at the end of a partial
// image or at a payload the image has not read. A broken segment ends the
// walk with what it found.
Step FindXmpPackets(const ImageView& image, std::vector<App1Segment>& out);
