// SPDX-License-Identifier: MIT
// The walk over the datasets of one IPTC block, shared by the load (which
// stores) and by its dry run over a partial image (which only checks that
// the walk stays inside what has been read).
#pragma once

#include "image_view.h"
#include "iptc_status.h"
#include "step.h"

class ByteCursor;
class CIptcData;

// Stores into *pStore when given. Done, or NeedMore only for a partial
// image, and then before anything would depend on the missing bytes.
Step WalkBlock(const ImageView& image, const BYTE* b, CIptcData* pStore);
// The same walk from a cursor at the block's length bytes.
Step WalkBlock(const ByteCursor& block, CIptcData* pStore);
