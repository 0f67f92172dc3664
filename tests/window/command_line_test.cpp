// SPDX-License-Identifier: MIT
// What `norvane` makes of its arguments.
#include <gtest/gtest.h>

#include "command_line.h"
#include "version.h"

namespace {

using Action = WindowCommandLine::Action;

// One row: the arguments without the program's name, and what the parse must give. Where nothing
// is expected, the strings are "" and not null.
struct ArgsCase {
    std::vector<std::string> args;
    Action action;
    const char* file;
    const char* message;
};

// Help wins over a file given before it, and leaves the file empty. After "--" a leading dash no
// longer makes an option: "-- --help" runs with a file of that name.
const ArgsCase kCases[] = {
    {{}, Action::Run, "", ""},
    {{"beach.jpg"}, Action::Run, "beach.jpg", ""},
    {{"/photos/Fjord at dusk.jpeg"}, Action::Run, "/photos/Fjord at dusk.jpeg", ""},
    {{"--help"}, Action::Help, "", ""},
    {{"-h"}, Action::Help, "", ""},
    {{"beach.jpg", "--help"}, Action::Help, "", ""},
    {{"--version"}, Action::Version, "", ""},
    {{"--", "-beach.jpg"}, Action::Run, "-beach.jpg", ""},
    {{"--", "--help"}, Action::Run, "--help", ""},
    {{"-"}, Action::Run, "-", ""}, // a file named "-": there is no standard input to read a photo from
    {{"--caption=x", "beach.jpg"}, Action::Error, "", "unknown option --caption=x"},
    {{"-x"}, Action::Error, "", "unknown option -x"},
    {{"a.jpg", "b.jpg"}, Action::Error, "", "one FILE at most, 2 given"},
};

TEST(WindowCommandLine, Arguments)
{
    for (const ArgsCase& c : kCases) {
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        // Names the failing row by its arguments; the EXPECT checks let the remaining rows run.
        SCOPED_TRACE(joined);
        const WindowCommandLine line = ParseWindowCommandLine(c.args);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.file, c.file);
        EXPECT_EQ(line.message, c.message);
    }
}

TEST(WindowCommandLine, HelpAndVersionText)
{
    const std::string help = WindowHelpText();
    // Searching backwards from position 0 can match only at the very start, so this checks a
    // prefix.
    EXPECT_EQ(help.rfind("Usage: norvane [FILE]\n", 0), 0u);
    for (const char* option : {"--help", "--version", "-h"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_EQ(WindowVersionText(), "norvane " NORVANE_VERSION_STRING "\n");
}

} // namespace
