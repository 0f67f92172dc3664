// SPDX-License-Identifier: MIT
// The block builder on its own: a record read from the fuzz bytes, built
// into a block, which must hold exactly the record's datasets in the fixed
// order with lengths that agree, and walk back into the same record.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "block_walk.h"
#include "fuzz_check.h"
#include "fuzz_iim.h"
#include "iptc_data.h"
#include "iptc_fields.h"
#include "save_plan.h"

namespace {

std::string Encoded(BYTE number, const CString& v)
{
    const std::size_t n = v.Size();
    return std::string{'\x1C', '\x02', static_cast<char>(number), static_cast<char>(n >> 8),
                       static_cast<char>(n & 0xFF)} +
           v.Str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ByteSource in(data, size);
    CIptcData record = fuzz::RecordFrom(in);
    const CString extra = in.Value(); // for PrependDataset, below
    fuzz::MoreFrom(in, record);

    // What the block must be: the lists last item first, then the fields,
    // then the more fields IIM holds (a list last item first), in the
    // table's write order.
    std::string want;
    for (const std::size_t row : kWriteOrder) {
        const IptcField& f = kFields[row];
        if (f.IsList())
            for (int i = record.Items(row).GetSize(); i-- > 0;)
                want += Encoded(f.dataset, record.Items(row)[i]);
        else if (row < kFirstMoreRow || !record.Text(row).IsEmpty())
            want += Encoded(f.dataset, record.Text(row));
    }

    UINT32 nSize = 12345;
    BYTE* block = record.BuildBlock(nSize);
    if (want.size() > 0xFFFF) {
        // Two length bytes cannot describe such a block: none is made.
        FUZZ_CHECK(block == nullptr);
        FUZZ_CHECK(nSize == 0);
        return 0;
    }
    FUZZ_CHECK(block != nullptr);
    FUZZ_CHECK(nSize == want.size() + 2);
    FUZZ_CHECK((std::size_t{block[0]} << 8 | block[1]) == want.size());
    FUZZ_CHECK(std::memcmp(block + 2, want.data(), want.size()) == 0);
    // The save builds the same datasets straight from the field table, for
    // the record with its lists reversed.
    FUZZ_CHECK(RecordDatasets(fuzz::Reversed(record)) == want);

    // In a block of exactly its size, the walk gives the record back.
    const auto exact = fuzz::Exact(block, nSize);
    std::free(block);
    CIptcData back;
    FUZZ_CHECK(WalkBlock(ImageView{exact.data(), exact.size(), true}, exact.data(), &back).Ok());
    FUZZ_CHECK(fuzz::SameRecord(back, fuzz::Reversed(record)));

    // PrependDataset puts one dataset in front of what it is given.
    UINT32 total = static_cast<UINT32>(want.size());
    auto* accum = static_cast<BYTE*>(std::malloc(want.size() ? want.size() : 1));
    std::memcpy(accum, want.data(), want.size());
    accum = CIptcData::PrependDataset(accum, 0x42, total, extra);
    FUZZ_CHECK(total == want.size() + 5 + extra.Size());
    FUZZ_CHECK(std::memcmp(accum, (Encoded(0x42, extra) + want).data(), total) == 0);
    std::free(accum);
    return 0;
}
