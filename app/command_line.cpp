// SPDX-License-Identifier: MIT
#include "command_line.h"

#include "version.h"

// Turns the program's arguments into one action and supplies the help and version texts. Parsing
// prints nothing and keeps no state, so the application can run it both before and after the
// toolkit takes its own options.
WindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& args)
{
    WindowCommandLine line;
    bool options = true;
    std::vector<std::string> files;
    for (const std::string& arg : args) {
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "--help" || arg == "-h")) {
            // Returns at once, so help wins over an earlier unknown option: "--bad --help" gives
            // Help.
            return {WindowCommandLine::Action::Help, {}, {}};
        } else if (options && arg == "--version") {
            return {WindowCommandLine::Action::Version, {}, {}};
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short to get here and counts as a file. The scan goes on, so the
            // last unknown option is the one named.
            line.action = WindowCommandLine::Action::Error;
            line.message = "unknown option " + arg;
        } else {
            files.push_back(arg);
        }
    }
    if (line.action == WindowCommandLine::Action::Error)
        return line;
    if (files.size() > 1)
        return {WindowCommandLine::Action::Error,
                {},
                "one FILE at most, " + std::to_string(files.size()) + " given"};
    if (!files.empty())
        line.file = files.front();
    return line;
}

std::string WindowHelpText()
{
    return "Usage: norvane [FILE]\n"
           "Show and edit the IPTC caption data of a JPEG photograph in a window.\n"
           "\n"
           "With FILE, the window opens with that photo loaded, as if its path had\n"
           "been typed and \"Show Me!\" pressed.\n"
           "\n"
           "Options:\n"
           "  -h, --help     print this help and exit\n"
           "      --version  print the version and exit\n";
}

std::string WindowVersionText()
{
    // Adjacent literals join at compile time, so the macro must remain a string literal.
    return "norvane " NORVANE_VERSION_STRING "\n";
}
