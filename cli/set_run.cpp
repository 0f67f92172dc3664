// SPDX-License-Identifier: MIT
#include "set_run.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "batch_save.h"
#include "checked_output.h"
#include "commands.h"
#include "photo_read.h"
#include "show_output.h"
#include "text_codec.h"

namespace norvane::cli {

using ops::BatchSave;
using ops::FileReport;
using ops::SaveRequest;

namespace {

int Usage(const std::string& message)
{
    ReportUsage("set: " + message);
    return kExitUsage;
}

// The input file's objects: --json, --csv, or --copy-from's photo as one
// object without a file.
bool ReadInput(const SetRun& run, std::vector<EditObject>& objects, std::string& inputName,
               std::string& error)
{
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
        for (const auto& f : AllFields()) {
            FieldEdit e{f, {}, {}};
            if (f.text) {
                e.text = BytesToText((source.*f.text->member).View());
            } else {
                for (const auto& item : source.*f.list->member)
                    e.items.push_back(BytesToText(item.View()));
            }
            object.edits.push_back(std::move(e));
        }
        objects.push_back(std::move(object));
        return true;
    }
    const bool json = !run.jsonFile.empty();
    const std::string& name = json ? run.jsonFile : run.csvFile;
    inputName = json ? "--json" : "--csv";
    std::ifstream file;
    if (name != "-") {
        file.open(name, std::ios::binary);
        if (!file) {
            error = inputName + ": cannot open " + name + ": " + std::strerror(errno);
            return false;
        }
    }
    std::istream& in = name == "-" ? std::cin : file;
    std::string reason;
    if (!(json ? ReadJsonEdits(in, objects, &reason) : ReadCsvEdits(in, objects, &reason))) {
        error = inputName + ": " + reason;
        return false;
    }
    return true;
}

} // namespace

int RunSetCommand(SetRun run)
{
    const int inputs = int{!run.jsonFile.empty()} + int{!run.csvFile.empty()} + int{!run.copyFrom.empty()};
    if (inputs > 1)
        return Usage("--json, --csv and --copy-from exclude each other");
    const bool stdinArgs = std::find(run.sources.argFiles.begin(), run.sources.argFiles.end(), "-") !=
                           run.sources.argFiles.end();
    if (stdinArgs && (run.jsonFile == "-" || run.csvFile == "-"))
        return Usage(std::string(run.jsonFile == "-" ? "--json" : "--csv") +
                     " and -@ cannot both read standard input");
    if (run.optionEdits.empty() && inputs == 0)
        return Usage("nothing to set: give a field option, --json, --csv or --copy-from");
    if (!CheckFileSources(run.sources))
        return kExitUsage;

    std::string usage;
    for (auto& edit : run.optionEdits)
        if (!CheckEditValue(edit, "--date-created: ", &usage))
            return Usage(usage);

    // Every file first: an input's object for a file not among them is a
    // usage error before anything is written.
    FileLister lister;
    std::string error;
    if (!lister.Open(run.sources, &error)) {
        ReportUsage(error);
        return kExitUsage;
    }
    std::vector<ListedFile> listed;
    lister.ForEach([&](const ListedFile& f) { listed.push_back(f); });

    std::vector<std::vector<Edit>> perFile(listed.size());
    if (inputs > 0) {
        std::vector<EditObject> objects;
        std::string inputName;
        if (!ReadInput(run, objects, inputName, error))
            return Usage(error);
        std::vector<std::string> paths;
        for (const auto& f : listed)
            paths.push_back(f.path);
        if (!AssignInputEdits(objects, inputName, paths, perFile, &usage))
            return Usage(usage);
    }

    int status = kExitOk;
    CheckedOutput& out = Out();
    BatchSave batch(run.dryRun, [&](const FileReport& r) {
        const std::string name = BytesToText(r.path);
        // A warning about a value is moot when the file was not saved.
        if (!run.quiet && r.errors.empty()) {
            for (const auto& w : r.warnings)
                std::cerr << "norvane-iptc: " << name << ": warning: " << w << '\n';
            for (const auto& n : r.notices)
                ReportFailure(r.path, n);
        }
        for (const auto& e : r.errors)
            ReportFailure(r.path, e);
        for (const auto& n : r.notes)
            out.Write(name + ": " + n + "\n");
        if (!r.errors.empty())
            status = kExitFailed;
    });

    for (std::size_t i = 0; i < listed.size(); ++i) {
        FileReport report;
        report.path = listed[i].path;
        if (!listed[i].error.empty()) {
            report.errors.push_back(listed[i].error);
            batch.Report(std::move(report));
            continue;
        }
        SaveRequest request;
        request.path = listed[i].path;
        request.create = run.create;
        IptcOutcome why;
        if (!ops::LoadForSave(batch, request, run.preserveTime, why)) {
            report.errors.push_back(why.Message());
            batch.Report(std::move(report));
            continue;
        }
        const CIptcData before = request.record;
        std::vector<Edit>& edits = perFile[i];
        edits.insert(edits.end(), run.optionEdits.begin(), run.optionEdits.end());
        // Only edits from an input can leave a record as it was; a file the
        // options name is saved as it always was, even unchanged.
        if (!ApplyEdits(edits, request.record) && !ops::SavesUnchanged(edits)) {
            if (run.dryRun)
                report.notes.push_back("unchanged");
            batch.Report(std::move(report));
            continue;
        }
        report.warnings = LengthWarnings(before, request.record);
        batch.Save(std::move(request), std::move(report));
    }
    batch.Finish();
    if (!out.Finish())
        return kExitFailed;
    return status;
}

} // namespace norvane::cli
