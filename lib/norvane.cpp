// SPDX-License-Identifier: MIT
// The library's public interface over the same reads, edits and saves as
// norvane-iptc show and set.
#include "norvane/norvane.h"

#include <atomic>
#include <thread>

#include "ascii_case.h"
#include "batch_save.h"
#include "document.h"
#include "edits.h"
#include "field_names.h"
#include "iptc_fields.h"
#include "photo_read.h"

namespace norvane {

namespace {

// Translates between the public types and the core's: edits go in, and photos, rows and errors
// come out. A read goes through ReadPhoto and becomes a Photo or an Error, while ReadRows spreads
// the same reads over threads and gives finished lines. A write checks its edits, loads the photo,
// applies the edits and hands the record to one BatchSave, whose reports come back through a
// callback that fills in the results. Failures travel as values in the results, which keep the
// order of the input.
constexpr const char* kInvalidEditMessage = "the edit is not one a field takes";

// The public statuses by name: an outcome without one of the same name does
// not compile, and the public numbers stay where a caller built them in.
Status PublicStatus(IptcStatus status)
{
    switch (status) {
#define NORVANE_X(name, message)                                                                             \
    case IptcStatus::name: return Status::name;
        NORVANE_IPTC_STATUSES(NORVANE_X)
#undef NORVANE_X
    }
    // Reached just for a number that is none of the enumerators; the switch has no default.
    return Status::NotRun;
}

// Expands to one comparison for each core status. None for a public status without a core twin,
// which is why StatusName and StatusMessage deal with InvalidEdit before they ask here.
std::optional<IptcStatus> CoreStatus(Status status)
{
#define NORVANE_X(name, message)                                                                             \
    if (status == Status::name)                                                                              \
        return IptcStatus::name;
    NORVANE_IPTC_STATUSES(NORVANE_X)
#undef NORVANE_X
    return std::nullopt;
}

Error ErrorOf(const std::string& path, const IptcOutcome& outcome)
{
    return {PublicStatus(outcome.status), path, outcome.Message(), outcome.osError, {}};
}

Error InvalidEdit(const std::string& path, std::string message)
{
    return {Status::InvalidEdit, path, std::move(message), 0, {}};
}

// For a path that a requested stop kept from being read or written.
Error NotReached(const std::string& path)
{
    return {Status::NotRun, path, kNotReached, 0, {}};
}

Photo PhotoOf(const std::string& path, const ops::PhotoRead& read)
{
    Photo photo;
    photo.path = path;
    photo.iptc = read.iptc;
    // The document's values, in the shape show --json gives them.
    const auto fieldOf = [](const ops::FieldValue& v) {
        return Field{v.field->key, v.field->IsList(), v.text, v.items, {}};
    };
    for (const ops::FieldValue& v : ops::RecordValues(read.record))
        photo.fields.push_back(fieldOf(v));
    if (const auto xmp = ops::XmpValues(read.sources)) {
        // Made before the loop, so a packet that holds none of the fields gives an empty list,
        // while no readable packet leaves xmp unset.
        photo.xmp.emplace();
        for (const ops::FieldValue& v : *xmp)
            photo.xmp->push_back(fieldOf(v));
    }
    photo.warnings = ops::ReadWarnings(read);
    return photo;
}

// The field a name stands for (FieldKey's rule).
const IptcField* FieldNamed(std::string_view name)
{
    // An exact key goes before any tag, and its case matters; the tags below match in any case.
    if (const IptcField* key = ops::FindFieldByKey(name))
        return key;
    // Splits at the first colon: "XMP:Rating" gives the group "XMP" and the tag "Rating". Without
    // a colon the group is empty and the whole name is the tag.
    const std::size_t colon = name.find(':');
    const std::string_view group =
        colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
    const std::string_view tag = colon == std::string_view::npos ? name : name.substr(colon + 1);
    const auto is = [&](std::string_view g) { return EqualNoCase(group, g); };
    // A bare tag tries the IIM names first and falls through to the XMP fields when none matches.
    if (group.empty() || is("IPTC"))
        if (const IptcField* iim = ops::FindFieldByIimName(tag))
            return iim;
    // Plain "XMP" stands for every XMP group, so no group is passed on; a more exact one must
    // match the field's own, below.
    if (group.empty() || is("XMP"))
        return ops::FindXmpOnlyField(tag);
    if (!is("IPTC"))
        return ops::FindXmpOnlyField(tag, group);
    return nullptr;
}

// The public edits as set's: Set as --json gives a field, the others as
// its list options. False, with the command line's words, for an edit no
// field takes.
bool ToOpsEdits(const std::vector<Edit>& edits, std::vector<ops::Edit>& out, std::string& error)
{
    // Stops at the first edit that fails. By then out holds the edits before it, so a caller must
    // drop out on false.
    for (const Edit& e : edits) {
        const auto field = FieldNamed(e.key);
        if (!field) {
            error = "\"" + e.key + "\" is no field";
            return false;
        }
        ops::Edit edit;
        edit.field = field;
        if (e.kind == Edit::Kind::Set) {
            // Lets CheckEditValue cut the time off a date, and ApplyEdits leave alone a value that
            // already shows the same.
            edit.fromInput = true;
            if (!field->IsList() && e.list) {
                error = "\"" + e.key + "\" must be text";
                return false;
            }
            if (field->IsList() && !e.list) {
                error = "\"" + e.key + "\" must be a list of text";
                return false;
            }
            edit.action = field->IsList() ? ops::EditAction::SetList : ops::EditAction::SetText;
            edit.value = e.value;
            edit.items = e.items;
        } else {
            // Add, Remove and Clear work on items, so a text field takes none of them.
            if (!field->IsList()) {
                error = "\"" + e.key + "\" is no list";
                return false;
            }
            edit.action = e.kind == Edit::Kind::Add      ? ops::EditAction::Add
                          : e.kind == Edit::Kind::Remove ? ops::EditAction::Remove
                                                         : ops::EditAction::Clear;
            edit.value = e.value;
        }
        // Before the push, since it may rewrite edit.value into its stored form.
        if (!ops::CheckEditValue(edit, "\"" + e.key + "\": ", &error))
            return false;
        out.push_back(std::move(edit));
    }
    return true;
}

} // namespace

// Returns a literal made from the status's name, which the caller must not free, or "" for a
// number that is no status.
const char* StatusName(Status status)
{
    if (status == Status::InvalidEdit)
        return "InvalidEdit";
    const auto core = CoreStatus(status);
    if (!core)
        return "";
    switch (*core) {
#define NORVANE_X(name, message)                                                                             \
    case IptcStatus::name: return #name;
        NORVANE_IPTC_STATUSES(NORVANE_X)
#undef NORVANE_X
    }
    return "";
}

const char* StatusMessage(Status status)
{
    if (status == Status::InvalidEdit)
        return kInvalidEditMessage;
    const auto core = CoreStatus(status);
    // The leading :: picks the core's function of the same name, not this one.
    return core ? ::StatusMessage(*core) : "";
}

// The pointer leads into this photo's fields, so it holds just as long as they are neither changed
// nor destroyed.
const Field* Photo::Find(std::string_view key) const
{
    for (const auto& f : fields)
        if (f.key == key)
            return &f;
    return nullptr;
}

// An unknown key gives the same empty text as an empty field; Find tells the two apart.
std::string Photo::Text(std::string_view key) const
{
    const Field* f = Find(key);
    return f ? f->text : std::string();
}

std::vector<std::string> Photo::Items(std::string_view key) const
{
    const Field* f = Find(key);
    return f ? f->items : std::vector<std::string>();
}

// Gives the key for any name FieldNamed takes, or an empty string when no field has that name.
std::string FieldKey(std::string_view name)
{
    const IptcField* field = FieldNamed(name);
    return field ? field->key : std::string();
}

bool IsReportKey(std::string_view key)
{
    return ops::IsReportKey(key);
}

std::vector<std::pair<std::string, bool>> FieldKeys()
{
    std::vector<std::pair<std::string, bool>> keys;
    for (const IptcField& f : kFields)
        keys.emplace_back(f.key, f.IsList());
    return keys;
}

Result<Photo> Read(const std::string& path)
{
    ops::PhotoRead read;
    ops::ReadPhoto(path, read);
    // The error text decides, not the status: a photo without an IPTC block is a good read with
    // iptc false.
    if (!read.error.empty())
        return ErrorOf(path, read.outcome);
    return PhotoOf(path, read);
}

std::vector<Result<Photo>> ReadMany(const std::vector<std::string>& paths)
{
    return ReadMany(paths, StopToken());
}

std::vector<Result<Photo>> ReadMany(const std::vector<std::string>& paths, const StopToken& stop)
{
    std::vector<Result<Photo>> results;
    results.reserve(paths.size());
    // One object serves every path, because ReadPhoto resets all of its members first.
    ops::PhotoRead read;
    for (const auto& path : paths) {
        // After a stop the loop still runs on, so that every path has its result at its own index.
        if (stop.StopRequested()) {
            results.emplace_back(NotReached(path));
            continue;
        }
        ops::ReadPhoto(path, read);
        if (!read.error.empty())
            results.emplace_back(ErrorOf(path, read.outcome));
        else
            results.emplace_back(PhotoOf(path, read));
    }
    return results;
}

Rows ReadRows(const std::vector<std::string>& paths, const std::vector<std::string>& names, RowForm form,
              unsigned threads, const StopToken& stop)
{
    // Sized before the threads start, so each thread writes just the slots of the indexes it
    // claimed and needs no lock.
    std::vector<std::string> rows(paths.size());
    std::vector<std::optional<Error>> failed(paths.size());
    // Of char and not bool: vector<bool> packs its elements into shared bytes, and threads setting
    // neighbours would race.
    std::vector<char> reached(paths.size(), 0);
    std::atomic<std::size_t> next{0};
    // The stop is asked on the calling thread alone (its poll may need to
    // be there: Python's signal handlers run on the main thread), and the
    // others see its answer.
    std::atomic<bool> halt{false};
    const auto work = [&](bool asks) {
        ops::PhotoRead read;
        // The halt is tested before an index is claimed, and a claimed photo is finished. Indexes
        // are handed out without gaps, so what a stop leaves is the first rows in path order: with
        // three claimed out of five, rows 0, 1 and 2.
        for (std::size_t i; !(asks && stop.StopRequested() && (halt = true)) && !halt &&
                            (i = next.fetch_add(1)) < paths.size();) {
            ops::ReadPhoto(paths[i], read);
            // When names is not empty it must hold an entry for every path.
            const std::string& name = names.empty() ? paths[i] : names[i];
            // Refers to name and read without copying them, so it must be used up before the next
            // ReadPhoto.
            const ops::ShownFile shown{name, read.error, read.iptc, &read.record,
                                       read.error.empty() ? &read.sources : nullptr};
            rows[i] =
                form == RowForm::Csv ? ops::CsvRow(shown) + "\r\n" : ops::FileToJson(shown).dump() + "\n";
            // A failed photo still has its row; the failure is recorded beside it.
            if (!read.error.empty())
                failed[i] = ErrorOf(name, read.outcome);
            reached[i] = 1;
        }
    };
    // hardware_concurrency may return 0 when the count is unknown.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // No more threads than paths: 0 asked for, 8 cores and 3 paths give 3. With no paths it is 1,
    // the calling thread.
    const std::size_t n =
        std::min<std::size_t>(threads ? threads : cores, std::max<std::size_t>(paths.size(), 1));
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < n; ++t)
        pool.emplace_back(work, false);
    work(true); // this thread is one of them
    // The slots may be read only after every thread has ended.
    for (auto& t : pool)
        t.join();
    Rows out;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!reached[i])
            continue;
        out.rows.push_back(std::move(rows[i]));
        if (failed[i])
            out.failures.push_back(std::move(*failed[i]));
    }
    return out;
}

