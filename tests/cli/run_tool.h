// SPDX-License-Identifier: MIT
// norvane-iptc run as a program by the tests: its exit status and what it
// printed on each stream.
#pragma once

#include <string>

namespace fixture {

inline const std::string kTool = NORVANE_BIN "/norvane-iptc";

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs `norvane-iptc ARGS` through the shell in the directory, with the
// text on standard input.
ToolRun RunTool(const std::string& dir, const std::string& args, const std::string& input = "");

// The same as the user nobody where the tests run as root (so that a file
// mode refuses what it says); the directory is handed to nobody first.
ToolRun RunToolAsUser(const std::string& dir, const std::string& args);

// 'text' for the shell.
std::string Quoted(const std::string& text);

} // namespace fixture
