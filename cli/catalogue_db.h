// SPDX-License-Identifier: MIT
// A catalogue of photos to search: an SQLite database of every photo under
// the trees it was given, each photo's fields in a full-text index, kept up
// to date by each photo's device, inode, size and times, so that a refresh
// of an unchanged tree reads no photo again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct sqlite3;

namespace norvane::cli {

// What one refresh did.
struct CatalogueCounts {
    std::size_t read = 0;      // photos read: new ones and changed ones
    std::size_t unchanged = 0; // photos whose identity and times had not moved
    std::size_t removed = 0;   // rows of photos no longer in the trees
    std::size_t failed = 0;    // photos and directories that could not be read
};

// A photo's identity as the system gives it, compared whole: a photo that
// was replaced (a save writes a new file) or touched differs in one of them.
struct PhotoStamp {
    std::int64_t device = 0;
    std::int64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    bool operator==(const PhotoStamp&) const = default;
};

// The columns of the full-text index: the photo's name, then every field by
// its JSON key, in show's order.
std::vector<std::string> CatalogueColumns();

class Catalogue {
public:
    Catalogue() = default;
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // Opens the database, creating it and its tables when they are missing;
    // a catalogue made with other columns (the field table changed) is made
    // anew. False with *error set when it cannot be opened or is no
    // catalogue. With forWriting false nothing is created.
    bool Open(const std::string& path, bool forWriting, std::string* error);

    // Brings the rows of every photo under the trees up to date: a new or
    // changed photo is read, an unchanged one only looked at in its
    // directory, and the row of one no longer there removed (but not under a
    // directory that could not be read). Paths are kept as the walk names
    // them. Each failure goes to report (path, reason) and is counted; false
    // with *error set when the database itself fails.
    bool Refresh(const std::vector<std::string>& trees,
                 const std::function<void(const std::string&, const std::string&)>& report,
                 CatalogueCounts& counts, std::string* error);

    // Each photo whose fields match the full-text query (SQLite's FTS5
    // syntax; a column is a field's key: city:Bergen), in path order, with
    // the object show --json prints for it. False with *error set for a
    // query the index cannot take (*usage true) or a database failure.
    bool Search(const std::string& query,
                const std::function<void(const std::string& path, const std::string& document)>& hit,
                std::string* error, bool* usage);

private:
    bool Exec(const char* sql, std::string* error);
    bool UseWal(std::string* error);
    bool MakeTables(std::string* error);

    sqlite3* m_db = nullptr;
};

} // namespace norvane::cli
