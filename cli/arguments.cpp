// SPDX-License-Identifier: MIT
#include "arguments.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>

#include "suggest.h"

namespace norvane::cli {

namespace {

// Walks the arguments once, left to right, before CLI11 parses them. KnownOptions turns an app's
// options into a Known; PrepareArguments starts with the program's own and swaps in the command's
// once the first plain word names one, so an option is checked against one set at a time. Values
// are skipped, not checked, which is why Known records which options take one. Aliases are
// rewritten in args itself, and the first unknown name ends the walk through Fail.
struct Known {
    std::vector<std::string> longNames; // "--caption"
    std::vector<bool> longTakesValue;
    std::string shortFlags;  // letters of options without a value
    std::string shortValued; // letters of options with one
};

Known KnownOptions(const CLI::App& app)
{
    Known k;
    for (const CLI::Option* o : app.get_options()) {
        // A purely positional argument has no name to check.
        if (o->get_positional() && o->get_lnames().empty() && o->get_snames().empty())
            continue;
        const bool valued = o->get_type_size_max() > 0;
        for (const auto& l : o->get_lnames()) {
            // CLI11 gives the names without dashes. Both vectors grow together, as an index found
            // in one is used in the other.
            k.longNames.push_back("--" + l);
            k.longTakesValue.push_back(valued);
        }
        for (const auto& s : o->get_snames())
            (valued ? k.shortValued : k.shortFlags) += s;
    }
    return k;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first, since std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool HasUpper(std::string_view s)
{
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return std::isupper(static_cast<unsigned char>(c)); });
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The result is false in every case, so that a caller can return it directly; error may be null.
bool Fail(std::string* error, std::string message)
{
    if (error)
        *error = std::move(message);
    return false;
}

} // namespace

bool PrepareArguments(std::vector<std::string>& args, const CLI::App& app,
                      const std::vector<OptionAlias>& aliases, std::string* error)
{
    const CLI::App* command = nullptr;
    Known known = KnownOptions(app);
    std::vector<std::string> commandNames;
    // The empty filter lists all commands; without an argument CLI11 lists those already parsed.
    for (const CLI::App* sub : app.get_subcommands({}))
        commandNames.push_back(sub->get_name());

    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string& a = args[i];
        if (a == "--")
            return true;
        // A lone - counts as a plain word, not as an option.
        if (a.size() < 2 || a[0] != '-') {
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
            for (const auto& alias : aliases)
                if (command && alias.command == command->get_name() && EqualNoCase(name, alias.name)) {
                    // A value given with = stays: --By-line=Ann becomes --byline=Ann.
                    a = alias.option + (eq == std::string::npos ? "" : a.substr(eq));
                    name = alias.option;
                    break;
                }
            const auto at = std::find(known.longNames.begin(), known.longNames.end(), name);
            if (at == known.longNames.end()) {
                // The other names first: the name people know is the better guess.
                std::vector<std::string> candidates;
                // A name typed without capitals gets its suggestions in lowercase too.
                for (const auto& alias : aliases)
                    if (command && alias.command == command->get_name())
                        candidates.push_back(HasUpper(name) ? alias.name : Lower(alias.name));
                candidates.insert(candidates.end(), known.longNames.begin(), known.longNames.end());
                return Fail(error, where + "unknown option " + name + DidYouMean(name, candidates));
            }
            // eq was found before an alias was replaced, but the replacement keeps the = or its
            // absence. If the value is missing at the end, i moves past args and the loop ends.
            if (known.longTakesValue[static_cast<std::size_t>(at - known.longNames.begin())] &&
                eq == std::string::npos)
                ++i; // its value, whatever it looks like
            continue;
        }
        // Short options, perhaps several together (-rq); one that takes a
        // value takes the rest of the argument or the next one.
        for (std::size_t c = 1; c < a.size(); ++c) {
            // With r a flag and o valued, -ro skips the next argument, while in -rofile the value
            // is "file" and its letters are not checked as options.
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
