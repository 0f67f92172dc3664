// SPDX-License-Identifier: MIT
// norvane-iptc set: load each FILE into a fresh record, apply the options in
// the order given, save.
#include <CLI/CLI.hpp>

#include "arguments.h"
#include "commands.h"
#include "field_names.h"
#include "iptc_data.h"
#include "set_run.h"

namespace norvane::cli {

namespace {

// Whether the option of this name takes a value: every text and list option
// but a list's clear.
bool IsValueOption(const std::string& name)
{
    for (const auto& f : kTextFields)
        if (name == f.option.name)
            return true;
    // The position in a field's options is the ListEdit value itself, so the table and the enum
    // must keep the same order.
    for (const auto& f : kListFields)
        for (std::size_t e = 0; e < kListEdits; ++e)
            if (name == f.options[e].name)
                return static_cast<ListEdit>(e) != ListEdit::Clear;
    // A name that belongs to no field option, such as "--json", ends up here.
    return false;
}

} // namespace

// Field options are given no variable to write to. Each is recorded in options.options beside its
// table entry and action, and RunSet later reads the values from the option itself. The plain
// flags and file options write straight into `options`, so that object must stay where it is until
// parsing is done.
void AddSetCommand(CLI::App& app, SetOptions& options)
{
    auto* set = app.add_subcommand("set", "Change the IPTC caption fields of each FILE, in place.");
    options.command = set;
    for (std::size_t i : kTextOptionOrder) {
        const IptcTextField& f = kTextFields[i];
        // Each use takes exactly one value, so a FILE after it is not swallowed, and TakeAll keeps
        // the values of repeated uses instead of refusing them. The Replace at the end only fills
        // the slot; RunSet does not look at it for a text field.
        options.options.push_back({set->add_option(f.option.name, f.option.help)
                                       ->type_name("TEXT")
                                       ->expected(1)
                                       ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll),
                                   &f, nullptr, ListEdit::Replace});
    }
    for (std::size_t i : kListOptionOrder) {
        const IptcListField& f = kListFields[i];
        for (std::size_t e = 0; e < kListEdits; ++e) {
            const auto action = static_cast<ListEdit>(e);
            const SetOption& o = f.options[e];
            // Clear is a flag because it has no value to take; the other actions each need one.
            CLI::Option* option =
                action == ListEdit::Clear
                    ? set->add_flag(o.name, o.help)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                    : set->add_option(o.name, o.help)
                          ->type_name("TEXT")
                          ->expected(1)
                          ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
            options.options.push_back({option, nullptr, &f, action});
        }
    }
    set->add_flag("--create", options.create,
                  "Give a FILE without an IPTC block a new one (JFIF, Exif and other layouts).");
    set->add_option("--json", options.jsonFile,
                    "Apply the fields of the JSON that show --json or --jsonl prints (- for standard input).")
        ->type_name("FILE");
    set->add_option("--csv", options.csvFile, "Apply the fields of the CSV that show --csv prints.")
        ->type_name("FILE");
    set->add_option("--copy-from", options.copyFrom, "Copy every field of the photo SRC.")->type_name("SRC");
    set->add_flag("-P,--preserve-time", options.preserveTime,
                  "Keep each FILE's modification and access time.");
    set->add_flag("-n,--dry-run", options.dryRun,
                  "Load, apply and plan each save, report it, and write nothing.");
    set->add_flag("-q,--quiet", options.quiet, "Say no warnings.");
    AddFileSourceOptions(*set, options.sources);
    set->add_option("FILE", options.sources.files, "JPEG files to change.")->type_name("");
    std::string names;
    for (const auto& alias : SetAliases())
        names += (names.empty() ? "" : ", ") + alias.name;
    set->footer("Options act in the order given; TEXT is written as the bytes given.\n"
                "A FILE without an IPTC block is left alone unless --create is given.\n"
                "--date-created takes CCYYMMDD, CCYY-MM-DD or CCYY:MM:DD and writes CCYYMMDD.\n"
                "--json and --csv give each object its \"file\", or every FILE when it names none;\n"
                "a field that is null or missing is left alone, and a value shown as it is stays as it is.\n"
                "Each field option also answers to its IIM name, in any case (" +
                names + ").");
}

