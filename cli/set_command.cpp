// norvane-iptc set: load each FILE into a fresh record, apply the options in
// the order given, save.
#include <CLI/CLI.hpp>
#include <array>

#include "commands.h"
#include "file_lock.h"
#include "iptc_data.h"

namespace norvane::cli {

namespace {

void Apply(const SetEdit& edit, CIptcData& record, std::array<bool, kListFields.size()>& replaced)
{
    if (edit.text) {
        record.*(edit.text->member) = CString(edit.value);
        return;
    }
    CStringArray& list = record.*(edit.list->member);
    bool& listReplaced = replaced[static_cast<std::size_t>(edit.list - kListFields.data())];
    const CString value(edit.value);
    switch (edit.action) {
    case ListEdit::Replace:
        if (!listReplaced)
            list.RemoveAll();
        listReplaced = true;
        list.Add(value);
        break;
    case ListEdit::Add: list.Add(value); break;
    case ListEdit::Remove:
        for (int i = list.GetSize() - 1; i >= 0; --i)
            if (list[i] == value)
                list.RemoveAt(i);
        break;
    case ListEdit::Clear: list.RemoveAll(); break;
    }
}

// Whether the option of this name takes a value: every text and list option
// but a list's clear.
bool IsValueOption(const std::string& name)
{
    for (const auto& f : kTextFields)
        if (name == f.option.name)
            return true;
    for (const auto& f : kListFields)
        for (std::size_t e = 0; e < kListEdits; ++e)
            if (name == f.options[e].name)
                return static_cast<ListEdit>(e) != ListEdit::Clear;
    return false;
}

} // namespace

void AddSetCommand(CLI::App& app, SetOptions& options)
{
    auto* set = app.add_subcommand("set", "Change the IPTC caption fields of each FILE, in place.");
    options.command = set;
    set->footer("Options act in the order given; TEXT is written as the bytes given.\n"
                "A FILE without an IPTC block is left alone unless --create is given.");
    for (std::size_t i : kTextOptionOrder) {
        const IptcTextField& f = kTextFields[i];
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
        if (IsValueOption(name)) {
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
            edits.push_back({bound.text, bound.list, bound.action, value});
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
        CLoadedPhoto photo; // read once: the load's head is the save's, and its stamp
        if (!record.LoadFromFile(CString(file), &outcome, photo) &&
            !(options.create && IsNoIptcBlock(outcome.status))) {
            ReportFailure(file, outcome.Message());
            status = kExitFailed;
            continue;
        }
        if (options.create && IsNoIptcBlock(outcome.status))
            record = CIptcData(); // what a failed load left is nothing to keep
        std::array<bool, kListFields.size()> replaced{};
        for (const auto& edit : edits)
            Apply(edit, record, replaced);
        if (!record.SaveToFile(CString(file), &outcome, options.create ? TRUE : FALSE, photo)) {
            ReportFailure(file, outcome.Message());
            status = kExitFailed;
        } else if (outcome.status != IptcStatus::Saved) {
            ReportFailure(file, outcome.Message()); // saved, with a warning: in place, or not yet durable
        }
    }
    return status;
}

} // namespace norvane::cli
