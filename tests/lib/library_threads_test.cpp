// SPDX-License-Identifier: MIT
// libnorvane's saves from threads of one process and from batches that meet
// each other: every save reported done is in the photo, none reported
// failed is, and batches over the same photos in opposite orders never wait
// on each other until one gives up.
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "jpeg_builder.h"
#include "norvane/norvane.h"
#include "temp_dir.h"

namespace {

using fixture::Ds;
using fixture::JfifWithIptc;
using fixture::WriteFile;
using norvane::Edit;

const fixture::Bytes kCaptioned = JfifWithIptc({Ds(80, "Ingrid Haugen"), Ds(120, "Fjord at dusk")});

// Threads of one process adding keywords to one photo: a save reported
// done and lost, or reported failed and written, is the fault.
TEST(LibraryThreads, EveryAddReportedSavedIsInThePhotoAndNoOtherIs)
{
    constexpr int kThreads = 8, kAdds = 40;
    TempDir dir;
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, kCaptioned);
    std::vector<std::vector<std::string>> saved(kThreads), failed(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kAdds; ++i) {
                const std::string keyword = std::to_string(t) + "-" + std::to_string(i);
                const auto r = norvane::Write(path, {Edit::Add("keywords", keyword)});
                (r.ok() ? saved : failed)[static_cast<std::size_t>(t)].push_back(
                    r.ok() ? keyword : keyword + ": " + r.error().message);
            }
        });
    for (auto& t : threads)
        t.join();
    const auto photo = norvane::Read(path);
    ASSERT_TRUE(photo.ok()) << photo.error().message;
    const auto items = photo->Items("keywords");
    const std::set<std::string> in(items.begin(), items.end());
    EXPECT_EQ(in.size(), items.size()) << "a keyword is there twice";
    std::size_t reported = 0;
    for (int t = 0; t < kThreads; ++t) {
        for (const auto& k : saved[static_cast<std::size_t>(t)])
            EXPECT_TRUE(in.count(k)) << k << " was reported saved and is not in the photo";
        for (const auto& f : failed[static_cast<std::size_t>(t)])
            ADD_FAILURE() << f;
        reported += saved[static_cast<std::size_t>(t)].size();
    }
    EXPECT_EQ(in.size(), reported);
}

std::vector<std::string> Photos(TempDir& dir, int n)
{
    std::vector<std::string> paths;
    for (int i = 0; i < n; ++i) {
        paths.push_back(dir.File(std::to_string(i) + ".jpg"));
        WriteFile(paths.back(), kCaptioned);
    }
    return paths;
}

void ExpectBothEdits(const std::vector<std::string>& paths)
{
    for (const auto& path : paths) {
        const auto photo = norvane::Read(path);
        ASSERT_TRUE(photo.ok()) << path << ": " << photo.error().message;
        const auto items = photo->Items("keywords");
        EXPECT_EQ(std::set<std::string>(items.begin(), items.end()), (std::set<std::string>{"up", "down"}))
            << path;
    }
}

// Two batches of one process over the same photos, one from each end: each
// holds a group of photos the other comes to.
TEST(LibraryThreads, BatchesInOppositeOrdersBothSaveEveryPhoto)
{
    TempDir dir;
    const auto paths = Photos(dir, 300);
    std::vector<norvane::WriteJob> up, down;
    for (const auto& p : paths)
        up.push_back({p, {Edit::Add("keywords", "up")}});
    for (auto it = paths.rbegin(); it != paths.rend(); ++it)
        down.push_back({*it, {Edit::Add("keywords", "down")}});
    std::vector<norvane::Result<norvane::Written>> a, b;
    std::thread first([&] { a = norvane::WriteMany(up); });
    std::thread second([&] { b = norvane::WriteMany(down); });
    first.join();
    second.join();
    for (const auto* results : {&a, &b})
        for (const auto& r : *results)
            EXPECT_TRUE(r.ok()) << r.error().path << ": " << r.error().message;
    ExpectBothEdits(paths);
}

// Another process holds the lower of two photos and waits for the higher:
// a batch that holds the higher and waits for the lower waits in a circle
// until one of the two gives up. The batch saves what it holds first.
TEST(LibraryThreads, ABatchLetsGoBeforeItWaitsBelowAPhotoItHolds)
{
    TempDir dir;
    auto paths = Photos(dir, 2);
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat(paths[0].c_str(), &a), 0);
    ASSERT_EQ(::stat(paths[1].c_str(), &b), 0);
    if (a.st_ino < b.st_ino)
        std::swap(paths[0], paths[1]); // the batch's first photo is the higher
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        const int low = ::open(paths[1].c_str(), O_RDONLY);
        const int high = ::open(paths[0].c_str(), O_RDONLY);
        if (low < 0 || high < 0 || ::flock(low, LOCK_EX) != 0)
            ::_exit(1);
        (void)!::write(ready[1], "L", 1);
        ::usleep(100000); // the batch holds the higher photo by now
        ::alarm(20);
        ::_exit(::flock(high, LOCK_EX) == 0 ? 0 : 2);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const auto results = norvane::WriteMany(
        {{paths[0], {Edit::Add("keywords", "up")}}, {paths[1], {Edit::Add("keywords", "up")}}});
    int status = 0;
    ::waitpid(other, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (std::size_t i = 0; i < results.size(); ++i) {
        ASSERT_TRUE(results[i].ok()) << results[i].error().path << ": " << results[i].error().message;
        EXPECT_EQ(norvane::Read(paths[i])->Items("keywords"), std::vector<std::string>{"up"});
    }
}

} // namespace
