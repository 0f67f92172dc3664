// SPDX-License-Identifier: MIT
#include "text_codec.h"

#include <array>
#include <cstdint>

namespace {

// 0x80-0x9F of Windows-1252; 0x81, 0x8D, 0x8F, 0x90 and 0x9D are undefined
// there and stand for themselves.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Decodes one UTF-8 sequence at i; false for anything ill-formed
// (overlong forms, surrogates, values past U+10FFFF included).
bool NextUtf8(std::string_view s, std::size_t& i, char32_t& c)
{
    // The caller keeps i below s.size(). On success i moves past the whole sequence; on failure it
    // stays where it was, though c may already hold a partial value.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        c = b0;
        ++i;
        return true;
    }
    // n is the number of continuation bytes the lead byte calls for, min the smallest code point
    // that needs that length. C0 80 decodes to 0, below its min of 0x80, and is refused as
    // overlong.
    std::size_t n = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        n = 1, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 2, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 3, c = b0 & 0x07, min = 0x10000;
    } else {
        // A continuation byte in lead position (0x80 to 0xBF) or a byte from 0xF8 up.
        return false;
    }
    // Cannot wrap, since i is below the size; a sequence cut off by the end of the text is
    // ill-formed.
    if (s.size() - i - 1 < n)
        return false;
    for (std::size_t k = 1; k <= n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (b & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    i += n + 1;
    return true;
}

} // namespace

// The lead byte carries the top bits and each further byte six more: U+20AC becomes E2 82 AC. The
// range of c is not checked here, so the caller must keep to valid code points.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsValidUtf8(std::string_view bytes)
{
    char32_t c = 0;
    for (std::size_t i = 0; i < bytes.size();)
        if (!NextUtf8(bytes, i, c))
            return false;
    return true;
}

std::string BytesToText(std::string_view bytes)
{
    // The value is judged as a whole: a single ill-formed sequence makes every byte of it read as
    // Windows-1252, so C3 A9 FF gives three characters, not an e-acute and a stray byte.
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Only 0x80 to 0x9F need the table; every other byte has the code point of its own number.
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char32_t{b});
    }
    return out;
}

bool TextToWindows1252(std::string_view text, std::string& bytes)
{
    // Any earlier content is dropped, and on a false return the characters converted so far remain
    // in bytes.
    bytes.clear();
    char32_t c = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (!NextUtf8(text, i, c))
            return false;
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            bytes += static_cast<char>(c);
            continue;
        }
        std::size_t k = 0;
        // The second test passes over the five entries that stand for themselves, the only ones
        // below 0xA0, so U+0081 runs to the end of the table and is refused. U+20AC is found at
        // index 0 and becomes byte 0x80.
        while (k < kHigh.size() && (kHigh[k] != c || kHigh[k] < 0xA0))
            ++k;
        if (k == kHigh.size())
            return false;
        bytes += static_cast<char>(0x80 + k);
    }
    return true;
}

// Appends without clearing out, so after a false return it still holds what was converted before
// the bad unit.
bool Utf16ToUtf8(std::string_view in, bool big, std::string& out)
{
    if (in.size() % 2)
        return false;
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(in[i]), b = static_cast<unsigned char>(in[i + 1]);
        return static_cast<char32_t>(big ? (a << 8) | b : (b << 8) | a);
    };
    for (std::size_t i = 0; i < in.size(); i += 2) {
        char32_t cp = unit(i);
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // The low surrogate takes bytes i + 2 and i + 3, and both must exist.
            if (i + 3 >= in.size())
                return false;
            const char32_t lo = unit(i + 2);
            if (lo < 0xDC00 || lo > 0xDFFF)
                return false;
            // Each surrogate gives ten bits: D83D DE00 is 0x10000 + (0x3D << 10) + 0x200, which is
            // U+1F600. The extra step of i below, with the loop's own, passes both units.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            i += 2;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
        }
        AppendUtf8(out, cp);
    }
    return true;
}

// Relies on valid input: the lead byte alone sets the length and nothing is refused.
std::string Utf8ToUtf16(std::string_view utf8, bool big)
{
    std::string out;
    out.reserve(utf8.size() * 2);
    const auto put = [&](char32_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += big ? hi : lo;
        out += big ? lo : hi;
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = c;
        std::size_t n = 1;
        if (c >= 0xF0) {
            cp = c & 0x07;
            n = 4;
        } else if (c >= 0xE0) {
            cp = c & 0x0F;
            n = 3;
        } else if (c >= 0xC0) {
            cp = c & 0x1F;
            n = 2;
        }
        // The bound on i + k keeps a sequence cut short from being read past the end of the text.
        for (std::size_t k = 1; k < n && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += n;
        if (cp >= 0x10000) {
            // The way back from a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper ten
            // bits give D83D and lower ten DE00.
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

std::size_t Utf16Size(std::string_view utf8)
{
    std::size_t units = 0;
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        // Counts lead bytes only. A four-byte sequence needs a surrogate pair, so E2 82 AC adds
        // one unit and F0 9F 98 80 two, for six bytes in all.
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;
    }
    return units * 2;
}
