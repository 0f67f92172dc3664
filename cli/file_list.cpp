// SPDX-License-Identifier: MIT
#include "file_list.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iostream>
#include <sys/stat.h>

namespace norvane::cli {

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

// The suffix must be given in lower case, since only the name's characters are lowered.
bool EndsWithNoCase(const std::string& s, std::string_view suffix)
{
    if (s.size() < suffix.size())
        return false;
    return std::equal(suffix.begin(), suffix.end(), s.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// stat follows links, so a link to a directory counts as one. A path that cannot be examined
// counts as none and is visited as a file.
bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Join(const std::string& dir, const std::string& name)
{
    return !dir.empty() && dir.back() == '/' ? dir + name : dir + '/' + name;
}

} // namespace

bool HasJpegExtension(const std::string& name)
{
    return EndsWithNoCase(name, ".jpg") || EndsWithNoCase(name, ".jpeg") || EndsWithNoCase(name, ".jpe");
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

void FileLister::Visit(const std::string& path, const std::function<void(const ListedFile&)>& visit)
{
    if (m_sources.recursive && IsDirectory(path))
        Walk(path, visit);
    else
        visit({path, {}});
}

// All entries are read and the directory closed before any is visited, so a deep tree does not
// hold one open directory per level. Sorting is by byte value, which puts "B.jpg" before "a.jpg".
void FileLister::Walk(const std::string& dir, const std::function<void(const ListedFile&)>& visit)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
        visit({dir, SystemReason("cannot open the directory", errno)});
        return;
    }
    struct Entry {
        std::string name;
        unsigned char type;
    };
    std::vector<Entry> entries;
    int readError = 0;
    for (;;) {
        // readdir returns null both at the end and on failure; only an errno cleared beforehand
        // tells them apart.
        errno = 0;
        const dirent* e = ::readdir(d);
        if (!e) {
            readError = errno;
            break;
        }
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        entries.push_back({e->d_name, e->d_type});
    }
    ::closedir(d);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

    for (const auto& e : entries) {
        const std::string path = Join(dir, e.name);
        unsigned char type = e.type;
        // Some file systems do not report entry types. lstat is used so that a link still shows as
        // a link and is not walked.
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::lstat(path.c_str(), &st) != 0) {
                visit({path, SystemReason("cannot examine the entry", errno)});
                continue;
            }
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
        }
        // Tested before the extension, so a directory called "x.jpg" is walked, not listed.
        if (type == DT_DIR) {
            Walk(path, visit);
            continue;
        }
        if (!HasJpegExtension(e.name))
            continue;
        // A link to a directory is not followed (it could lead in a circle
        // or out of the tree); a link to a file is that file.
        if (type == DT_LNK && IsDirectory(path))
            continue;
        visit({path, {}});
    }
    // Entries read before the failure have been visited by now; the error follows them.
    if (readError != 0)
        visit({dir, SystemReason("cannot read the directory", readError)});
}

} // namespace norvane::cli
