// SPDX-License-Identifier: MIT
// What a photo's Exif says beside its caption, for the window: the camera
// (IFD0 Model), when the picture was taken (the Exif IFD's
// DateTimeOriginal) and the small JPEG that IFD1 embeds as a thumbnail.
#pragma once

#include <string>
#include <string_view>

namespace meta {

struct ExifInfo {
    std::string model;            // "" when absent
    std::string dateTimeOriginal; // "YYYY:MM:DD HH:MM:SS" as written, "" when absent
    std::string_view thumbnail;   // into the payload given; empty when there is none
};

// Reads the payload of an Exif APP1 segment ("Exif\0\0" and the TIFF data).
// What cannot be read (a broken offset, a value past the end) is left out;
// the rest stands.
ExifInfo ReadExifInfo(std::string_view app1Payload);

} // namespace meta
