// SPDX-License-Identifier: MIT
// UTF-16 to and from UTF-8 in either byte order: a pair of surrogates is
// one character, anything unpaired or cut short is refused.
#include <gtest/gtest.h>

#include <string>

#include "text_codec.h"

namespace {

// Feeds UTF-16 bytes to the decoder in both byte orders, one table row at a time. Each row is
// written big-endian, and Swapped makes the little-endian input from it. A row that decodes must
// encode back to the same bytes, and Utf16Size must give that byte count from the UTF-8 alone; a
// row marked not ok need only be refused.
struct Utf16Case {
    const char* name;
    std::string be; // big-endian UTF-16
    bool ok;
    std::string utf8;
};

class Utf16 : public ::testing::TestWithParam<Utf16Case> {};

std::string Swapped(const std::string& be)
{
    std::string le = be;
    // Stopping at i + 1 leaves a lone last byte in place, so oddSize is still cut short after the
    // swap: 00 41 00 becomes 41 00 00.
    for (std::size_t i = 0; i + 1 < le.size(); i += 2)
        std::swap(le[i], le[i + 1]);
    return le;
}

TEST_P(Utf16, DecodesInEitherOrderAndEncodesBack)
{
    const Utf16Case& c = GetParam();
    for (const bool big : {true, false}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        const std::string in = big ? c.be : Swapped(c.be);
        std::string out;
        ASSERT_EQ(Utf16ToUtf8(in, big, out), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(out, c.utf8);
        EXPECT_EQ(Utf8ToUtf16(out, big), in);
        EXPECT_EQ(Utf16Size(out), in.size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Utf16,
    ::testing::Values(
        Utf16Case{"ascii", std::string("\0A\0b", 4), true, "Ab"},
        Utf16Case{"twoAndThreeBytes", std::string("\0\xE5\x20\xAC", 4), true, "\xC3\xA5\xE2\x82\xAC"},
        Utf16Case{"surrogatePair", std::string("\xD8\x3D\xDE\x00", 4), true, "\xF0\x9F\x98\x80"},
        Utf16Case{"highSurrogateAlone", std::string("\xD8\x3D\0A", 4), false, ""},
        Utf16Case{"highSurrogateAtTheEnd", "\xD8\x3D", false, ""},
        Utf16Case{"lowSurrogateFirst", std::string("\xDE\x00\xD8\x3D", 4), false, ""},
        Utf16Case{"oddSize", std::string("\0A\0", 3), false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
