// SPDX-License-Identifier: MIT
#include "photo_facts.h"

#include "exif_info.h"
#include "file.h"
#include "iptc_data.h"
#include "photo_container.h"

namespace {

// The Exif APP1 segment stands in the first 64 KiB a segment can hold,
// behind at most a JFIF segment or two.
constexpr std::size_t kStart = 160 * 1024;

} // namespace

// A file that can't be opened or read gives facts with read false. One in no known container, or
// without usable Exif, gives read true and empty strings, so callers can tell the two apart.
PhotoFacts ReadPhotoFacts(const CString& path)
{
    PhotoFacts facts;
    CFile file;
    if (!file.Open(path, CFile::modeRead))
        return facts;
    std::string start(kStart, '\0');
    std::size_t got = 0;
    try {
        got = file.ReadBig(start.data(), start.size());
    } catch (const CFileException&) {
        return facts;
    }
    // A file shorter than kStart would otherwise end in zero bytes that are not its own.
    start.resize(got);
    facts.read = true;
    const ImageView image{reinterpret_cast<const BYTE*>(start.data()), start.size(), false};
    const PhotoContainer* container = ContainerOf(image);
    if (!container)
        return facts;
    const std::unique_ptr<PhotoLayout> layout = container->Layout(image);
    if (layout->ExifFound().Failed())
        return facts;
    const KeptPiece& exif = layout->Exif();
    const meta::ExifInfo info = meta::ReadExifInfo(exif.body);
    facts.camera = info.model;
    facts.thumbnail = std::string(info.thumbnail);
    // "YYYY:MM:DD HH:MM:SS"
    const std::string& t = info.dateTimeOriginal;
    // "2024:05:17 09:30:00" gives the date 2024-05-17 and the time 09:30:00. A text of 10 to 18
    // characters can give a date but no time.
    if (t.size() >= 10 && t[4] == ':' && t[7] == ':')
        facts.date = t.substr(0, 4) + "-" + t.substr(5, 2) + "-" + t.substr(8, 2);
    if (t.size() >= 19)
        facts.time = t.substr(11, 8);
    return facts;
}
