// SPDX-License-Identifier: MIT
// The work of set once its command line is parsed: the files, the edits
// each gets, and the saves.
#pragma once

#include <string>
#include <vector>

#include "file_list.h"
#include "set_edits.h"

namespace norvane::cli {

struct SetRun {
    FileSources sources;
    std::vector<Edit> optionEdits; // in the order given; values not yet checked
    std::string jsonFile;          // --json, "-" for standard input
    std::string csvFile;
    std::string copyFrom;
    bool create = false;
    bool replaceXmp = false; // --replace-unreadable-xmp
    bool preserveTime = false;
    bool dryRun = false;
    bool quiet = false;
    bool all = false;      // --all: the input's one object goes to every FILE
    bool progress = false; // --progress
};

int RunSetCommand(SetRun run);

} // namespace norvane::cli
