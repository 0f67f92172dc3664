// SPDX-License-Identifier: MIT
// norvane-iptc set: load each FILE into a fresh record, apply the options in
// the order given, save.
#include <CLI/CLI.hpp>

#include "commands.h"
#include "field_options.h"

namespace norvane::cli {

// Declares the set command line and turns what was parsed into a run. AddSetCommand ties each
// field option to its field and edit in options.options, and lets the parser write the other
// settings straight into options.run. RunSet then walks the parsed options, looks each one up in
// that table, and hands the ordered edits with a copy of the run to RunSetCommand. The SetOptions
// object must outlive the parse, since the parser holds references into it, and RunSet needs
// options.command, set here, to ask for the parse order.
void AddSetCommand(CLI::App& app, SetOptions& options, bool withOptions)
{
    auto* set = app.add_subcommand("set", "Change the IPTC caption fields of each FILE, in place.");
    options.command = set;
    if (!withOptions)
        return;
    // Each field's first option also answers to its tag as exiftool names
    // it: the IIM name ("--byline,--By-line"), for a field only XMP holds
    // its XMP tag ("--alt-text,--AltTextAccessibility").
    for (const FieldOptions& row : kFieldOptions) {
        const IptcField& f = row.Field();
        // A list field gets one option for each ListEdit, any other field just its first option,
        // whose edit is SetText.
        for (std::size_t e = 0; e < (f.IsList() ? kListEdits : 1); ++e) {
            const SetOption& o = row.options[e];
            const std::string names =
                e == 0 ? std::string(o.name) + ",--" + std::string(f.ExifToolTag()) : std::string(o.name);
            // Clear takes no value, so it is a flag; the others take one TEXT each time they are
            // given. TakeAll keeps every occurrence, where the library's default for a
            // single-value option is to refuse a repeat, and RunSet needs them all to pair each
            // value with its place in the order.
            CLI::Option* option =
                e == static_cast<std::size_t>(ListEdit::Clear)
                    ? set->add_flag(names, o.help)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                    : set->add_option(names, o.help)
                          ->type_name("TEXT")
                          ->expected(1)
                          ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
            // e indexes both the row's options and kListOptionActions, so the two must keep the
            // order of ListEdit.
            options.options.push_back({option, &f, f.IsList() ? kListOptionActions[e] : EditAction::SetText});
        }
    }
    set->add_flag("--create", options.run.create,
                  "Give a FILE without an IPTC block a new one (JFIF, Exif and other layouts).");
    set->add_flag("--replace-unreadable-xmp", options.run.replaceXmp,
                  "Replace an XMP packet that cannot be read with one that holds the fields.");
    set->add_option("--json", options.run.jsonFile,
                    "Apply the fields of the JSON that show --json or --jsonl prints (- for standard input).")
        ->type_name("FILE");
    set->add_option("--csv", options.run.csvFile, "Apply the fields of the CSV that show --csv prints.")
        ->type_name("FILE");
    set->add_option("--copy-from", options.run.copyFrom, "Copy every field of the photo SRC.")
        ->type_name("SRC");
    set->add_flag("--all", options.run.all,
                  "Give the fields of the input's one object to every FILE, whatever file it names.");
    set->add_flag(
        "--progress", options.run.progress,
        "Show how far the run is on standard error (on a terminal it shows by itself after a few seconds).");
    set->add_flag("-P,--preserve-time", options.run.preserveTime,
                  "Keep each FILE's modification and access time.");
    set->add_flag("-n,--dry-run", options.run.dryRun,
                  "Load, apply and plan each save, report it, and write nothing.");
    set->add_flag("-q,--quiet", options.run.quiet, "Say no warnings.");
    AddFileSourceOptions(*set, options.run.sources);
    set->add_option("FILE", options.run.sources.files,
                    "Photos to change (JPEG, PNG, WebP; XMP sidecars, .xmp; camera raw files, whose sidecar "
                    "NAME.xmp is written).")
        ->type_name("");
    set->footer(
        "Options act in the order given; TEXT is written as the bytes given.\n"
        "A FILE without an IPTC block is left alone unless --create is given.\n"
        "PNG and WebP keep no IPTC block: every field changed goes into their XMP chunk (made when\n"
        "missing, before a PNG's image data, at a WebP's end with its VP8X header), and the caption,\n"
        "by-line and copyright into Exif's where they have Exif; every other chunk stays byte for byte.\n"
        "--date-created takes CCYYMMDD, CCYY-MM-DD or CCYY:MM:DD and writes CCYYMMDD.\n"
        "--json and --csv give each object its \"file\" (or exiftool's \"SourceFile\"), found by the file\n"
        "itself, or every FILE when it names none; a field that is null or missing is left alone,\n"
        "and a value shown as it is stays as it is. A photo that would not change is not written.\n"
        "Each field option also answers to its IIM name (the second name above), in any case.");
}

int RunSet(const SetOptions& options)
{
    SetRun run = options.run;
    // The edits in command-line order, each with its own value.
    std::vector<std::size_t> taken(options.options.size(), 0);
    // parse_order names an option once for each time it was given. Options with no entry in the
    // table, such as --create or FILE, match nothing and are passed over.
    for (const CLI::Option* o : options.command->parse_order()) {
        for (std::size_t i = 0; i < options.options.size(); ++i) {
            const auto& bound = options.options[i];
            if (bound.option != o)
                continue;
            const auto& results = o->results();
            Edit edit;
            edit.field = bound.field;
            edit.action = bound.action;
            // results() holds all values of one option together, so taken[i] counts how many are
            // used up. With option X given as a, then another option, then X as b, the first X
            // takes results[0], a, and the second results[1], b, with the other option's edit
            // between them. An occurrence without a value gets an empty string.
            edit.value = taken[i] < results.size() ? results[taken[i]] : std::string();
            ++taken[i];
            run.optionEdits.push_back(std::move(edit));
        }
    }
    return RunSetCommand(std::move(run));
}

} // namespace norvane::cli
