// SPDX-License-Identifier: MIT
// The digest against the published MD5 test vectors (RFC 1321).
#include <gtest/gtest.h>

#include <string>

#include "md5.h"

namespace {

// Runs meta::Md5 over four inputs with known digests and compares each result as lowercase hex.
// Hex writes two characters for a byte, high four bits first, so 0xd4 becomes "d4". The inputs
// include the empty string and an 80-byte text, which is longer than one 64-byte MD5 block.
std::string Hex(const meta::Md5Digest& d)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (auto b : d)
        s += digits[b >> 4], s += digits[b & 15];
    return s;
}

TEST(Md5Test, MatchesTheTestVectors)
{
    const struct {
        std::string in;
        const char* hex;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {std::string(80, '\0').replace(
             0, 80,
             "1234567890123456789012345678901234567890123456789012345678901234567890"
             "1234567890"),
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(meta::Md5(reinterpret_cast<const std::uint8_t*>(c.in.data()), c.in.size())), c.hex)
            << c.in;
}

} // namespace
