// SPDX-License-Identifier: MIT
// The save's block builder on its own: a record read from the fuzz bytes.
// Its datasets must be exactly the record's in the table's order; a block
// created of them must have lengths that agree and walk back into the same
// record, or be refused for a value or a block too long for IIM.
#include <cstdint>
#include <cstring>

#include "block_walk.h"
#include "fuzz_check.h"
#include "fuzz_iim.h"
#include "iptc_data.h"
#include "iptc_fields.h"
#include "save_block.h"

namespace {

std::string Encoded(BYTE record, BYTE number, std::string_view v)
{
    const std::size_t n = v.size();
    return std::string{'\x1C', static_cast<char>(record), static_cast<char>(number),
                       static_cast<char>(n >> 8), static_cast<char>(n & 0xFF)} +
           std::string(v);
}

std::string Encoded(BYTE number, const CString& v)
{
    return Encoded(2, number, v.View());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ByteSource in(data, size);
    CIptcData record = fuzz::RecordFrom(in);
    (void)in.Value(); // keeps the corpus's inputs read as they were
    fuzz::MoreFrom(in, record);

    // What the datasets must be: the lists, the fields, then the more
    // fields IIM holds, each list in the record's order, in the table's
    // write order.
    // plain: the same without the empty fields, which a created block
    // leaves out (a list's empty item stays).
    std::string want, plain;
    bool tooLong = false, ascii = true;
    auto add = [&](BYTE number, const CString& v, bool single) {
        want += Encoded(number, v);
        if (!single || !v.IsEmpty())
            plain += Encoded(number, v);
        tooLong = tooLong || v.Size() > 0x7FFF;
        for (const char ch : v.View())
            ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
    };
    for (const std::size_t row : kWriteOrder) {
        const IptcField& f = kFields[row];
        if (f.IsList()) {
            for (const CString& item : record.Items(row))
                add(f.dataset, item, false);
        } else if (WritesEmptyText(row) || !record.Text(row).IsEmpty()) {
            add(f.dataset, record.Text(row), true);
        }
    }
    FUZZ_CHECK(RecordDatasets(record) == want);

    BlockContent content;
    const Step made = ContentForCreate(record, content);
    if (tooLong) {
        FUZZ_CHECK(made.Is(IptcStatus::ValueTooLong));
        return 0;
    }
    const std::string version = Encoded(2, 0, std::string_view("\x00\x04", 2));
    if (made.Failed()) {
        // Two length bytes cannot describe such a block: none is made. Only
        // text written anew in UTF-8 grows past what the record measured.
        FUZZ_CHECK(made.Is(IptcStatus::BlockTooLarge) || made.Is(IptcStatus::ValueTooLong));
        FUZZ_CHECK(!ascii || want.size() > 0xFFFF || version.size() + plain.size() > 0xFFFF);
        return 0;
    }
    std::vector<BYTE> block(content.BlockBytes());
    WriteBlock(content, block.data());
    const std::size_t T = content.DatasetBytes();
    FUZZ_CHECK(T <= 0xFFFF);
    FUZZ_CHECK((std::size_t{block[0]} << 8 | block[1]) == T);
    FUZZ_CHECK(block.size() == 2 + T + (T & 1));

    // Without a character set to declare, the block is 2:00 and the
    // datasets as they are, the empty fields left out.
    const std::string got(reinterpret_cast<const char*>(block.data()) + 2, T);
    if (got.compare(0, 2, "\x1C\x01") != 0) {
        FUZZ_CHECK(got == version + plain);
        CIptcData back;
        FUZZ_CHECK(WalkBlock(ByteCursor(ImageView{block.data(), block.size(), true}), &back).Ok());
        FUZZ_CHECK(fuzz::SameRecord(back, record));
    }
    return 0;
}
