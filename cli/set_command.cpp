// norvane-iptc set: load each FILE into a fresh record, apply the options in
// the order given, save.
#include <CLI/CLI.hpp>
#include <algorithm>

#include "arguments.h"
#include "commands.h"
#include "field_names.h"
#include "file.h"
#include "iptc_data.h"
#include "set_run.h"

namespace norvane::cli {

struct TextOption {
    const char* name;
    CString CIptcData::*member;
    const char* help;
};

enum class ListAction { Replace, Add, Remove, Clear };

struct ListOption {
    const char* name;
    CStringArray CIptcData::*member;
    ListAction action;
    const char* help;
};

namespace {

const TextOption kTextOptions[] = {
    {"--byline", &CIptcData::m_strByline, "By-line (2:80): who made the picture."},
    {"--byline-title", &CIptcData::m_strBylineTitle, "By-line title (2:85)."},
    {"--credits", &CIptcData::m_strCredits, "Credit (2:110)."},
    {"--source", &CIptcData::m_strSource, "Source (2:115)."},
    {"--caption", &CIptcData::m_strCaption, "Caption/abstract (2:120)."},
    {"--caption-writer", &CIptcData::m_strCaptionWriter, "Caption writer (2:122)."},
    {"--headline", &CIptcData::m_strHeadline, "Headline (2:105)."},
    {"--special-instructions", &CIptcData::m_strSpecialInstructions, "Special instructions (2:40)."},
    {"--object-name", &CIptcData::m_strObjectName, "Object name (2:05)."},
    {"--date-created", &CIptcData::m_strDateCreated, "Date created (2:55), as written."},
    {"--city", &CIptcData::m_strCity, "City (2:90)."},
    {"--state", &CIptcData::m_strState, "Province/state (2:95)."},
    {"--country", &CIptcData::m_strCountry, "Country (2:101)."},
    {"--orig-tr", &CIptcData::m_strOrigTR, "Original transmission reference (2:103)."},
    {"--category", &CIptcData::m_strCategory, "Category (2:15)."},
    {"--copyright", &CIptcData::m_strCopyright, "Copyright notice (2:116)."},
};

const ListOption kListOptions[] = {
    {"--keyword", &CIptcData::m_saKeywords, ListAction::Replace,
     "A keyword (2:25); the first --keyword empties the list, each appends."},
    {"--add-keyword", &CIptcData::m_saKeywords, ListAction::Add, "Append a keyword."},
    {"--remove-keyword", &CIptcData::m_saKeywords, ListAction::Remove, "Remove every keyword equal to this."},
    {"--clear-keywords", &CIptcData::m_saKeywords, ListAction::Clear, "Empty the keyword list."},
    {"--supplemental-category", &CIptcData::m_saSupplementalCategories, ListAction::Replace,
     "A supplemental category (2:20); the first empties the list, each appends."},
    {"--add-supplemental-category", &CIptcData::m_saSupplementalCategories, ListAction::Add,
     "Append a supplemental category."},
    {"--remove-supplemental-category", &CIptcData::m_saSupplementalCategories, ListAction::Remove,
     "Remove every supplemental category equal to this."},
    {"--clear-supplemental-categories", &CIptcData::m_saSupplementalCategories, ListAction::Clear,
     "Empty the supplemental category list."},
};

} // namespace

void AddSetCommand(CLI::App& app, SetOptions& options)
{
    auto* set = app.add_subcommand("set", "Change the IPTC caption fields of each FILE, in place.");
    options.command = set;
    for (const auto& t : kTextOptions)
        options.options.push_back({set->add_option(t.name, t.help)
                                       ->type_name("TEXT")
                                       ->expected(1)
                                       ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll),
                                   &t, nullptr});
    for (const auto& l : kListOptions) {
        CLI::Option* o =
            l.action == ListAction::Clear
                ? set->add_flag(l.name, l.help)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                : set->add_option(l.name, l.help)
                      ->type_name("TEXT")
                      ->expected(1)
                      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        options.options.push_back({o, nullptr, &l});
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

std::vector<OptionAlias> SetAliases()
{
    std::vector<OptionAlias> aliases;
    for (const auto& t : kTextOptions)
        for (const auto& f : AllFields())
            if (f.text && f.text->member == t.member)
                aliases.push_back({"set", std::string("--") + IimName(f), t.name});
    for (const auto& l : kListOptions)
        for (const auto& f : AllFields())
            if (f.list && f.list->member == l.member && l.action == ListAction::Replace)
                aliases.push_back({"set", std::string("--") + IimName(f), l.name});
    return aliases;
}

std::vector<std::string> SplitEmptyValues(std::vector<std::string> args)
{
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--")
            break;
        const std::string& a = args[i];
        if (a.size() < 4 || a.compare(0, 2, "--") != 0 || a.back() != '=')
            continue;
        const std::string name = a.substr(0, a.size() - 1);
        const bool takesValue = std::any_of(std::begin(kTextOptions), std::end(kTextOptions),
                                            [&](auto& t) { return name == t.name; }) ||
                                std::any_of(std::begin(kListOptions), std::end(kListOptions), [&](auto& l) {
                                    return name == l.name && l.action != ListAction::Clear;
                                });
        if (takesValue) {
            // "--caption=" is an empty value; the parser would take the next
            // argument for it instead.
            args[i] = name;
            args.insert(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::string());
            ++i;
        }
    }
    return args;
}

int RunSet(const SetOptions& options)
{
    SetRun run;
    // The edits in command-line order, each with its own value.
    std::vector<std::size_t> taken(options.options.size(), 0);
    for (const CLI::Option* o : options.command->parse_order()) {
        for (std::size_t i = 0; i < options.options.size(); ++i) {
            const auto& bound = options.options[i];
            if (bound.option != o)
                continue;
            const auto& results = o->results();
            Edit edit;
            edit.value = taken[i] < results.size() ? results[taken[i]] : std::string();
            ++taken[i];
            if (bound.text) {
                for (const auto& f : AllFields())
                    if (f.text && f.text->member == bound.text->member)
                        edit.field = f;
                edit.action = EditAction::SetText;
            } else {
                for (const auto& f : AllFields())
                    if (f.list && f.list->member == bound.list->member)
                        edit.field = f;
                edit.action = bound.list->action == ListAction::Replace  ? EditAction::Replace
                              : bound.list->action == ListAction::Add    ? EditAction::Add
                              : bound.list->action == ListAction::Remove ? EditAction::Remove
                                                                         : EditAction::Clear;
            }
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
