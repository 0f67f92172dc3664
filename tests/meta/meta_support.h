// SPDX-License-Identifier: MIT
// What the tests of the XMP and Exif code share: packets written as RDF,
// the properties they use, and exiftool's reading of a packet or a file.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "xmp_packet.h"

namespace fixture {

inline constexpr const char* kDc = "http://purl.org/dc/elements/1.1/";
inline constexpr const char* kPs = "http://ns.adobe.com/photoshop/1.0/";
inline constexpr const char* kXmpNs = "http://ns.adobe.com/xap/1.0/";

inline const meta::XmpProperty kDescription{kDc, "description", meta::XmpForm::LangAlt};
inline const meta::XmpProperty kTitle{kDc, "title", meta::XmpForm::LangAlt};
inline const meta::XmpProperty kCreator{kDc, "creator", meta::XmpForm::Seq};
inline const meta::XmpProperty kSubject{kDc, "subject", meta::XmpForm::Bag};
inline const meta::XmpProperty kCity{kPs, "City", meta::XmpForm::Text};
inline const meta::XmpProperty kDateCreated{kPs, "DateCreated", meta::XmpForm::Date};
inline const meta::XmpProperty kRating{kXmpNs, "Rating", meta::XmpForm::Text};

// A whole packet around one rdf:Description's content, with the dc,
// photoshop and xmp namespaces declared.
std::string Packet(const std::string& body);

// exiftool's reading of a file (an .xmp or a .jpg): every tag by group,
// file-system tags left out.
nlohmann::json ExifToolTags(const std::string& path);

// exiftool -validate's warnings for a file, one per line.
std::string ExifToolWarnings(const std::string& path);

} // namespace fixture