// Only a list's Replace option gets the IIM name; its other actions are reached by their own names
// alone. AddSetCommand also builds the help footer from this list, so the help follows the tables.
std::vector<OptionAlias> SetAliases()
{
    std::vector<OptionAlias> aliases;
    for (std::size_t i : kTextOptionOrder)
        aliases.push_back({"set", std::string("--") + kTextFields[i].exiftool, kTextFields[i].option.name});
    for (std::size_t i : kListOptionOrder)
        aliases.push_back({"set", std::string("--") + kListFields[i].exiftool,
                           kListFields[i].options[static_cast<std::size_t>(ListEdit::Replace)].name});
    return aliases;
}

// Turns "--caption=" into "--caption" and an empty argument, and leaves the rest as it is. It must
// run before the parser sees the arguments.
std::vector<std::string> SplitEmptyValues(std::vector<std::string> args)
{
    // Starts at 1 to pass over the program name.
    for (std::size_t i = 1; i < args.size(); ++i) {
        // What follows "--" is file names, even when it looks like an option.
        if (args[i] == "--")
            break;
        const std::string& a = args[i];
        // The shortest form is "--x=", four characters. An argument such as "--x=a=" gets past
        // this test, but its name "--x=a" is no option, so it stays whole.
        if (a.size() < 4 || a.compare(0, 2, "--") != 0 || a.back() != '=')
            continue;
        // A copy, not a view: the assignment below overwrites the string it was taken from, and
        // the insert may move the whole vector.
        const std::string name = a.substr(0, a.size() - 1);
        if (IsValueOption(name)) {
            // "--caption=" is an empty value; the parser would take the next
            // argument for it instead.
            args[i] = name;
            args.insert(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::string());
            // Steps over the empty value just inserted.
            ++i;
        }
    }
    return args;
}

// Rebuilds the order of the command line, which the options' separate value lists do not show,
// then hands everything to RunSetCommand, whose result is the exit status.
int RunSet(const SetOptions& options)
{
    SetRun run;
    // The edits in command-line order, each with its own value.
    std::vector<std::size_t> taken(options.options.size(), 0);
    // An option is listed here once for each use, while results() holds the values of all its
    // uses. For "--a x --b y --a z" the order is a, b, a and a's results are x, z; taken[a] is 0
    // at the first visit and 1 at the second, so the edits become x, y, z.
    for (const CLI::Option* o : options.command->parse_order()) {
        for (std::size_t i = 0; i < options.options.size(); ++i) {
            const auto& bound = options.options[i];
            // Options that are not bound to a field, such as --create or FILE, match nothing and
            // make no edit.
            if (bound.option != o)
                continue;
            const auto& results = o->results();
            Edit edit;
            edit.field = {bound.text, bound.list};
            edit.value = taken[i] < results.size() ? results[taken[i]] : std::string();
            ++taken[i];
            // The text test must come first, since text options carry Replace as a filler action.
            edit.action = bound.text                          ? EditAction::SetText
                          : bound.action == ListEdit::Replace ? EditAction::Replace
                          : bound.action == ListEdit::Add     ? EditAction::Add
                          : bound.action == ListEdit::Remove  ? EditAction::Remove
                                                              : EditAction::Clear;
            run.optionEdits.push_back(std::move(edit));
        }
    }
    run.sources = options.sources;
    run.jsonFile = options.jsonFile;
    run.csvFile = options.csvFile;
    run.copyFrom = options.copyFrom;
    run.create = options.create;
    run.preserveTime = options.preserveTime;
    run.dryRun = options.dryRun;
    run.quiet = options.quiet;
    return RunSetCommand(std::move(run));
}

} // namespace norvane::cli
