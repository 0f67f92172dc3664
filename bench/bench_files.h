// The photos the benchmarks work on: a real camera-style JPEG head (JFIF,
// Exif, tables), an APP13 block with fifteen caption fields and twenty
// keywords, and scan data padded to the wanted size.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

struct BenchFile {
    std::string name;   // "small", "medium", "large"
    std::size_t target; // wanted size in bytes
};

// About 60 KB, 5 MB and 50 MB.
const std::vector<BenchFile>& BenchFiles();

// The bytes of one photo of about `size` bytes. iptcEnd receives the offset
// of the first byte behind the APP13 segment.
std::string MakePhoto(std::size_t size, std::size_t* iptcEnd = nullptr);

// Number of record-2 datasets every photo holds (fields plus keywords).
constexpr int kRecord2Datasets = 15 + 20;

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

} // namespace bench
