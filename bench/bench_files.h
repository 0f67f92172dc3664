// SPDX-License-Identifier: MIT
// The photos the benchmarks work on: a real camera-style JPEG head (JFIF,
// Exif, tables), an APP13 block with fifteen caption fields and twenty
// keywords, and scan data padded to the wanted size.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

struct BenchFile {
    std::string name;      // "small", "medium", "large", "ahead"
    std::size_t target;    // wanted size in bytes
    std::size_t ahead = 0; // bytes of APP1 segments in front of the APP13
};

// About 60 KB, 5 MB and 50 MB; and one whose IPTC lies behind 10 MB of
// APP1 segments.
const std::vector<BenchFile>& BenchFiles();

// The bytes of one photo of about `size` bytes. iptcEnd receives the offset
// of the first byte behind the APP13 segment. `ahead` bytes of extended-XMP
// APP1 segments stand between the Exif and the APP13 segment.
std::string MakePhoto(std::size_t size, std::size_t* iptcEnd = nullptr, std::size_t ahead = 0);

// The same photo written straight to a file, for sizes that should not be
// held in memory. A sparse
// photo's scan is a hole of zero bytes: quick to make, and still read and
// written in full by every tool that copies it.
void WritePhoto(const std::string& path, std::size_t size, std::size_t ahead = 0, bool sparse = false);

// Number of record-2 datasets every photo holds (fields plus keywords).
constexpr int kRecord2Datasets = 15 + 20;

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

} // namespace bench
