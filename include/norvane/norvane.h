// SPDX-License-Identifier: MIT
// libnorvane: the IPTC caption fields of JPEG photos, read as
// `norvane-iptc show` reads them and edited as `norvane-iptc set` edits
// them, with the same saves (a new copy synced and swapped in; over many
// photos, grouped), and every failure a value with the status and the
// sentence the command line reports.
//
//     auto photo = norvane::Read("beach.jpg");
//     if (!photo)
//         std::cerr << photo.error().path << ": " << photo.error().message << '\n';
//     else
//         std::cout << photo->Text("caption") << '\n';
//
//     norvane::Write("beach.jpg", {norvane::Edit::Set("caption", "Fishing boats at dawn"),
//                                  norvane::Edit::Add("keywords", "Bergen")});
//
// Field keys are those of `norvane-iptc show --json` ("byline", "caption",
// "keywords", ..., "altText", "digitalSourceType", ...; FieldKeys() lists
// them). Text is UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "norvane/export.h"

namespace norvane {

// What a read or a write came to; a failure's status says which failure.
// The order and the names are those of the command line's outcomes, and
// InvalidEdit, the library's own, is an edit that the command line refuses
// as a usage error (a key that is no field, a date that is no date).
enum class Status : int {
    NotRun,
    Loaded,
    NoIptcData,
    CannotOpen,
    NotRegularFile,
    FileTooLarge,
    ShortRead,
    NotJpeg,
    MalformedSegment,
    NotPhotoshop,
    NoIptcResource,
    OutOfMemory,
    NeedMore,
    Saved,
    SavedInPlace,
    SavedNotDurable,
    NoBlockToReplace,
    ReadOnly,
    BlockOverruns,
    ResourceOverruns,
    DatasetOverruns,
    ResourceTooLarge,
    ValueTooLong,
    BlockTooLarge,
    FileChanged,
    FileBusy,
    ReadFailed,
    XmpTooLarge,
    XmpNotWritten,
    XmpNotEditable,
    ExifTooLarge,
    XmpLeftAlone,
    ExifLeftAlone,
    WriteFailed,
    BlockCutShort,
    OffsetsNotAdjusted,
    XmpFieldNotWritten,
    InvalidEdit,
};

// "CannotOpen", and its sentence without the file name: "cannot open the file".
NORVANE_API const char* StatusName(Status status);
NORVANE_API const char* StatusMessage(Status status);

struct Error {
    Status status = Status::NotRun;
    std::string path;
    // What norvane-iptc says after "norvane-iptc: FILE: ", such as "cannot
    // open the file: No such file or directory".
    std::string message;
};

// A value or the failure that stands in its place.
template <class T> class Result {
public:
    Result(T value) : m_v(std::move(value)) {}
    Result(Error error) : m_v(std::move(error)) {}

    bool ok() const { return m_v.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<0>(m_v); }
    T& value() { return std::get<0>(m_v); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }
    const T& operator*() const { return value(); }
    const Error& error() const { return std::get<1>(m_v); }

private:
    std::variant<T, Error> m_v;
};

// One field: a text field's value, or a list's items.
struct Field {
    std::string key;
    bool list = false;
    std::string text;
    std::vector<std::string> items;
};

// A photo's fields as `show --json` prints them.
struct Photo {
    std::string path;
    bool iptc = false;         // the file carries IPTC data
    std::vector<Field> fields; // every field, in show's order
    // The fields the file's XMP packet holds ("xmp" in show --json), when it
    // has one that can be read.
    std::optional<std::vector<Field>> xmp;

    // The field with this key, or null.
    NORVANE_API const Field* Find(std::string_view key) const;
    // A text field's value, a list's items; empty for a key that is no field.
    NORVANE_API std::string Text(std::string_view key) const;
    NORVANE_API std::vector<std::string> Items(std::string_view key) const;
};

// Every field's key, in show's order, and whether it is a list.
NORVANE_API std::vector<std::pair<std::string, bool>> FieldKeys();

NORVANE_API Result<Photo> Read(const std::string& path);
// One result for each path, in their order; a failure stands in its place.
NORVANE_API std::vector<Result<Photo>> ReadMany(const std::vector<std::string>& paths);

// One change of one field, as `set` makes it.
struct Edit {
    enum class Kind {
        Set,    // a text field's value, or a whole list (--json's "key": value)
        Add,    // a list item at the end (--add-keyword)
        Remove, // every item equal to the value (--remove-keyword)
        Clear,  // the list emptied (--clear-keywords)
    };
    Kind kind = Kind::Set;
    std::string key;
    std::string value;              // Set of a text field, Add, Remove
    std::vector<std::string> items; // Set of a list
    bool list = false;              // Set: the value is items

    static Edit Set(std::string key, std::string value)
    {
        return {Kind::Set, std::move(key), std::move(value), {}, false};
    }
    static Edit Set(std::string key, std::vector<std::string> items)
    {
        return {Kind::Set, std::move(key), {}, std::move(items), true};
    }
    static Edit Add(std::string key, std::string item)
    {
        return {Kind::Add, std::move(key), std::move(item), {}, true};
    }
    static Edit Remove(std::string key, std::string item)
    {
        return {Kind::Remove, std::move(key), std::move(item), {}, true};
    }
    static Edit Clear(std::string key) { return {Kind::Clear, std::move(key), {}, {}, true}; }
};

struct WriteOptions {
    bool create = false;    // give a photo without IPTC data a block (--create)
    bool dryRun = false;    // everything but the write (-n)
    bool keepTimes = false; // keep the photo's modification time (-P)
};

// What a write did to a photo that did not fail.
struct Written {
    std::string path;
    // The edits changed the record. A photo the edits leave as it was is
    // not written, as `set` leaves it.
    bool changed = false;
    bool saved = false; // the photo was written (never in a dry run)
    // What norvane-iptc prints as warnings for the photo: a value longer
    // than IIM allows, a save in place, XMP or Exif left as they were.
    std::vector<std::string> warnings;
};

NORVANE_API Result<Written> Write(const std::string& path, const std::vector<Edit>& edits,
                                  const WriteOptions& options = {});

struct WriteJob {
    std::string path;
    std::vector<Edit> edits;
};
// The writes of many photos, saved as `set` saves many: the new copies a
// number at a time, synced together, each directory synced once. Every
// photo written is durable when it returns. One result for each job, in
// their order.
NORVANE_API std::vector<Result<Written>> WriteMany(const std::vector<WriteJob>& jobs,
                                                   const WriteOptions& options = {});

// "1.0.0.1".
NORVANE_API const char* Version();

} // namespace norvane
