// SPDX-License-Identifier: MIT
// MD5 of a byte range: the IPTC digest (Photoshop resource 0x0425) is the
// MD5 of the IIM block's datasets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace meta {

using Md5Digest = std::array<std::uint8_t, 16>;

Md5Digest Md5(const std::uint8_t* data, std::size_t size);

} // namespace meta
