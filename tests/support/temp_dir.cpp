// SPDX-License-Identifier: MIT
#include "temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

TempDir::TempDir(const std::string& base)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl =
        (!base.empty() ? base : std::string(tmp && *tmp ? tmp : "/tmp")) + "/norvane-test-XXXXXX";
    // mkdtemp writes the chosen name over the six X's in place, so it needs the string's own
    // writable buffer, and tmpl holds the real path afterwards.
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = tmpl;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Tests make files read-only; give the owner the bits back first.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    // The loop above reaches only what lies below the directory. The directory itself needs its
    // bits too, since removing an entry takes write permission on its parent.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

std::string SharedTempBase()
{
    const char* tmp = std::getenv("TMPDIR");
    if (!tmp || *tmp != '/')
        return "/tmp";
    // Climbs from TMPDIR to the root and asks for the search bit for others at each step. The root
    // is its own parent, which ends the climb.
    for (std::filesystem::path p = tmp;; p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH))
            return "/tmp";
        if (p == p.parent_path())
            return tmp;
    }
}
