// SPDX-License-Identifier: MIT
// The journal of a rewrite in place, as the next look at the file finds it:
// cut short itself, beside a torn file, beside the finished new one, or
// beside another file that took the name since.
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_journal.h"
#include "file_site.h"
#include "jpeg_builder.h"
#include "save_support.h"
#include "temp_dir.h"

using namespace fixture;
using file_journal::Replay;

namespace {

const Bytes kOld = "the old bytes of the photo, all of them";
const Bytes kNew = "the old bytes, and a longer new tail than before";
constexpr std::size_t kFrom = 9; // where the two part

ULONGLONG Inode(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return static_cast<ULONGLONG>(st.st_ino);
}

TEST(FileJournal, TheNextLookLeavesTheOldFileOrTheNewOne)
{
    const struct {
        const char* name;
        // What happens to the file and the journal after the journal is
        // written, as a kill at some point leaves them.
        void (*after)(const std::string& path, const std::string& journal);
        Replay what;
        Bytes file; // after the look
        bool journalStays;
    } cases[] = {
        {"killed before the first write", [](const std::string&, const std::string&) {}, Replay::PutBack,
         kOld, false},
        {"killed among the writes",
         [](const std::string& path, const std::string&) {
             Bytes torn = kNew.substr(0, 20) + kOld.substr(20);
             WriteFile(path, torn);
         },
         Replay::PutBack, kOld, false},
        {"killed after the file's sync",
         [](const std::string& path, const std::string&) { WriteFile(path, kNew); }, Replay::Finished, kNew,
         false},
        {"the journal cut short",
         [](const std::string&, const std::string& journal) {
             ASSERT_EQ(::truncate(journal.c_str(), static_cast<off_t>(ReadFile(journal).size() - 3)), 0);
         },
         Replay::Dropped, kOld, false},
        {"another file under the name since",
         [](const std::string& path, const std::string&) {
             WriteFile(path + ".other", kNew);
             ASSERT_EQ(std::rename((path + ".other").c_str(), path.c_str()), 0);
         },
         Replay::None, kNew, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("photo.jpg");
        WriteFile(path, kOld);
        CFileSite site;
        ASSERT_TRUE(site.Open(CString(path)));
        file_journal::CDigest digest;
        digest.Add(reinterpret_cast<const BYTE*>(kNew.data()) + kFrom, kNew.size() - kFrom);
        const file_journal::Change change{Inode(path), kOld.size(),
                                          kFrom,       reinterpret_cast<const BYTE*>(kOld.data()) + kFrom,
                                          kNew.size(), digest.Value()};
        ASSERT_EQ(file_journal::Begin(site.Directory(), site.Name(), change, CString(path)), 0);
        const std::string journal = dir.File(file_journal::NameFor(change.ino));
        ASSERT_EQ(ListDir(dir.Path()).size(), 2u);
        c.after(path, journal);
        EXPECT_EQ(file_journal::PutBackAt(CString(path)).what, c.what);
        EXPECT_EQ(ReadFile(path), c.file);
        EXPECT_EQ(::access(journal.c_str(), F_OK) == 0, c.journalStays);
    }
}

} // namespace
