// SPDX-License-Identifier: MIT
#include "xmp_stand_in.h"

namespace meta {

namespace {

// Chooses a tag that a packet does not contain and swaps fixed pieces of text. PickStandIn tries
// numbered candidates through ContainsNoCase, which folds ASCII letters only; ReplaceAll matches
// exact bytes and serves both directions of the swap.
char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool ContainsNoCase(std::string_view text, std::string_view word)
{
    if (word.size() > text.size())
        return false;
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        std::size_t k = 0;
        // Only the text is folded, so a capital in word would never match.
        while (k < word.size() && Lower(text[i + k]) == word[k])
            ++k;
        if (k == word.size())
            return true;
    }
    return false;
}

std::string PickStandIn(std::string_view packet)
{
    static constexpr std::string_view kDigits = "0123456789";
    for (char a : kDigits) {
        std::string tag = "x-nvkeep";
        tag += a;
        static_assert(sizeof("x-nvkeep0") - 1 == kXDefault.size());
        if (!ContainsNoCase(packet, tag))
            return tag;
    }
    // With all ten one-digit tags taken, a second digit replaces the "p": "x-nvkee07" is still
    // nine characters long.
    for (char a : kDigits)
        for (char b : kDigits) {
            std::string tag = "x-nvkee";
            tag += a;
            tag += b;
            if (!ContainsNoCase(packet, tag))
                return tag;
        }
    return {};
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    // The search resumes after each match, so inserted text is not scanned again. An empty from
    // would never advance.
    for (std::size_t at; (at = text.find(from, pos)) != std::string_view::npos; pos = at + from.size())
        out.append(text.substr(pos, at - pos)).append(to);
    out.append(text.substr(pos));
    return out;
}

} // namespace meta
