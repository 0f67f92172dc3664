// SPDX-License-Identifier: MIT
// The IIM datasets of a block as a list, read by the plain rules of the
// format, for the targets that check what a build or a save wrote.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "iptc_fields.h"

namespace fuzz {

struct Dataset {
    BYTE record;
    BYTE number;
    std::string bytes; // the whole dataset, header included

    friend bool operator==(const Dataset&, const Dataset&) = default;
};

struct Datasets {
    std::vector<Dataset> list;
    std::string tail; // bytes behind the last whole dataset that are none
};

inline Datasets SplitDatasets(std::string_view b)
{
    Datasets out;
    std::size_t p = 0;
    while (p < b.size()) {
        const std::size_t left = b.size() - p;
        const auto* u = reinterpret_cast<const unsigned char*>(b.data() + p);
        if (left < 5 || u[0] != 0x1C || (std::size_t{u[3]} << 8 | u[4]) > left - 5) {
            out.tail.assign(b.substr(p));
            break;
        }
        const std::size_t n = std::size_t{u[3]} << 8 | u[4];
        out.list.push_back(Dataset{u[1], u[2], std::string(b.substr(p, 5 + n))});
        p += 5 + n;
    }
    return out;
}

inline bool IsMember(const Dataset& d)
{
    if (d.record != 2)
        return false;
    for (const std::size_t row : kWriteOrder)
        if (kFields[row].dataset == d.number)
            return true;
    return false;
}

// Reads a record from fuzz bytes: a value for each text field in the table's
// order, then up to fifteen keywords and up to fifteen supplemental
// categories, each a length byte (0xFF: two
// length bytes follow) and that many bytes, cut short where the input ends.
class ByteSource {
public:
    ByteSource(const std::uint8_t* data, std::size_t size) : m_p(data), m_left(size) {}

    std::size_t Left() const { return m_left; }
    BYTE Byte()
    {
        if (!m_left)
            return 0;
        --m_left;
        return *m_p++;
    }
    CString Value()
    {
        std::size_t n = Byte();
        if (n == 0xFF)
            n = std::size_t{Byte()} << 8 | Byte();
        n = std::min(n, m_left);
        CString v(reinterpret_cast<const char*>(m_p), n);
        m_p += n;
        m_left -= n;
        return v;
    }

private:
    const std::uint8_t* m_p;
    std::size_t m_left;
};

inline CIptcData RecordFrom(ByteSource& in)
{
    CIptcData r;
    // The first page's text fields in the table's order, then its lists
    // last row first: the seed corpus and the regression inputs were made
    // with the keywords read before the supplemental categories.
    for (std::size_t row = 0; row < kFirstMoreRow; ++row)
        if (!kFields[row].IsList())
            r.Text(row) = in.Value();
    for (std::size_t row = kFirstMoreRow; row-- > 0;)
        if (kFields[row].IsList())
            for (int i = in.Byte() % 16; i > 0; --i)
                r.Items(row).Add(in.Value());
    return r;
}

// The more fields IIM holds, read on from where a target's earlier reads
// stopped (so that inputs made before them read as they did): for each, in
// the order of kWriteOrder, a count byte; a list takes that many values
// (up to seven), a text field one value when the count is odd.
inline void MoreFrom(ByteSource& in, CIptcData& r)
{
    for (const std::size_t row : kWriteOrder) {
        if (row < kFirstMoreRow)
            continue;
        const int n = in.Byte() % 8;
        if (kFields[row].IsList()) {
            for (int i = 0; i < n; ++i)
                r.Items(row).Add(in.Value());
        } else if (n & 1) {
            r.Text(row) = in.Value();
        }
    }
}

} // namespace fuzz
