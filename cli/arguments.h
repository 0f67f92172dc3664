// SPDX-License-Identifier: MIT
// The command line before the parser sees it: each option checked against
// the options of its command (an unknown one is a usage error that names
// the close ones), and the other names of an option put in its place.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace norvane::cli {

// Another name of a command's option, matched in any case: an IIM name as
// exiftool spells it ("--By-line") for the option ("--byline").
struct OptionAlias {
    std::string command;
    std::string name;
    std::string option;
};

// False, with the message of the usage error, at the first option that
// neither the program nor its command knows, or a command that is none.
bool PrepareArguments(std::vector<std::string>& args, const CLI::App& app,
                      const std::vector<OptionAlias>& aliases, std::string* error);

} // namespace norvane::cli
