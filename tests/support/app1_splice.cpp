// SPDX-License-Identifier: MIT
#include "app1_splice.h"

#include <cstddef>

namespace fixture {

namespace {

// Walks a JPEG's segments by their big-endian length fields to find one by signature, then reads
// or replaces what follows that signature. Both public functions run the same search and read the
// length again at the offset found. Bytes pass through an unsigned cast, since a signed char 0xFF
// would compare as -1.
unsigned Byte(const std::string& s, std::size_t i)
{
    return static_cast<unsigned char>(s[i]);
}

// The offset of the segment's marker, or npos.
std::size_t FindApp1(const std::string& jpeg, std::string_view signature)
{
    std::size_t p = 2;
    while (p + 4 <= jpeg.size() && Byte(jpeg, p) == 0xFF && Byte(jpeg, p + 1) != 0xDA) {
        const std::size_t len = (Byte(jpeg, p + 2) << 8) | Byte(jpeg, p + 3);
        // The length test ensures that a match has room for the signature, so len - 2 -
        // signature.size() in App1Payload cannot wrap.
        if (Byte(jpeg, p + 1) == 0xE1 && len >= 2 + signature.size() &&
            std::string_view(jpeg).substr(p + 4, signature.size()) == signature)
            return p;
        p += 2 + len;
    }
    return std::string::npos;
}

} // namespace

std::string App1Payload(const std::string& jpeg, std::string_view signature)
{
    const std::size_t p = FindApp1(jpeg, signature);
    if (p == std::string::npos)
        return {};
    const std::size_t len = (Byte(jpeg, p + 2) << 8) | Byte(jpeg, p + 3);
    return jpeg.substr(p + 4 + signature.size(), len - 2 - signature.size());
}

std::string SpliceApp1(const std::string& jpeg, std::string_view signature, const std::string& payload)
{
    const std::size_t p = FindApp1(jpeg, signature);
    if (p == std::string::npos)
        return jpeg;
    const std::size_t len = (Byte(jpeg, p + 2) << 8) | Byte(jpeg, p + 3);
    // The length counts its own two bytes but not the marker: 6 signature and 100 payload bytes
    // give 108, written 00 6C.
    const std::size_t newLen = 2 + signature.size() + payload.size();
    std::string out = jpeg.substr(0, p + 2);
    out += static_cast<char>((newLen >> 8) & 0xFF);
    out += static_cast<char>(newLen & 0xFF);
    out += signature;
    out += payload;
    out += jpeg.substr(p + 2 + len);
    return out;
}

} // namespace fixture
