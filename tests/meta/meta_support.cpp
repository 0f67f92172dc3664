// SPDX-License-Identifier: MIT
#include "meta_support.h"

#include "save_support.h"

namespace fixture {

// Supplies the tests with XMP text and with exiftool's reading of a file. Packet wraps a body in
// fixed markup, while the two exiftool functions run the tool and return output that can be
// compared between files.
std::string Packet(const std::string& body)
{
    return "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
           "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
           "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
           "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'"
           " xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/' "
           "xmlns:xmp='http://ns.adobe.com/xap/1.0/'>\n" +
           body +
           "\n</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n"
           "<?xpacket end='w'?>";
}

nlohmann::json ExifToolTags(const std::string& path)
{
    const std::string out = Run("exiftool -j -a -G1 -struct '" + path + "' 2>/dev/null");
    // Exceptions are off, so output that is not JSON gives a discarded value, which is no array
    // and ends as an empty object.
    nlohmann::json j = nlohmann::json::parse(out, nullptr, false);
    if (!j.is_array() || j.empty())
        return nlohmann::json::object();
    nlohmann::json kept = nlohmann::json::object();
    for (auto it = j[0].begin(); it != j[0].end(); ++it) {
        const std::string& key = it.key();
        // `rfind` at position 0 tests for a prefix. These groups hold things like path, size and
        // times, which differ between files with equal metadata.
        if (key == "SourceFile" || key.rfind("System:", 0) == 0 || key.rfind("File:", 0) == 0 ||
            key.rfind("ExifTool:", 0) == 0)
            continue;
        kept[key] = it.value();
    }
    return kept;
}

std::string ExifToolWarnings(const std::string& path)
{
    return Run("exiftool -validate -warning -a -s3 '" + path + "' 2>/dev/null");
}

} // namespace fixture
