// SPDX-License-Identifier: MIT
// What the window knows of a photo besides its caption, read from the
// start of the file alone: the camera, the time the picture was taken and
// the thumbnail the camera embedded (no decode of the picture itself).
#pragma once

#include <string>

#include "byte_string.h"

struct PhotoFacts {
    bool read = false;     // the file could be read
    std::string camera;    // Exif Model
    std::string date;      // of DateTimeOriginal, as YYYY-MM-DD; "" when absent
    std::string time;      // HH:MM:SS
    std::string thumbnail; // the embedded JPEG's bytes; "" when there is none
};

PhotoFacts ReadPhotoFacts(const CString& path);
