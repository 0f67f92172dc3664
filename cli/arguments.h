// SPDX-License-Identifier: MIT
// The command line before the parser sees it: each option checked against
// the options of its command, so that an unknown one is a usage error that
// names the close ones, and an empty "--option=" value made an argument of
// its own, which the parser would otherwise take from the next argument.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace norvane::cli {

// The command the arguments name (their first that is no option, before
// "--"), as the check below finds it; empty when there is none.
std::string CommandName(const std::vector<std::string>& args);

// False, with the message of the usage error, at the first option that
// neither the program nor its command knows, or a command that is none.
bool PrepareArguments(std::vector<std::string>& args, const CLI::App& app, std::string* error);

} // namespace norvane::cli
