// The commands of norvane-iptc. Each returns the process's exit status.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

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

} // namespace norvane::cli
