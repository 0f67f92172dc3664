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
// them). Text is UTF-8. The header needs C++17.
//
// What a later version of the library adds keeps the interface of this one
// (soname 1): statuses keep their numbers, new ones come at the end, and a
// struct grows through its `more`, which the library fills and its own
// functions read, so that a struct's size and layout stay as they are.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "norvane/export.h"

namespace norvane {

// What a read or a write came to; a failure's status says which failure.
// The names are those of the command line's outcomes, and InvalidEdit, the
// library's own, is an edit that the command line refuses as a usage error
// (a key that is no field, a date that is no date). The numbers never
// change: a status added later comes after the last.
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
    InvalidEdit,
    XmpFieldNotWritten,
};

// "CannotOpen", and its sentence without the file name: "cannot open the file".
NORVANE_API const char* StatusName(Status status);
NORVANE_API const char* StatusMessage(Status status);

// Room for what a later version adds to a struct: the library hangs it
// here (copies of the struct share it) and reads it in functions of its
// own. A caller leaves it alone.
struct Extension;
using Extensions = std::shared_ptr<const Extension>;

struct Error {
    Status status = Status::NotRun;
    std::string path;
    // What norvane-iptc says after "norvane-iptc: FILE: ", such as "cannot
    // open the file: No such file or directory".
    std::string message;
    // The system's error number where the failure is the system's (ENOENT,
    // EACCES, ...), else 0.
    int systemError = 0;
    Extensions more = nullptr;
};

// What value() of a failure throws: the failure, and "PATH: MESSAGE" as
// its what(). It is a std::bad_variant_access, as value() threw before it
// had a name. (error() of a value throws std::bad_variant_access itself.)
class BadResultAccess : public std::bad_variant_access {
public:
    explicit BadResultAccess(Error error)
        : m_error(std::move(error)), m_what(m_error.path + ": " + m_error.message)
    {
    }
    const char* what() const noexcept override { return m_what.c_str(); }
    const Error& error() const noexcept { return m_error; }

private:
    Error m_error;
    std::string m_what;
};

// A value or the failure that stands in its place.
template <class T> class Result {
public:
    Result(T value) : m_v(std::move(value)) {}
    Result(Error error) : m_v(std::move(error)) {}

    bool ok() const { return m_v.index() == 0; }
    explicit operator bool() const { return ok(); }
    // The value; on a failure, throws BadResultAccess.
    const T& value() const
    {
        if (!ok())
            throw BadResultAccess(error());
        return std::get<0>(m_v);
    }
    T& value()
    {
        if (!ok())
            throw BadResultAccess(error());
        return std::get<0>(m_v);
    }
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
    Extensions more = nullptr;
};

// A photo's fields as `show --json` prints them.
struct Photo {
    std::string path;
    bool iptc = false;         // the file carries IPTC data
    std::vector<Field> fields; // every field, in show's order
    // The fields the file's XMP packet holds ("xmp" in show --json), when it
    // has one that can be read.
    std::optional<std::vector<Field>> xmp;
    // What norvane-iptc show warns of for the photo: an IPTC block read only
    // up to a broken dataset, whose fields behind it are not there.
    std::vector<std::string> warnings;
    Extensions more = nullptr;

    // The field with this key, or null.
    NORVANE_API const Field* Find(std::string_view key) const;
    // A text field's value, a list's items; empty for a key that is no field.
    NORVANE_API std::string Text(std::string_view key) const;
    NORVANE_API std::vector<std::string> Items(std::string_view key) const;
};

// Every field's key, in show's order, and whether it is a list.
NORVANE_API std::vector<std::pair<std::string, bool>> FieldKeys();
// The key of the field a name stands for, as set --json takes names: the
// key itself, the field's IIM name in any case ("Caption-Abstract",
// "IPTC:By-line"), or for a field XMP alone holds its exiftool tag
// ("AltTextAccessibility", "XMP-iptcCore:AltTextAccessibility"); empty for
// a name no field has. An Edit's key may be any of them.
NORVANE_API std::string FieldKey(std::string_view name);
// Whether a key of show --json's object says what was read ("file", "ok",
// "iptc", "error", "xmp", "sources") rather than naming a field.
NORVANE_API bool IsReportKey(std::string_view key);

// A batch's request to stop between photos: from another thread, or from a
// signal handler (RequestStop only stores to a lock-free atomic), or by the
// answer of poll, which the batch asks between photos on the thread that
// called it.
// Copies share the request. A photo a stopped batch did not reach has the
// status NotRun and the message kNotReached in its place.
class StopToken {
public:
    StopToken() = default;
    explicit StopToken(std::function<bool()> poll) : m_poll(std::move(poll)) {}
    void RequestStop() const noexcept { m_stop->store(true); }
    bool StopRequested() const
    {
        if (!m_stop->load() && m_poll && m_poll())
            RequestStop();
        return m_stop->load();
    }

private:
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
    std::function<bool()> m_poll;
};
inline constexpr const char* kNotReached = "not reached: the batch was stopped before it";

NORVANE_API Result<Photo> Read(const std::string& path);
// One result for each path, in their order; a failure stands in its place.
NORVANE_API std::vector<Result<Photo>> ReadMany(const std::vector<std::string>& paths);
// The same, stopping between photos when stop asks.
NORVANE_API std::vector<Result<Photo>> ReadMany(const std::vector<std::string>& paths, const StopToken& stop);

// A catalogue's rows: what `norvane-iptc show --csv` (its header apart) or
// `--jsonl` prints for each photo, each row with its line end.
enum class RowForm { Csv, JsonLines };
struct Rows {
    std::vector<std::string> rows; // one for each photo, in their order
    std::vector<Error> failures;   // the photos that could not be read (their rows say so too)
    Extensions more = nullptr;
};
// The rows of the photos, each named by names[i] (the path where names is
// empty), the photos read and their rows made on up to threads threads at
// once (0: one for each core); a stop leaves the photos not reached out.
NORVANE_API Rows ReadRows(const std::vector<std::string>& paths, const std::vector<std::string>& names,
                          RowForm form, unsigned threads, const StopToken& stop);
// show --csv's header row, with its line end.
NORVANE_API std::string CsvHeaderRow();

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
    Extensions more = nullptr;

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
    Extensions more = nullptr;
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
    Extensions more = nullptr;
};

NORVANE_API Result<Written> Write(const std::string& path, const std::vector<Edit>& edits,
                                  const WriteOptions& options = {});

struct WriteJob {
    std::string path;
    std::vector<Edit> edits;
    Extensions more = nullptr;
};
// The writes of many photos, saved as `set` saves many: the new copies a
// number at a time, synced together, each directory synced once. Every
// photo written is durable when it returns. One result for each job, in
// their order.
NORVANE_API std::vector<Result<Written>> WriteMany(const std::vector<WriteJob>& jobs,
                                                   const WriteOptions& options = {});
// The same, stopping between photos when stop asks: the photos saved by
// then are durable when it returns, as in a whole batch.
NORVANE_API std::vector<Result<Written>> WriteMany(const std::vector<WriteJob>& jobs,
                                                   const WriteOptions& options, const StopToken& stop);

// "1.0.0.1".
NORVANE_API const char* Version();

} // namespace norvane
