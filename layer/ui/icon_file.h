// SPDX-License-Identifier: MIT
// The images of an icon file (.ico), decoded here rather than by the
// toolkit's image plugins, whose loading would cost the window a good part
// of its start-up.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb; // rows from the top, 0xAARRGGBB, not premultiplied
};

// Every image of the file held as a device-independent bitmap (1, 4, 8,
// 24 or 32 bits per pixel, uncompressed); an image the file holds in
// another form (PNG) or that runs past the data is left out.
std::vector<IconImage> DecodeIconFile(std::span<const unsigned char> data);
