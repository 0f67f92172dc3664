// SPDX-License-Identifier: MIT
// The bash completion: commands, every option of --help, the IIM names,
// field keys for --field, and files.
#include <gtest/gtest.h>

#include "jpeg_builder.h"
#include "run_tool.h"
#include "save_support.h"
#include "skips.h"
#include "temp_dir.h"

using namespace fixture;

namespace {

// Runs the bash completion without an interactive shell. Complete writes a script that loads the
// library and the completion, sets the COMP_ variables bash would set, calls the function and
// prints COMPREPLY, which comes back as sorted words. The test then compares those words for
// several command lines in a directory holding one photo and one text file.
const std::string kCompletion = NORVANE_FIXTURES "/../../dist/completion/norvane-iptc";
const std::string kBashCompletion = "/usr/share/bash-completion/bash_completion";

// The words bash would offer for the command line, the cursor at its end.
std::vector<std::string> Complete(const std::string& dir, const std::string& line)
{
    // read drops a blank at the end of the line, so an empty word is added for it. "norvane-iptc
    // show --json " thus gives four words with COMP_CWORD 3, and the completion is asked for a new
    // word, not for the rest of --json.
    const std::string script =
        "source " + Quoted(kBashCompletion) + "; source " + Quoted(kCompletion) + "; cd " + Quoted(dir) +
        "; COMP_LINE=" + Quoted(line) +
        "; COMP_POINT=${#COMP_LINE}; read -ra COMP_WORDS <<<\"$COMP_LINE\"; " +
        "[[ $COMP_LINE == *' ' ]] && COMP_WORDS+=(''); COMP_WORDS[0]=" + Quoted(kTool) +
        "; COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _norvane_iptc; " +
        "printf '%s\\n' \"${COMPREPLY[@]}\" | sort";
    WriteFile(dir + "/.complete.sh", script);
    const std::string out = Run("bash " + Quoted(dir + "/.complete.sh"));
    std::vector<std::string> words;
    std::size_t start = 0;
    // printf with an empty COMPREPLY still prints one newline; skipping empty lines turns that
    // into no words at all.
    for (std::size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
        if (nl > start)
            words.push_back(out.substr(start, nl - start));
    return words;
}

bool Has(const std::vector<std::string>& words, const std::string& w)
{
    return std::find(words.begin(), words.end(), w) != words.end();
}

TEST(Completion, OffersCommandsOptionsNamesKeysAndFiles)
{
    if (!NeedTool("bash", "it runs the completion"))
        return;
    if (ReadFile(kBashCompletion).empty())
        GTEST_SKIP() << "bash-completion not installed (no " << kBashCompletion
                     << "): the completion runs on its library";
    TempDir dir;
    WriteFile(dir.File("photo.JPG"), "x");
    WriteFile(dir.File("notes.txt"), "x");
    EXPECT_EQ(Complete(dir.Path(), "norvane-iptc s"), (std::vector<std::string>{"search", "set", "show"}));
    const auto catalogueWords = Complete(dir.Path(), "norvane-iptc catalogue ");
    EXPECT_TRUE(Has(catalogueWords, "notes.txt") && Has(catalogueWords, "photo.JPG"))
        << "any file: a database";
    // Only membership is checked here, so further options do not break the test, whereas the --By
    // case below compares the complete list.
    const auto setOptions = Complete(dir.Path(), "norvane-iptc set --");
    for (const char* o :
         {"--caption", "--add-keyword", "--create", "--json", "--copy-from", "--preserve-time", "--dry-run",
          "--recursive", "--By-line", "--Caption-Abstract", "--Keywords"})
        EXPECT_TRUE(Has(setOptions, o)) << o;
    EXPECT_EQ(Complete(dir.Path(), "norvane-iptc set --By"),
              (std::vector<std::string>{"--By-line", "--By-lineTitle"}));
    EXPECT_EQ(Complete(dir.Path(), "norvane-iptc show --field cap"),
              (std::vector<std::string>{"caption", "captionWriter"}));
    // The upper-case extension must count as a photo, and notes.txt must be left out, unlike for
    // catalogue above.
    EXPECT_EQ(Complete(dir.Path(), "norvane-iptc show --json "), std::vector<std::string>{"photo.JPG"});
}

} // namespace
