// SPDX-License-Identifier: MIT
// The commands of norvane-iptc. Each returns the process's exit status.
#pragma once

#include <string>
#include <vector>

#include "file_list.h"
#include "set_run.h"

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

// Each Add...Command adds the command; its options only withOptions, for a
// run of that command: the others never build them (set's are a few hundred,
// every field by two names), and --help lists the commands all the same.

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
void AddShowCommand(CLI::App& app, ShowOptions& options, bool withOptions);
int RunShow(const ShowOptions& options);

// set's command line: what the parser fills in, and the field options it
// was given, so that their edits can be taken in the order given.
struct SetOptions {
    struct Bound {
        CLI::Option* option;
        const IptcField* field = nullptr;
        EditAction action;
    };
    CLI::App* command = nullptr;
    std::vector<Bound> options;
    SetRun run;
};
void AddSetCommand(CLI::App& app, SetOptions& options, bool withOptions);
int RunSet(const SetOptions& options);

struct CatalogueOptions {
    std::string database;
    std::vector<std::string> trees;
};
void AddCatalogueCommand(CLI::App& app, CatalogueOptions& options, bool withOptions);
int RunCatalogue(const CatalogueOptions& options);

struct SearchOptions {
    std::string database;
    std::string query;
    bool json = false;
};
void AddSearchCommand(CLI::App& app, SearchOptions& options, bool withOptions);
int RunSearch(const SearchOptions& options);

} // namespace norvane::cli
