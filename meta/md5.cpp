// SPDX-License-Identifier: MIT
#include "md5.h"

#include <nettle/md5.h>

namespace meta {

// Hashes the whole range in one pass with nettle; an empty range never touches data.
Md5Digest Md5(const std::uint8_t* data, std::size_t size)
{
    md5_ctx ctx;
    md5_init(&ctx);
    if (size > 0)
        md5_update(&ctx, size, data);
    Md5Digest out{};
    md5_digest(&ctx, out.size(), out.data());
    return out;
}

} // namespace meta
