// SPDX-License-Identifier: MIT
// The window's command line: `norvane [FILE]`, `--help`, `--version`.
#pragma once

#include <string>
#include <vector>

struct WindowCommandLine {
    enum class Action {
        Run,     // open the window, with file loaded when it is not empty
        Help,    // print HelpText() and end
        Version, // print VersionText() and end
        Error,   // print message on standard error and end with status 2
    };
    Action action = Action::Run;
    std::string file;
    std::string message;
};

// The arguments after the program's name. "--" ends the options, so that a
// file whose name starts with "-" can be opened.
WindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& args);

std::string WindowHelpText();
std::string WindowVersionText();
