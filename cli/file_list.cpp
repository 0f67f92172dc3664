// SPDX-License-Identifier: MIT
#include "file_list.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sys/stat.h>

#include "ascii_case.h"
#include "photo_container.h"
#include "raw_sidecar.h"

namespace norvane::cli {

namespace fs = std::filesystem;

namespace {

// Turns the file sources into one ordered run of visits. Open must come first: it copies the
// sources and opens the argument files, which ForEach then reads line by line. Each path goes
// through Visit, which hands it on as it is or, with -r, sends a directory to Walk. Failures met
// while listing go to the same callback as entries with an error text, so the listing carries on
// after them.
std::string SystemReason(const char* what, int err)
{
    return std::string(what) + ": " + std::strerror(err);
}

bool IsDirectory(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

} // namespace

bool HasJpegExtension(const std::string& name)
{
    return TakesPhotoName(name);
}

bool HasExtension(const std::string& name, const std::vector<std::string>& extensions)
{
    const std::string_view base = std::string_view(name).substr(name.rfind('/') + 1);
    for (std::string_view e : extensions) {
        if (e == "*")
            return true;
        if (!e.empty() && e.front() == '.')
            e.remove_prefix(1);
        if (base.size() > e.size() && base[base.size() - e.size() - 1] == '.' && EndsWithNoCase(base, e))
            return true;
    }
    return false;
}

FileLister::FileLister() = default;
FileLister::~FileLister() = default;

bool FileLister::Open(const FileSources& sources, std::string* error)
{
    m_sources = sources;
    m_argStreams.clear();
    for (const auto& name : sources.argFiles) {
        if (name == "-") {
            // A null stream stands for standard input; ForEach puts std::cin in its place.
            m_argStreams.emplace_back(name, nullptr);
            continue;
        }
        auto in = std::make_unique<std::ifstream>(name, std::ios::binary);
        if (!*in) {
            if (error)
                *error = name + ": " + SystemReason("cannot open the argument file", errno);
            return false;
        }
        m_argStreams.emplace_back(name, std::move(in));
    }
    return true;
}

// Judged from the arguments alone, without listing: -r or an argument file answers true even if it
// turns out to give a single file.
bool FileLister::MayHoldSeveral() const
{
    return m_sources.files.size() > 1 || !m_sources.argFiles.empty() || m_sources.recursive;
}

// Reading uses up the argument streams, so a second call without a new Open would find no lines in
// them.
void FileLister::ForEach(const std::function<void(const ListedFile&)>& visit)
{
    for (const auto& path : m_sources.files)
        Visit(path, visit);
    for (auto& [name, stream] : m_argStreams) {
        std::istream& in = stream ? *stream : std::cin;
        std::string line;
        // A line is a path exactly: no quoting, no trimming. An empty line
        // names no file and is passed over.
        while (std::getline(in, line))
            if (!line.empty())
                Visit(line, visit);
        if (in.bad())
            visit({name, "the argument file could not be read whole"});
    }
}

bool FileLister::Wanted(const std::string& name) const
{
    return m_sources.extensions.empty() ? HasJpegExtension(name) : HasExtension(name, m_sources.extensions);
}

void FileLister::Visit(const std::string& path, const std::function<void(const ListedFile&)>& visit)
{
    if (m_sources.recursive && IsDirectory(path))
        Walk(path, visit);
    else if (m_sources.extensions.empty() || HasExtension(path, m_sources.extensions))
        visit({path, {}});
}

void FileLister::Walk(const std::string& dir, const std::function<void(const ListedFile&)>& visit)
{
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) {
        visit({dir, SystemReason("cannot open the directory", ec.value())});
        return;
    }
    struct Entry {
        fs::path path;
        std::string name;
    };
    std::vector<Entry> entries;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        std::string name = it->path().filename().string();
        if (name.front() == '.')
            continue; // hidden: taken only when named
        entries.push_back({it->path(), std::move(name)});
    }
    const std::error_code readError = ec;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    // A raw file's sidecars are its own (the raw file stands for them), not
    // photos of their own: the default set leaves them to it.
    std::set<std::string> sidecars;
    if (m_sources.extensions.empty())
        for (const auto& e : entries)
            if (IsRawFileName(e.name)) {
                sidecars.insert(e.name.substr(0, e.name.rfind('.')) + ".xmp");
                sidecars.insert(e.name + ".xmp");
            }

    for (const auto& e : entries) {
        const std::string path = e.path.string();
        // The entry's own status, handed on with a file: a catalogue that
        // compares it needs no second call per photo.
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            visit({path, SystemReason("cannot examine the entry", errno)});
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            Walk(path, visit);
            continue;
        }
        if (!Wanted(e.name) || sidecars.count(e.name))
            continue;
        // A link to a directory is not followed (it could lead in a circle
        // or out of the tree); a link to a file is that file.
        if (S_ISLNK(st.st_mode)) {
            if (fs::is_directory(e.path, ec))
                continue;
            visit({path, {}});
            continue;
        }
        visit({path, {}, &st});
    }
    if (readError)
        visit({dir, SystemReason("cannot read the directory", readError.value())});
}

} // namespace norvane::cli
