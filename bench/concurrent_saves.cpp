// SPDX-License-Identifier: MIT
// Saves that meet through libnorvane, counted: threads of one process
// adding keywords to one photo, and two batches over the same photos in
// opposite orders. Prints what was reported and what the photos hold.
//
//   norvane-concurrent-saves threads THREADS ADDS DIR
//   norvane-concurrent-saves opposite PHOTOS DIR
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "norvane/norvane.h"

namespace {

using norvane::Edit;

std::string Fixture()
{
    std::ifstream in(NORVANE_FIXTURES "/exif_iptc.jpg", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Put(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

double Since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Starts one thread per slot and lets each add its own run of keywords to the same photo, then
// reads the photo back and compares it with what each write reported. Results go into saved[t] and
// failed[t]; both outer vectors have their full size before the first thread starts and each
// thread appends to its own slot alone, so no lock is needed.
int Threads(int threads, int adds, const std::string& dir)
{
    const std::string path = dir + "/photo.jpg";
    // The photo is written afresh here, and the temporary stream in Put closes before it returns,
    // so the file is complete when the threads begin.
    Put(path, Fixture());
    std::vector<std::vector<std::string>> saved(static_cast<std::size_t>(threads)),
        failed(static_cast<std::size_t>(threads));
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (int i = 0; i < adds; ++i) {
                // Thread number and counter make each keyword unique in the run: thread 2's first
                // add is "2-0". A keyword found later therefore points to exactly one write.
                const std::string k = std::to_string(t) + "-" + std::to_string(i);
                (norvane::Write(path, {Edit::Add("keywords", k)}).ok() ? saved
                                                                       : failed)[static_cast<std::size_t>(t)]
                    .push_back(k);
            }
        });
    for (auto& t : pool)
        t.join();
    const double took = Since(t0);
    const auto photo = norvane::Read(path);
    if (!photo.ok()) {
        std::fprintf(stderr, "%s\n", photo.error().message.c_str());
        return 1;
    }
    const auto items = photo->Items("keywords");
    const std::set<std::string> in(items.begin(), items.end());
    // A keyword reported as saved but missing from the photo is lost; one reported as failed but
    // present is failed-but-written. With 40 saves reported and 39 of them found, lost is 1.
    std::size_t nSaved = 0, nFailed = 0, lost = 0, failedButWritten = 0;
    for (int t = 0; t < threads; ++t) {
        for (const auto& k : saved[static_cast<std::size_t>(t)])
            lost += in.count(k) == 0;
        for (const auto& k : failed[static_cast<std::size_t>(t)])
            failedButWritten += in.count(k);
        nSaved += saved[static_cast<std::size_t>(t)].size();
        nFailed += failed[static_cast<std::size_t>(t)].size();
    }
    std::printf("threads=%d adds=%d saved=%zu failed=%zu keywords=%zu lost=%zu failed-but-written=%zu "
                "seconds=%.2f\n",
                threads, adds, nSaved, nFailed, items.size(), lost, failedButWritten, took);
    return lost || failedButWritten || nFailed ? 1 : 0;
}

// Gives every photo two edits from two batches running at once, one from photo 0 upwards and one
// from the last photo downwards, so they cross on the way. Afterwards each photo must hold both
// keywords.
int Opposite(int photos, const std::string& dir)
{
    const std::string bytes = Fixture();
    std::vector<norvane::WriteJob> up, down;
    for (int i = 0; i < photos; ++i) {
        const std::string path = dir + "/" + std::to_string(i) + ".jpg";
        Put(path, bytes);
        up.push_back({path, {Edit::Add("keywords", "up")}});
    }
    // Built from up itself, so both batches name exactly the same paths; with three photos the
    // order is 2, 1, 0.
    for (auto it = up.rbegin(); it != up.rend(); ++it)
        down.push_back({it->path, {Edit::Add("keywords", "down")}});
    // Each thread assigns one of these vectors, and they are read only after both joins.
    std::vector<norvane::Result<norvane::Written>> a, b;
    const auto t0 = std::chrono::steady_clock::now();
    std::thread first([&] { a = norvane::WriteMany(up); });
    std::thread second([&] { b = norvane::WriteMany(down); });
    first.join();
    second.join();
    const double took = Since(t0);
    std::size_t failed = 0, lacking = 0;
    for (const auto* results : {&a, &b})
        for (const auto& r : *results)
            failed += !r.ok();
    for (const auto& job : up) {
        const auto photo = norvane::Read(job.path);
        // A photo that cannot be read gives an empty list here and so counts as lacking an edit.
        const auto items = photo.ok() ? photo->Items("keywords") : std::vector<std::string>();
        const std::set<std::string> in(items.begin(), items.end());
        lacking += !(in.count("up") && in.count("down"));
    }
    std::printf("photos=%d failed=%zu lacking-an-edit=%zu seconds=%.2f\n", photos, failed, lacking, took);
    return failed || lacking ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "threads" && argc == 5)
        return Threads(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    if (mode == "opposite" && argc == 4)
        return Opposite(std::atoi(argv[2]), argv[3]);
    std::fprintf(stderr, "usage: norvane-concurrent-saves threads THREADS ADDS DIR | opposite PHOTOS DIR\n");
    // 2 means wrong arguments; 1 comes from a run whose counts show a problem or whose photo could
    // not be read back.
    return 2;
}
