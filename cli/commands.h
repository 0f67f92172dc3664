// The commands of norvane-iptc. Each returns the process's exit status.
#pragma once

#include <string>
#include <vector>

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

struct ShowOptions {
    bool json = false;
    std::vector<std::string> files;
};
void AddShowCommand(CLI::App& app, ShowOptions& options);
int RunShow(const ShowOptions& options);

// One edit of `set`: a text field's new value, or one list operation.
struct SetEdit {
    const IptcTextField* text;
    const IptcListField* list;
    ListEdit action;
    std::string value;
};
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
    std::vector<std::string> files;
};
void AddSetCommand(CLI::App& app, SetOptions& options);
int RunSet(const SetOptions& options);
// The command line with every empty "--option=" value of `set` made a
// separate empty argument, which the parser then takes as the value.
std::vector<std::string> SplitEmptyValues(int argc, char** argv);

} // namespace norvane::cli
