// SPDX-License-Identifier: MIT
// Finds an APP1 segment of a JPEG by the start of its payload and puts a new
// payload in its place, so that a test can hand what the XMP and Exif code
// gives to other tools as a real file.
#pragma once

#include <string>
#include <string_view>

namespace fixture {

inline constexpr std::string_view kXmpSignature{"http://ns.adobe.com/xap/1.0/\0", 29};
inline constexpr std::string_view kExifSignature{"Exif\0\0", 6};

// The payload behind `signature` of the first APP1 segment before SOS that
// starts with it; empty when there is none.
std::string App1Payload(const std::string& jpeg, std::string_view signature);

// The file with that segment's payload behind the signature replaced (its
// length corrected); the file as it was when there is no such segment.
std::string SpliceApp1(const std::string& jpeg, std::string_view signature, const std::string& payload);

} // namespace fixture
