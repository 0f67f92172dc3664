// SPDX-License-Identifier: MIT
// The XMP toolkit treats a language alternative of exactly two items,
// x-default and one language, as one text: both its parse and its
// serialisation copy the x-default value over the other item (older Adobe
// programs read x-default alone). A packet may well hold two different
// texts there, and a rewrite must not lose one. So the toolkit never sees
// "x-default": the packet goes in with a stand-in language tag of the same
// length that it does not hold, and comes out with "x-default" put back.
#pragma once

#include <string>
#include <string_view>

namespace meta {

// A private-use language tag as long as "x-default" that the packet does
// not hold in any case; empty when every candidate is taken.
std::string PickStandIn(std::string_view packet);

// `text` with every `from` (exact bytes) replaced by `to`.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// Whether `text` holds `word`, ASCII case ignored (`word` in lower case).
bool ContainsNoCase(std::string_view text, std::string_view word);

inline constexpr std::string_view kXDefault = "x-default";

} // namespace meta
