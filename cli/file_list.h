// SPDX-License-Identifier: MIT
// Which files a command works on: the FILE arguments, the lines of each
// argument file (-@), and with -r the JPEG files under each directory.
#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

struct stat;

namespace norvane::cli {

struct FileSources {
    std::vector<std::string> files;    // FILE arguments, in order
    std::vector<std::string> argFiles; // -@ ARGFILE, "-" for standard input
    bool recursive = false;
    // --ext: the extensions to take ("jpg", ".JPG" alike; "*" any), in
    // place of the JPEG ones, named files included.
    std::vector<std::string> extensions;
};

// A file to work on, or an entry that could not be listed: a directory
// that cannot be read, an argument file that fails part way. The rest of
// the list goes on after either.
struct ListedFile {
    std::string path;
    std::string error; // empty for a file to work on
    // The file's status as the walk of its directory found it (no link), or
    // null; valid during the visit only.
    const struct stat* status = nullptr;
};

// A JPEG file by its name, as the walk of a directory picks them.
bool HasJpegExtension(const std::string& name);
// Whether the name ends in one of the extensions (as --ext takes them).
bool HasExtension(const std::string& name, const std::vector<std::string>& extensions);

class FileLister {
public:
    FileLister();
    ~FileLister();
    FileLister(const FileLister&) = delete;
    FileLister& operator=(const FileLister&) = delete;

    // Opens every argument file, so that one that cannot be opened is a
    // usage error before any file is touched. False with *error set then.
    bool Open(const FileSources& sources, std::string* error);

    // The files in order: the FILE arguments, then each argument file's
    // lines. With -r a directory gives its JPEG files (by extension, any
    // case), in name order, its subdirectories' among them; hidden files
    // and directories (".name") are passed over and symbolic links to
    // directories are not followed, while a directory named as FILE or in
    // an argument file is walked even when it is hidden or a link. Without
    // -r a directory is passed on as a file, for the load to refuse. With
    // --ext only files with those extensions are taken, named ones too.
    void ForEach(const std::function<void(const ListedFile&)>& visit);

    // Whether the list may hold more than one file: output then says which
    // file each line is about.
    bool MayHoldSeveral() const;

private:
    bool Wanted(const std::string& name) const;
    void Visit(const std::string& path, const std::function<void(const ListedFile&)>& visit);
    void Walk(const std::string& dir, const std::function<void(const ListedFile&)>& visit);

    FileSources m_sources;
    std::vector<std::pair<std::string, std::unique_ptr<std::istream>>> m_argStreams;
};

} // namespace norvane::cli
