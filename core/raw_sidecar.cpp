// SPDX-License-Identifier: MIT
#include "raw_sidecar.h"

#include <array>
#include <sys/stat.h>

namespace {

// Recognises camera raw files by extension alone and works out the XMP sidecars beside them.
// IsRawFileName lowers the name's extension but not this table's entries, which must therefore be
// lower case. SidecarsOf cuts off that same extension to build both sidecar names, and looks each
// up on disk once, so its flags tell of that moment only.
constexpr std::array<std::string_view, 16> kRawExtensions = {"cr2", "cr3", "nef", "nrw", "arw", "sr2",
                                                             "raf", "orf", "rw2", "pef", "srw", "3fr",
                                                             "iiq", "erf", "mrw", "x3f"};

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The extension behind the last dot of the last component, empty for none.
std::string_view Extension(std::string_view name)
{
    // Only the last component counts, so a dot in a directory name is passed over: "a.cr2/b" has
    // no extension.
    const std::string_view base = BaseName(name);
    const std::size_t dot = base.rfind('.');
    // A leading dot starts a hidden name, so ".cr2" has no extension either.
    return dot == std::string_view::npos || dot == 0 ? std::string_view() : base.substr(dot + 1);
}

bool Exists(const std::string& path)
{
    struct stat st {};
    // Every failing stat counts as missing, a dangling link's too.
    return ::stat(path.c_str(), &st) == 0;
}

class RawContainer final : public PhotoContainer {
public:
    std::string_view Name() const override { return "camera raw"; }
    bool TakesName(std::string_view fileName) const override { return IsRawFileName(fileName); }
    // The load and the save go to the sidecar by the name before any byte
    // is read, so no start is a raw file's.
    Step CheckStart(const ImageView&) const override { return IptcStatus::NotJpeg; }
    WantPayload HeadPayloads() const override
    {
        return [](BYTE, const BYTE*, std::size_t) { return false; };
    }
    std::unique_ptr<PhotoLayout> Layout(const ImageView&) const override { return nullptr; }
};

} // namespace

std::string_view BaseName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IsRawFileName(std::string_view name)
{
    const std::string_view ext = Extension(name);
    for (std::string_view raw : kRawExtensions) {
        if (ext.size() != raw.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < raw.size() && same; ++i)
            same = Lower(ext[i]) == raw[i];
        if (same)
            return true;
    }
    return false;
}

const std::string& RawSidecars::ToRead() const
{
    // Static, because the reference returned must outlive the call.
    static const std::string none;
    return mainExists ? main : otherExists ? other : none;
}

RawSidecars SidecarsOf(const std::string& rawPath)
{
    RawSidecars s;
    // Needs a path with an extension, as IsRawFileName ensures: "/p/IMG_1.CR2" has 12 characters,
    // 3 behind the dot, so the dot is at 8 and main becomes "/p/IMG_1.xmp".
    const std::size_t dot = rawPath.size() - Extension(rawPath).size() - 1;
    s.main = rawPath.substr(0, dot) + ".xmp";
    s.other = rawPath + ".xmp";
    s.mainExists = Exists(s.main);
    s.otherExists = Exists(s.other);
    return s;
}

const PhotoContainer& RawPhotos()
{
    static const RawContainer raw;
    return raw;
}
