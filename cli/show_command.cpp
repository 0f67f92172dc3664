// SPDX-License-Identifier: MIT
// norvane-iptc show: load each file and print what it carries, file by
// file as each is done.
#include <iostream>

#include <CLI/CLI.hpp>
#include <algorithm>

#include "checked_output.h"
#include "commands.h"
#include "file_list.h"
#include "photo_read.h"
#include "show_output.h"
#include "suggest.h"
#include "text_codec.h"

namespace norvane::cli {

// Prints the fields of each listed photo in one chosen format, and holds the messages and file
// options that set uses as well. RunShow settles the format and the fields, opens the FileLister,
// then reads one file at a time and hands it to the writer. Results go through the checked output,
// while ReportFailure and ReportUsage write to standard error. A file that fails sets the exit
// status and the run goes on with the next; a usage error stops it before a photo is read.
void ReportFailure(const std::string& file, const std::string& reason)
{
    std::cerr << "norvane-iptc: " << BytesToText(file) << ": " << reason << '\n';
}

// Gives the message and a pointer to the help but no exit code: the caller has to return
// kExitUsage itself.
void ReportUsage(const std::string& message)
{
    std::cerr << "norvane-iptc: " << message << "\nTry 'norvane-iptc --help' for more information.\n";
}

// With withOptions false just the command's name and description are registered, and options stays
// untouched.
void AddShowCommand(CLI::App& app, ShowOptions& options, bool withOptions)
{
    auto* show = app.add_subcommand("show", "Print the IPTC caption fields of each FILE.");
    if (!withOptions)
        return;
    show->add_flag("--json", options.json, "Print one JSON array, one object per FILE.");
    show->add_flag("--jsonl", options.jsonl, "Print one JSON object per line, one line per FILE.");
    show->add_flag(
        "--csv", options.csv,
        "Print CSV (RFC 4180): a header of the JSON keys, one row per FILE, lists joined by \"; \".");
    // expected(1) with allow_extra_args(false) holds each --field to one key, so in "--field KEY
    // a.jpg" the a.jpg stays a FILE. TakeAll gathers the keys of repeated options in the order
    // given.
    show->add_option(
            "--field", options.fields,
            "Print only this field, as FILE<TAB>value<TAB>... (repeatable; list items joined by \", \").")
        ->type_name("KEY")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->allow_extra_args(false);
    AddFileSourceOptions(*show, options.sources);
    show->add_option("FILE", options.sources.files,
                     "Photos to read (JPEG, PNG, WebP; XMP sidecars, .xmp; camera raw files, read through "
                     "their sidecar).")
        ->type_name("");
    // The help takes its keys from kFields, so a field added there shows up here by itself.
    std::string keys;
    for (const IptcField& f : kFields)
        keys += std::string(keys.empty() ? "" : ", ") + f.key;
    show->footer(
        "KEY is one of: " + keys +
        ".\nIt may also be the field's IIM name, in any case (Caption-Abstract), or for a field only XMP "
        "holds its exiftool tag (AltTextAccessibility).");
}

void AddFileSourceOptions(CLI::App& command, FileSources& sources)
{
    command.add_flag("-r,--recursive", sources.recursive,
                     "A FILE that is a directory stands for the photos (JPEG, PNG, WebP; .xmp sidecars; the "
                     "camera raw files "
                     ".cr2, .cr3, .nef, .nrw, .arw, .sr2, .raf, .orf, .rw2, .pef, .srw, .3fr, .iiq, .erf, "
                     ".mrw, .x3f) in it and "
                     "in its subdirectories, hidden ones left out.");
    // Takes one value each time, as --field does, so a path after ARGFILE is still a FILE.
    command
        .add_option("-@,--argfile", sources.argFiles,
                    "Read more FILEs from ARGFILE, one path per line (- for standard input).")
        ->type_name("ARGFILE")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->allow_extra_args(false);
    command
        .add_option("--ext", sources.extensions,
                    "Take only files with this extension (any case; * for any), named ones too; repeatable.")
        ->type_name("EXT")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->allow_extra_args(false);
}

// FILE is not marked as required for the parser, since an ARGFILE can stand in for it. Only the
// presence of a source is checked, not whether it yields files.
bool CheckFileSources(const FileSources& sources)
{
    if (!sources.files.empty() || !sources.argFiles.empty())
        return true;
    ReportUsage("FILE is required");
    return false;
}

namespace {

// Looks each name up as a key, then as an IIM name, then as an XMP-only field, and takes the first
// hit. The result keeps the order given, and a field named twice stays twice. The first unknown
// name ends the search with false and leaves the fields found so far in the vector.
bool ResolveFields(const std::vector<std::string>& keys, std::vector<const IptcField*>& fields)
{
    // The candidates for a suggestion are the keys alone, not the IIM names or XMP tags.
    std::vector<std::string> known;
    for (const IptcField& f : kFields)
        known.push_back(f.key);
    for (const auto& key : keys) {
        auto field = FindFieldByKey(key);
        if (!field)
            field = FindFieldByIimName(key);
        if (!field)
            field = ops::FindXmpOnlyField(key);
        if (!field) {
            ReportUsage("show: --field: no field is called " + key + DidYouMean(key, known));
            return false;
        }
        fields.push_back(field);
    }
    return true;
}

} // namespace

int RunShow(const ShowOptions& options)
{
    ShowWriterOptions writerOptions;
    // However often --field is given it counts as one form: two of them give 1, while --json with
    // --field gives 2 and is refused.
    const int forms =
        int{options.json} + int{options.jsonl} + int{options.csv} + int{!options.fields.empty()};
    if (forms > 1) {
        ReportUsage("show: --json, --jsonl, --csv and --field exclude each other");
        return kExitUsage;
    }
    writerOptions.format = options.json              ? ShowFormat::Json
                           : options.jsonl           ? ShowFormat::JsonLines
                           : options.csv             ? ShowFormat::Csv
                           : !options.fields.empty() ? ShowFormat::Fields
                                                     : ShowFormat::Text;
    // The || stops at the first failure, so one usage message is printed, not two.
    if (!ResolveFields(options.fields, writerOptions.fields) || !CheckFileSources(options.sources))
        return kExitUsage;
    FileLister lister;
    std::string error;
    if (!lister.Open(options.sources, &error)) {
        ReportUsage(error);
        return kExitUsage;
    }
    // This has to be known before the writer is made, ahead of the first file.
    writerOptions.severalFiles = lister.MayHoldSeveral();

    CheckedOutput& out = Out();
    auto writer = MakeShowWriter(writerOptions, out);
    int status = kExitOk;
    ops::PhotoRead read;
    lister.ForEach([&](const ListedFile& listed) {
        // read is shared by all files, so an entry that is not read must reset it; otherwise the
        // writer would get the record of the file before.
        if (listed.error.empty())
            ops::ReadPhoto(listed.path, read);
        else
            read = ops::PhotoRead();
        const std::string& reason = listed.error.empty() ? read.error : listed.error;
        if (!reason.empty()) {
            status = kExitFailed;
            ReportFailure(listed.path, reason);
        }
        // Warnings are printed through ReportFailure but do not change the status.
        if (reason.empty())
            for (const auto& warning : ops::ReadWarnings(read))
                ReportFailure(listed.path, "warning: " + warning);
        // This looks beside the photo even when reading it failed.
        if (listed.error.empty())
            for (const auto& copy : ops::CopiesLeftBeside(listed.path))
                ReportFailure(listed.path, "warning: " + copy +
                                               " beside it is a copy left by a save that was cut short "
                                               "(the next save of the photo removes it)");
        // The writer is called for a failed file as well, with the reason and no sources. The
        // pointers lead into read, which the next file overwrites, so what they show holds only
        // until then.
        writer->File(
            {listed.path, reason, read.iptc, &read.record, reason.empty() ? &read.sources : nullptr});
    });
    writer->End();
    // Output that could not be written makes the run fail, even when each photo was read well.
    if (!out.Finish())
        return kExitFailed;
    return status;
}

} // namespace norvane::cli