std::string CsvHeaderRow()
{
    return ops::CsvHeader() + "\r\n";
}

Result<Written> Write(const std::string& path, const std::vector<Edit>& edits, const WriteOptions& options)
{
    // One job gives exactly one result, so front() is there to move from.
    return std::move(WriteMany({{path, edits}}, options).front());
}

std::vector<Result<Written>> WriteMany(const std::vector<WriteJob>& jobs, const WriteOptions& options)
{
    return WriteMany(jobs, options, StopToken());
}

std::vector<Result<Written>> WriteMany(const std::vector<WriteJob>& jobs, const WriteOptions& options,
                                       const StopToken& stop)
{
    // Optional, because the slots fill out of order: at once for a stop or an invalid edit,
    // otherwise when the photo's report arrives.
    std::vector<std::optional<Result<Written>>> results(jobs.size());
    std::vector<Written> written(jobs.size());
    std::vector<std::size_t> delivered; // the job of each report, in the batch's order
    // Position in delivered of the next report. With job 1 of 0, 1 and 2 invalid, delivered is {0,
    // 2}, and the second report belongs to job 2. This needs one report for each photo, in the
    // order they were handed over.
    std::size_t next = 0;
    std::vector<int> loadErrors(jobs.size()); // the system's error where a photo's load failed
    auto finish = [&](std::size_t i, const ops::FileReport& r) {
        if (!r.errors.empty()) {
            // loadErrors holds 0 unless the load failed, so a failure while saving carries no
            // system error number.
            results[i] = Error{PublicStatus(r.failure), jobs[i].path, r.errors.front(), loadErrors[i], {}};
            return;
        }
        Written& w = written[i];
        w.warnings.insert(w.warnings.end(), r.warnings.begin(), r.warnings.end());
        w.warnings.insert(w.warnings.end(), r.notices.begin(), r.notices.end());
        results[i] = w;
    };
    ops::BatchSave batch(options.dryRun, [&](const ops::FileReport& r) {
        // Such a report is an extra one for a photo already settled, so next does not move. Its
        // errors become warnings, as the result is already a success.
        if (r.afterward) {
            // The sync of a directory after its renames: the latest such photo.
            for (std::size_t k = next; k-- > 0;)
                if (jobs[delivered[k]].path == r.path && results[delivered[k]]->ok()) {
                    auto& w = results[delivered[k]]->value();
                    w.warnings.insert(w.warnings.end(), r.notices.begin(), r.notices.end());
                    w.warnings.insert(w.warnings.end(), r.errors.begin(), r.errors.end()); // saved, and more
                    break;
                }
            return;
        }
        finish(delivered[next++], r);
    });

    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const WriteJob& job = jobs[i];
        if (stop.StopRequested()) {
            results[i] = NotReached(job.path);
            continue;
        }
        written[i].path = job.path;
        ops::FileReport report;
        report.path = job.path;
        std::vector<ops::Edit> edits;
        std::string invalid;
        // Checked before the photo is loaded, so an invalid edit touches no file and never enters
        // the batch.
        if (!ToOpsEdits(job.edits, edits, invalid)) {
            results[i] = InvalidEdit(job.path, invalid);
            continue;
        }
        // From here on the job must lead to exactly one Report or Save, or the later reports would
        // land on the wrong jobs.
        delivered.push_back(i);
        ops::SaveRequest request;
        request.path = job.path;
        request.create = options.create;
        IptcOutcome why;
        if (!ops::LoadForSave(batch, request, options.keepTimes, why)) {
            loadErrors[i] = why.osError;
            report.Fail(why);
            batch.Report(std::move(report));
            continue;
        }
        if (const std::string found = PutBackMessage(why); !found.empty())
            written[i].warnings.push_back(found);
        const CIptcData before = request.record;
        written[i].changed = ops::ApplyEdits(edits, request.record);
        if (!written[i].changed) { // what the photo holds already is not written again
            batch.Report(std::move(report));
            continue;
        }
        report.warnings = ops::LengthWarnings(before, request.record);
        // Set before the hand-over, because finish copies written[i] when the report comes. If the
        // save fails, an Error takes its place.
        written[i].saved = !options.dryRun;
        batch.Save(std::move(request), std::move(report));
    }
    // Must run before the results are gathered: a job in the batch has no result until its report,
    // and the loop below dereferences every slot.
    batch.Finish();

    std::vector<Result<Written>> out;
    out.reserve(jobs.size());
    for (auto& r : results)
        out.push_back(std::move(*r));
    return out;
}

const char* Version()
{
    return NORVANE_VERSION;
}

} // namespace norvane
