// SPDX-License-Identifier: MIT
// The dataset walk on its own: arbitrary bytes as an IPTC block (two length
// bytes, then datasets). The walk is checked against a plain reading of the
// format, and a dry run over a beginning of the block either asks for more
// or agrees with the walk over the whole.
#include <cstdint>

#include "block_walk.h"
#include "fuzz_check.h"
#include "iptc_data.h"

namespace {

// The walk as the format reads: from behind the two length bytes, while the
// position (counted from the length bytes) is below the length; a record-2
// dataset is stored, another record's stepped over, anything else or a
// dataset cut off by the end stops it.
void PlainWalk(const std::uint8_t* b, std::size_t size, CIptcData& r)
{
    if (size < 2)
        return;
    const std::size_t L = std::size_t{b[0]} << 8 | b[1];
    for (std::size_t d = 2; d < L;) {
        if (d >= size || b[d] != 0x1C || size - d < 5)
            return;
        const std::size_t n = std::size_t{b[d + 3]} << 8 | b[d + 4];
        if (size - d - 5 < n)
            return;
        if (b[d + 1] == 0x02)
            r.StoreDataset(b[d + 2], CString(reinterpret_cast<const char*>(b + d + 5), n));
        d += 5 + n;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ImageView whole{data, size, true};
    CIptcData walked;
    FUZZ_CHECK(WalkBlock(ByteCursor(whole), &walked).Ok());
    CIptcData plain;
    PlainWalk(data, size, plain);
    FUZZ_CHECK(fuzz::SameRecord(walked, plain));

    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{2}, size / 3, size / 2, size - 1}) {
        if (cut >= size)
            continue;
        const auto prefix = fuzz::Exact(data, cut);
        const ImageView part{prefix.data(), prefix.size(), false};
        if (WalkBlock(ByteCursor(part), nullptr).Is(IptcStatus::NeedMore))
            continue;
        // The dry run said the beginning is enough: walking it stores the same.
        CIptcData fromPart;
        FUZZ_CHECK(WalkBlock(ByteCursor(part), &fromPart).Ok());
        FUZZ_CHECK(fuzz::SameRecord(fromPart, walked));
    }

    // One dataset read at every position (of the first few thousand, to
    // keep the target fast) stays inside the image and tells its kinds
    // apart.
    for (std::size_t i = 0; i <= size && i <= 4096; ++i) {
        Dataset d;
        const DatasetKind kind = DatasetWalk(ByteCursor(whole, i), size).Next(d);
        if (kind == DatasetKind::Record2 || kind == DatasetKind::OtherRecord) {
            FUZZ_CHECK(d.whole.size() == 5 + d.data.size());
            FUZZ_CHECK(d.whole.data() == reinterpret_cast<const char*>(data + i));
            FUZZ_CHECK(d.number == data[i + 2] && d.record == data[i + 1]);
            FUZZ_CHECK(d.data.data() + d.data.size() <= reinterpret_cast<const char*>(data + size));
        } else if (kind == DatasetKind::None) {
            FUZZ_CHECK(i == size || data[i] != 0x1C);
        } else {
            FUZZ_CHECK(i < size && data[i] == 0x1C);
        }
    }
    return 0;
}
