// SPDX-License-Identifier: MIT
#include "set_run.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>

#include "batch_save.h"
#include "checked_output.h"
#include "commands.h"
#include "interrupt.h"
#include "photo_read.h"
#include "progress.h"
#include "show_output.h"
#include "text_codec.h"

namespace norvane::cli {

using ops::BatchSave;
using ops::FileReport;
using ops::SaveRequest;

namespace {

// Runs set from its parsed options to its exit status. RunSetCommand first rejects bad option
// combinations and values, lists the files, and has ReadInput and AssignInputEdits settle the
// input's edits, all before a photo is loaded for saving. Then each file is loaded, edited and
// handed to a BatchSave, whose callback prints a listed photo's messages and counts it. The
// counters, the status and the progress line are shared with that callback, so the summary is
// built only after batch.Finish().
int Usage(const std::string& message)
{
    ReportUsage("set: " + message);
    return kExitUsage;
}

// The input file's objects: --json, --csv, or --copy-from's photo as one
// object without a file.
bool ReadInput(const SetRun& run, EditInput& input, std::string& inputName, std::string& error)
{
    std::vector<EditObject>& objects = input.objects;
    if (!run.copyFrom.empty()) {
        inputName = "--copy-from";
        CIptcData source;
        IptcOutcome why;
        if (!ops::LoadForEdit(run.copyFrom, source, why)) {
            error = "--copy-from: " + BytesToText(run.copyFrom) + ": " + why.Message();
            return false;
        }
        EditObject object;
        object.where = "the photo";
        // Every field a save writes.
        for (const IptcField& f : kFields) {
            // Fields the source leaves empty are put in too, so the object holds an edit for every
            // row of kFields.
            FieldEdit e{&f, {}, {}};
            if (f.IsList())
                e.items = ops::ItemsOf(source, f);
            else
                e.text = ops::TextOf(source, f);
            object.edits.push_back(std::move(e));
        }
        objects.push_back(std::move(object));
        return true;
    }
    // RunSetCommand lets at most one of the three inputs through and calls this only when there is
    // one, so without a photo or a JSON name it is the CSV.
    const bool json = !run.jsonFile.empty();
    const std::string& name = json ? run.jsonFile : run.csvFile;
    inputName = json ? "--json" : "--csv";
    std::ifstream file;
    // For "-" the file stays unopened and the reader gets std::cin instead.
    if (name != "-") {
        file.open(name, std::ios::binary);
        if (!file) {
            error = inputName + ": cannot open " + name + ": " + std::strerror(errno);
            return false;
        }
    }
    std::istream& in = name == "-" ? std::cin : file;
    std::string reason;
    if (!(json ? ReadJsonEdits(in, input, &reason) : ReadCsvEdits(in, input, &reason))) {
        error = inputName + ": " + reason;
        return false;
    }
    return true;
}

// The fields only XMP holds that the edit changes, by label ("Alt Text,
// Event"): what a save cannot write where the packet cannot be read.
std::string XmpOnlyChanges(const CIptcData& before, const CIptcData& after)
{
    std::string names;
    // A dataset of 0 marks a field that only XMP holds. Other changed fields are left out, and
    // with no such change the result is empty.
    for (std::size_t row = 0; row < kFieldCount; ++row)
        if (kFields[row].dataset == 0 && !before.SameRow(after, row))
            names += (names.empty() ? "" : ", ") + std::string(kFields[row].label);
    return names;
}

} // namespace

int RunSetCommand(SetRun run)
{
    const int inputs = int{!run.jsonFile.empty()} + int{!run.csvFile.empty()} + int{!run.copyFrom.empty()};
    if (inputs > 1)
        return Usage("--json, --csv and --copy-from exclude each other");
    // Standard input can be read through just once, so it cannot serve both as the list of files
    // and as the source of the fields.
    const bool stdinArgs = std::find(run.sources.argFiles.begin(), run.sources.argFiles.end(), "-") !=
                           run.sources.argFiles.end();
    if (stdinArgs && (run.jsonFile == "-" || run.csvFile == "-"))
        return Usage(std::string(run.jsonFile == "-" ? "--json" : "--csv") +
                     " and -@ cannot both read standard input");
    if (run.optionEdits.empty() && inputs == 0)
        return Usage("nothing to set: give a field option, --json, --csv or --copy-from");
    // CheckFileSources prints its own message, so Usage is not called here.
    if (!CheckFileSources(run.sources))
        return kExitUsage;

    std::string usage;
    // The prefix is the name of the field's first option, also when the edit came from another of
    // its list options. The first value that fails ends the run.
    for (auto& edit : run.optionEdits)
        if (!CheckEditValue(edit, std::string(OptionsOf(*edit.field).options[0].name) + ": ", &usage))
            return Usage(usage);

    // Every file first: an input's object for a file not among them is a
    // usage error before anything is written.
    FileLister lister;
    std::string error;
    if (!lister.Open(run.sources, &error)) {
        ReportUsage(error);
        return kExitUsage;
    }
    // Entries that carry an error are kept as well, to be reported in the save loop. The position
    // in this vector is the file index that ids, byFile and failures share.
    std::vector<ListedFile> listed;
    lister.ForEach([&](const ListedFile& f) { listed.push_back(f); });

    InputEdits fromInput;
    // Without an input AssignInputEdits is not called, yet the save loop reads failures[i] and
    // calls For(i), so both vectors need their full size here.
    fromInput.byFile.resize(listed.size());
    fromInput.failures.resize(listed.size());
    std::vector<UnmatchedObject> unmatched;
    if (inputs == 0 && run.all)
        return Usage("--all goes with --json or --csv");
    if (inputs > 0) {
        EditInput input;
        std::string inputName;
        if (!ReadInput(run, input, inputName, error))
            return Usage(error);
        // all_of is true for an empty list, so an input with no objects ends here too.
        if (std::all_of(input.objects.begin(), input.objects.end(),
                        [](const EditObject& o) { return o.edits.empty(); }))
            return Usage(inputName + ": the input gives no field to set");
        std::vector<FileId> ids;
        for (const auto& f : listed)
            ids.push_back(IdOf(f.path));
        if (!AssignInputEdits(input.objects, inputName, ids, run.all, fromInput, unmatched, &usage))
            return Usage(usage);
        if (!input.ignored.empty() && !run.quiet) {
            std::string names;
            for (const auto& key : input.ignored)
                names += (names.empty() ? "" : ", ") + key;
            std::cerr << "norvane-iptc: set: " << inputName
                      << ": warning: read past, as no IPTC caption field: " << names << '\n';
        }
        for (auto& u : unmatched)
            u.where = inputName + ": " + u.where;
    }

    // Unmatched objects count as failed from the start, as they do not pass through the callback.
    std::size_t updated = 0, unchanged = 0, failed = unmatched.size();
    Progress progress(listed.size(), run.progress);
    std::size_t delivered = 0;
    int status = unmatched.empty() ? kExitOk : kExitFailed;
    for (const auto& u : unmatched)
        ReportFailure(u.file, u.where + " is for this file, which is none of the files given");
    CheckedOutput& out = Out();
    std::map<std::string, std::string> xmpOnly; // by path, for a save that cannot write them
    // The callback takes what it uses by reference; those locals are declared before batch and so
    // outlive it.
    BatchSave batch(run.dryRun, [&](const FileReport& r) {
        const std::string name = BytesToText(r.path);
        // The progress line is cleared only when something goes to standard error: errors are
        // shown even with --quiet, warnings and notices are not.
        const bool quiet = run.quiet || (r.errors.empty() && r.warnings.empty() && r.notices.empty());
        if (!quiet || !r.errors.empty())
            progress.Clear();
        // A warning about a value is moot when the file was not saved.
        if (!run.quiet && r.errors.empty()) {
            for (const auto& w : r.warnings)
                std::cerr << "norvane-iptc: " << name << ": warning: " << w
                          << (w == StatusMessage(IptcStatus::XmpLeftAlone)
                                  ? " (--replace-unreadable-xmp replaces it)"
                                  : "")
                          << '\n';
            // Notices are printed in the same form as errors but leave the status and the counts
            // as they are.
            for (const auto& n : r.notices)
                ReportFailure(r.path, n);
        }
        // Two kinds of failure get a hint at the option that helps. For XmpFieldNotWritten the
        // text is built from the labels stored in xmpOnly before the save, in place of the error's
        // own words.
        for (const auto& e : r.errors)
            ReportFailure(r.path, r.failure == IptcStatus::NoBlockToReplace ? e + " (--create adds one)"
                                  : r.failure == IptcStatus::XmpFieldNotWritten
                                      ? xmpOnly[r.path] +
                                            " cannot be written: the XMP packet cannot be read; "
                                            "--replace-unreadable-xmp replaces it"
                                      : e);
        for (const auto& n : r.notes)
            out.Write(name + ": " + n + "\n");
        // A report marked afterward returns before the counts and the progress step, so its photo
        // is not counted twice; an error in it still makes the run fail.
        if (r.afterward) {
            if (!r.errors.empty()) // the photo was saved, and counted so
                status = kExitFailed;
            return;
        }
        if (!r.errors.empty()) {
            status = kExitFailed;
            ++failed;
        } else if (r.unchanged) {
            ++unchanged;
        } else {
            ++updated;
        }
        progress.Done(++delivered);
    });

    const StopOnInterrupt interrupt;
    std::size_t notReached = 0;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (interrupt.Requested()) { // between photos: what is begun is finished
            // Stopping at i = 4 of 10 files leaves 6 not reached.
            notReached = listed.size() - i;
            break;
        }
        FileReport report;
        report.path = listed[i].path;
        // A file with a listing error or a bad input value is reported without being loaded. Going
        // through batch.Report puts it into the same counts and progress as the saves.
        if (!listed[i].error.empty()) {
            report.errors.push_back(listed[i].error);
            batch.Report(std::move(report));
            continue;
        }
        if (!fromInput.failures[i].empty()) {
            report.errors.push_back(fromInput.failures[i]);
            batch.Report(std::move(report));
            continue;
        }
        SaveRequest request;
        request.path = listed[i].path;
        request.create = run.create;
        request.replaceXmp = run.replaceXmp;
        IptcOutcome why;
        if (!ops::LoadForSave(batch, request, run.preserveTime, why)) {
            report.errors.push_back(why.Message());
            batch.Report(std::move(report));
            continue;
        }
        if (const std::string found = PutBackMessage(why); !found.empty())
            report.warnings.push_back(found);
        // A copy from before the edits, which LengthWarnings and XmpOnlyChanges compare with the
        // edited record.
        const CIptcData before = request.record;
        std::vector<Edit> edits = fromInput.For(i);
        edits.insert(edits.end(), run.optionEdits.begin(), run.optionEdits.end());
        // What the photo holds already is not written again.
        if (!ApplyEdits(edits, request.record)) {
            if (run.dryRun)
                report.notes.push_back("unchanged");
            // No save is asked for, but the report still goes out, so that the photo is counted as
            // unchanged and the progress line moves on.
            report.unchanged = true;
            batch.Report(std::move(report));
            continue;
        }
        for (auto& w : LengthWarnings(before, request.record))
            report.warnings.push_back(std::move(w));
        // This must come before Save: that call moves request away, and the callback looks the
        // labels up by path when the save fails.
        xmpOnly[request.path] = XmpOnlyChanges(before, request.record);
        batch.Save(std::move(request), std::move(report));
    }
    // Reached after an interrupt too, so that the photos already handed over are dealt with before
    // the counters are read.
    batch.Finish();
    progress.Clear();
    // exiftool's summary, for a run over more than one photo; after an
    // interrupt always, with what it did not reach.
    const bool stopped = interrupt.Requested();
    // One file and one unmatched object are enough to bring the summary. With 3 photos saved, 1
    // unchanged and 2 failed it reads "3 image files updated, 1 unchanged, 2 failed"; counts of
    // zero are left out, except for the updated ones.
    if ((!run.quiet && listed.size() + unmatched.size() > 1) || stopped) {
        std::string summary =
            std::to_string(updated) + " image files " + (run.dryRun ? "would be " : "") + "updated";
        if (unchanged)
            summary += ", " + std::to_string(unchanged) + " unchanged";
        if (failed)
            summary += ", " + std::to_string(failed) + " failed";
        if (stopped)
            summary += "; interrupted: " + std::to_string(notReached) + " not reached";
        std::cerr << summary << '\n';
    }
    // Standard output is finished before an interrupt ends the run. If that fails, the result is
    // kExitFailed even when each photo went well.
    const bool written = out.Finish();
    if (stopped)
        StopOnInterrupt::EndByInterrupt();
    return written ? status : kExitFailed;
}

} // namespace norvane::cli
