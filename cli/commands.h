// SPDX-License-Identifier: MIT
// The commands of norvane-iptc. Each returns the process's exit status.
#pragma once

#include <string>
#include <vector>

#include "file_list.h"
#include "iptc_fields.h"

namespace CLI {
class App;
class Option;
} // namespace CLI

namespace norvane::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// "norvane-iptc: FILE: REASON" on standard error.
void ReportFailure(const std::string& file, const std::string& reason);
// "norvane-iptc: MESSAGE" and the pointer to --help, on standard error.
void ReportUsage(const std::string& message);

// -r and -@, which both commands take.
void AddFileSourceOptions(CLI::App& command, FileSources& sources);
// A usage error (reported) when no FILE and no ARGFILE is given.
bool CheckFileSources(const FileSources& sources);

struct ShowOptions {
    bool json = false;
    bool jsonl = false;
    bool csv = false;
    std::vector<std::string> fields;
    FileSources sources;
};
void AddShowCommand(CLI::App& app, ShowOptions& options);
int RunShow(const ShowOptions& options);

struct SetOptions {
    struct Bound {
        CLI::Option* option;
        const IptcTextField* text;
        const IptcListField* list;
        ListEdit action;
    };
    CLI::App* command = nullptr;
    std::vector<Bound> options;
    bool create = false;
    bool preserveTime = false;
    bool dryRun = false;
    bool quiet = false;
    std::string jsonFile;
    std::string csvFile;
    std::string copyFrom;
    FileSources sources;
};
void AddSetCommand(CLI::App& app, SetOptions& options);
int RunSet(const SetOptions& options);
// The command line with every empty "--option=" value of `set` made a
// separate empty argument, which the parser then takes as the value.
std::vector<std::string> SplitEmptyValues(std::vector<std::string> args);

struct OptionAlias;
// The IIM names of set's field options.
std::vector<OptionAlias> SetAliases();

} // namespace norvane::cli
