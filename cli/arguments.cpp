// SPDX-License-Identifier: MIT
#include "arguments.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "ascii_case.h"
#include "fail.h"
#include "suggest.h"

namespace norvane::cli {

namespace {

struct LongName {
    std::string name; // "--caption"
    bool takesValue;
    // Not the option's first name: an IIM name ("--Caption-Abstract") or an
    // exiftool tag ("--AltTextAccessibility"), which is taken in any case and
    // given to the parser as it is spelled here. (The parser's own
    // ignore_case would lowercase every name of every option at each start,
    // which doubled the start-up time of the program: never ask for it.)
    bool other;
};

struct Known {
    std::vector<LongName> longNames;
    std::string shortFlags;  // letters of options without a value
    std::string shortValued; // letters of options with one
};

Known KnownOptions(const CLI::App& app)
{
    Known k;
    for (const CLI::Option* o : app.get_options()) {
        if (o->get_positional() && o->get_lnames().empty() && o->get_snames().empty())
            continue;
        // A flag keeps a type size of one but expects no item.
        const bool valued = o->get_items_expected_max() > 0;
        const auto& lnames = o->get_lnames();
        for (std::size_t i = 0; i < lnames.size(); ++i)
            k.longNames.push_back({"--" + lnames[i], valued, i > 0});
        for (const auto& s : o->get_snames())
            (valued ? k.shortValued : k.shortFlags) += s;
    }
    return k;
}

// Neither a command nor a FILE: "-" alone is a name.
bool IsOption(const std::string& a)
{
    return a.size() >= 2 && a[0] == '-';
}

bool HasUpper(std::string_view s)
{
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return std::isupper(static_cast<unsigned char>(c)); });
}

} // namespace

std::string CommandName(const std::vector<std::string>& args)
{
    for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i)
        if (!IsOption(args[i]))
            return args[i];
    return {};
}

bool PrepareArguments(std::vector<std::string>& args, const CLI::App& app, std::string* error)
{
    const CLI::App* command = nullptr;
    Known known = KnownOptions(app);
    std::vector<std::string> commandNames;
    for (const CLI::App* sub : app.get_subcommands({}))
        commandNames.push_back(sub->get_name());

    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string a = args[i];
        if (a == "--")
            return true;
        if (!IsOption(a)) {
            if (command)
                continue; // a FILE
            const CLI::App* sub = nullptr;
            for (const CLI::App* s : app.get_subcommands({}))
                if (s->get_name() == a)
                    sub = s;
            if (!sub)
                return Fail(error, "unknown command " + a + DidYouMean(a, commandNames));
            command = sub;
            known = KnownOptions(*sub);
            continue;
        }
        const std::string where = command ? command->get_name() + ": " : "";
        if (a[1] == '-') {
            const std::size_t eq = a.find('=');
            std::string name = a.substr(0, eq);
            const auto at =
                std::find_if(known.longNames.begin(), known.longNames.end(), [&](const LongName& l) {
                    return l.other ? EqualNoCase(l.name, name) : l.name == name;
                });
            if (at != known.longNames.end() && at->other && at->name != name) {
                args[i] = at->name + (eq == std::string::npos ? "" : a.substr(eq));
                name = at->name;
            }
            if (at == known.longNames.end()) {
                // The other names first: the name people know is the better
                // guess, in the case they type.
                std::vector<std::string> candidates;
                for (const auto& l : known.longNames)
                    if (l.other)
                        candidates.push_back(HasUpper(name) ? l.name : Lower(l.name));
                for (const auto& l : known.longNames)
                    if (!l.other)
                        candidates.push_back(l.name);
                return Fail(error, where + "unknown option " + name + DidYouMean(name, candidates));
            }
            if (!at->takesValue)
                continue;
            if (eq == std::string::npos) {
                ++i; // its value, whatever it looks like
            } else if (eq + 1 == a.size()) {
                // "--caption=" is an empty value; the parser would take the
                // next argument for it instead.
                args[i] = name;
                args.insert(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::string());
                ++i;
            }
            continue;
        }
        // Short options, perhaps several together (-rq); one that takes a
        // value takes the rest of the argument or the next one.
        for (std::size_t c = 1; c < a.size(); ++c) {
            if (known.shortValued.find(a[c]) != std::string::npos) {
                if (c + 1 == a.size())
                    ++i;
                break;
            }
            if (known.shortFlags.find(a[c]) == std::string::npos)
                return Fail(error, where + "unknown option -" + std::string(1, a[c]));
        }
    }
    return true;
}

} // namespace norvane::cli
