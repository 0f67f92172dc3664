#include "save_support.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

#include "heap.h"

namespace fixture {

Bytes RecordDatasets(const CIptcData& record)
{
    UINT32 size = 0;
    BYTE* block = record.BuildBlock(size);
    if (!block)
        return {};
    Bytes out(reinterpret_cast<const char*>(block) + 2, size - 2);
    heap::Free(block);
    return out;
}

std::vector<std::string> ListDir(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Run(const std::string& command, int* status)
{
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) {
        if (status)
            *status = -1;
        return out;
    }
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    const int rc = ::pclose(p);
    if (status)
        *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

bool HaveTool(const std::string& name)
{
    int status = 0;
    Run("command -v " + name + " >/dev/null 2>&1", &status);
    return status == 0;
}

} // namespace fixture
