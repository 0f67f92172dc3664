// norvane-iptc set: load each FILE into a fresh record, apply the options in
// the order given, save.
#include <CLI/CLI.hpp>
#include <algorithm>

#include "commands.h"
#include "file_lock.h"
#include "iptc_data.h"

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

void Apply(const SetEdit& edit, CIptcData& record, bool& keywordsReplaced, bool& categoriesReplaced)
{
    if (edit.text) {
        record.*(edit.text->member) = CString(edit.value);
        return;
    }
    CStringArray& list = record.*(edit.list->member);
    const bool isKeywords = edit.list->member == &CIptcData::m_saKeywords;
    bool& replaced = isKeywords ? keywordsReplaced : categoriesReplaced;
    const CString value(edit.value);
    switch (edit.list->action) {
    case ListAction::Replace:
        if (!replaced)
            list.RemoveAll();
        replaced = true;
        list.Add(value);
        break;
    case ListAction::Add: list.Add(value); break;
    case ListAction::Remove:
        for (int i = list.GetSize() - 1; i >= 0; --i)
            if (list[i] == value)
                list.RemoveAt(i);
        break;
    case ListAction::Clear: list.RemoveAll(); break;
    }
}

// A save writes each list from its last item to its first. Handing it the
// lists reversed keeps the order in the file: the order given on the command
// line, and the file's own order for a list no option touched.
void ReverseLists(CIptcData& record)
{
    for (CStringArray* list : {&record.m_saKeywords, &record.m_saSupplementalCategories}) {
        CStringArray reversed;
        for (int i = list->GetSize() - 1; i >= 0; --i)
            reversed.Add((*list)[i]);
        *list = reversed;
    }
}

} // namespace

void AddSetCommand(CLI::App& app, SetOptions& options)
{
    auto* set = app.add_subcommand("set", "Change the IPTC caption fields of each FILE, in place.");
    options.command = set;
    set->footer("Options act in the order given; TEXT is written as the bytes given.\n"
                "A FILE without an IPTC block is left alone unless --create is given.");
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
    set->add_option("FILE", options.files, "JPEG files to change.")->type_name("")->required();
}

std::vector<std::string> SplitEmptyValues(int argc, char** argv)
{
    std::vector<std::string> args(argv, argv + argc);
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
    // The edits in command-line order, each with its own value.
    std::vector<SetEdit> edits;
    std::vector<std::size_t> taken(options.options.size(), 0);
    for (const CLI::Option* o : options.command->parse_order()) {
        for (std::size_t i = 0; i < options.options.size(); ++i) {
            const auto& bound = options.options[i];
            if (bound.option != o)
                continue;
            const auto& results = o->results();
            const std::string value = taken[i] < results.size() ? results[taken[i]] : std::string();
            ++taken[i];
            edits.push_back({bound.text, bound.list, value});
        }
    }

    int status = kExitOk;
    for (const auto& file : options.files) {
        // Held from the load to the save, so that another `set` on the same
        // photo starts from what this one wrote; the save takes it too, and
        // says so when another holds it.
        CFileLock lock;
        if (lock.Lock(CString(file), CFileLock::kDefaultWaitMs) == CFileLock::Result::Busy) {
            IptcOutcome busy;
            busy.status = IptcStatus::FileBusy;
            ReportFailure(file, busy.Message());
            status = kExitFailed;
            continue;
        }
        CIptcData record;
        IptcOutcome outcome;
        CFileStamp loaded;
        if (!record.LoadFromFile(CString(file), &outcome, &loaded) &&
            !(options.create && IsNoIptcBlock(outcome.status))) {
            ReportFailure(file, outcome.Message());
            status = kExitFailed;
            continue;
        }
        if (options.create && IsNoIptcBlock(outcome.status))
            record = CIptcData(); // what a failed load left is nothing to keep
        bool keywordsReplaced = false;
        bool categoriesReplaced = false;
        for (const auto& edit : edits)
            Apply(edit, record, keywordsReplaced, categoriesReplaced);
        ReverseLists(record);
        if (!record.SaveToFile(CString(file), &outcome, options.create ? TRUE : FALSE, &loaded)) {
            ReportFailure(file, outcome.Message());
            status = kExitFailed;
        } else if (outcome.status != IptcStatus::Saved) {
            ReportFailure(file, outcome.Message()); // saved, with a warning: in place, or not yet durable
        }
    }
    return status;
}

} // namespace norvane::cli
