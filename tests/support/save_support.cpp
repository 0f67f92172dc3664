// SPDX-License-Identifier: MIT
#include "save_support.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

#include "iptc_fields.h"

namespace fixture {

Bytes RecordDatasets(const CIptcData& record, const Bytes& oldDatasets)
{
    // Written out here rather than taken from the field table's write order,
    // so that a change there shows.
    static const BYTE kOrder[] = {15, 116, 40, 105, 122, 120, 103, 101, 95, 90, 55, 5, 115, 110, 85, 80};
    // Steps through the block by the datasets' own lengths: five header bytes, then the big-endian
    // length at bytes 3 and 4, so a length of 00 0D moves on by 18. The walk ends when fewer than
    // five bytes remain. The casts to BYTE keep a char above 0x7F from counting as negative.
    auto held = [&](BYTE n) {
        for (std::size_t at = 0; at + 5 <= oldDatasets.size();) {
            if (static_cast<BYTE>(oldDatasets[at + 1]) == 2 && static_cast<BYTE>(oldDatasets[at + 2]) == n)
                return true;
            at += 5 + (static_cast<BYTE>(oldDatasets[at + 3]) << 8 | static_cast<BYTE>(oldDatasets[at + 4]));
        }
        return false;
    };
    Bytes out;
    for (const CString& k : record.m_saKeywords)
        out += Ds(25, Bytes(k.View()));
    for (const CString& c : record.m_saSupplementalCategories)
        out += Ds(20, Bytes(c.View()));
    // The outer loop sets the order of the output, the inner one finds the row of that number. An
    // empty value is written only where the old block holds its number, and an empty 55 is left
    // out even then.
    for (const BYTE n : kOrder)
        for (std::size_t row = 0; row < kFirstMoreRow; ++row)
            if (kFields[row].dataset == n && (!record.Text(row).IsEmpty() || (n != 55 && held(n))))
                out += Ds(n, Bytes(record.Text(row).View()));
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
    // pclose gives a wait status, not an exit code. A command ended by a signal has no exit code
    // and reports -1, as one that could not be started does.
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
