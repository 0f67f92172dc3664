// SPDX-License-Identifier: MIT
// Norvane beside exiv2, libiptcdata and the cost of the file I/O itself:
// loading, saving one changed caption, and building the block. Every
// comparison runs in this one process on the same files, and the ratios
// are printed at the end.
//
//   norvane-bench [--dir=DIR] [benchmark flags]   run (files made in DIR)
//   norvane-bench --make-files=DIR                only write the photos
//   norvane-bench --make-photo=PATH --size=BYTES [--ahead=BYTES] [--sparse]
//                                                 write one photo of that size
#include <benchmark/benchmark.h>
#include <exiv2/exiv2.hpp>
#include <libiptcdata/iptc-data.h>
#include <libiptcdata/iptc-dataset.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "bench_files.h"
#include "iptc_data.h"
#include "iptc_fields.h"
#include "save_block.h"

namespace {

struct Photo {
    std::string name;
    std::string path;        // read by the load benchmarks
    std::size_t size = 0;    // bytes
    std::size_t iptcEnd = 0; // first byte behind the APP13 segment
};

std::string g_dir;
// Filled once by MakePhotos. Registered benchmarks keep pointers to its elements, so it must not
// grow or shrink after Register until they have run.
std::vector<Photo> g_photos;

[[noreturn]] void Die(const std::string& what)
{
    std::fprintf(stderr, "norvane-bench: %s\n", what.c_str());
    std::exit(1);
}

// --- Loading -------------------------------------------------------------

std::size_t LoadNorvane(const std::string& path)
{
    CIptcData record;
    IptcOutcome outcome;
    // A true return is not enough: any status other than Loaded also ends the load with an
    // exception.
    if (!record.LoadFromFile(CString(path), &outcome) || outcome.status != IptcStatus::Loaded)
        throw std::runtime_error("norvane: " + outcome.Message());
    std::size_t n = 0;
    // List rows are skipped here because their items are added one by one below; counting the row
    // too would make the total too high.
    for (std::size_t row = 0; row < kFirstMoreRow; ++row)
        n += kFields[row].IsList() || record.Text(row).IsEmpty() ? 0 : 1;
    return n + static_cast<std::size_t>(record.m_saKeywords.GetSize() +
                                        record.m_saSupplementalCategories.GetSize());
}

// Open, read the metadata, and take every IPTC value as text.
std::size_t LoadExiv2(const std::string& path)
{
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    const Exiv2::IptcData& iptc = image->iptcData();
    std::size_t n = 0;
    for (const auto& md : iptc) {
        std::string value = md.toString();
        // The text is not used afterwards, so without this the compiler could drop the conversion
        // that is to be timed.
        benchmark::DoNotOptimize(value.data());
        // Dataset 0 of record 2 is the record version, and the character set is in record 1.
        // Leaving both out gives the fields plus keywords, 15 + 20 = 35 for these photos.
        if (md.record() == 2 && md.tag() != 0)
            ++n;
    }
    return n;
}

// Find the block in the file, parse it, and copy out every dataset's value.
std::size_t LoadLibiptcdata(const std::string& path)
{
    IptcData* data = iptc_data_new_from_jpeg(path.c_str());
    if (!data)
        throw std::runtime_error("libiptcdata found no IPTC data");
    std::size_t n = 0;
    for (unsigned i = 0; i < data->count; ++i) {
        const IptcDataSet* ds = data->datasets[i];
        // The copy has to be made while data is still held, and it gives this reader the same work
        // as the others, which also hand out values of their own.
        std::string value(reinterpret_cast<const char*>(ds->data), ds->size);
        benchmark::DoNotOptimize(value.data());
        if (ds->record == 2 && ds->tag != 0)
            ++n;
    }
    iptc_data_unref(data);
    return n;
}

// The floors: what reading costs with nothing else done.
std::size_t ReadFloor(const std::string& path, std::size_t want, bool wholeFile)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path);
    if (wholeFile) {
        struct stat st {};
        ::fstat(fd, &st);
        want = static_cast<std::size_t>(st.st_size);
    }
    char* buf = static_cast<char*>(std::malloc(want));
    std::size_t got = 0;
    // A read may return fewer bytes than asked for, so it is repeated from where it stopped; the
    // end of the file or an error ends the loop with a smaller count.
    while (got < want) {
        const ssize_t r = ::read(fd, buf + got, want - got);
        if (r <= 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    benchmark::DoNotOptimize(buf);
    std::free(buf);
    ::close(fd);
    return got;
}

void BM_LoadNorvane(benchmark::State& state, const Photo* photo)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadNorvane(photo->path));
}

void BM_LoadExiv2(benchmark::State& state, const Photo* photo)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadExiv2(photo->path));
}

void BM_LoadLibiptcdata(benchmark::State& state, const Photo* photo)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadLibiptcdata(photo->path));
}

void BM_ReadWhole(benchmark::State& state, const Photo* photo)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadFloor(photo->path, 0, true));
}

void BM_ReadToIptcEnd(benchmark::State& state, const Photo* photo)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadFloor(photo->path, photo->iptcEnd, false));
}

// --- Saving --------------------------------------------------------------

// Each saver works on its own copy, so one tool's rewrite of the file never
// changes what another is measured on. Two captions of the same length
// take turns, so the file keeps its size.
constexpr char kCaptionA[] = "Evening light over the fjord at Geiranger, seen from the ferry.";
constexpr char kCaptionB[] = "Morning mist over the fjord at Geiranger, seen from the quay...";
static_assert(sizeof kCaptionA == sizeof kCaptionB);

// Odd numbers give A and even ones B. Savers count from 0 on a fresh copy, whose caption is
// neither, so every pass, the first included, really changes the text.
const char* Caption(std::int64_t i)
{
    return (i & 1) ? kCaptionA : kCaptionB;
}

std::string CopyFor(const Photo& photo, const char* who)
{
    const std::string path = g_dir + "/save-" + photo.name + "-" + who + ".jpg";
    // The library may call a benchmark function several times while it looks for a fitting number
    // of passes, so a copy left from before must be replaced and not refused.
    std::filesystem::copy_file(photo.path, path, std::filesystem::copy_options::overwrite_existing);
    return path;
}

void BM_SaveNorvane(benchmark::State& state, const Photo* photo)
{
    const std::string path = CopyFor(*photo, "norvane");
    std::int64_t i = 0;
    for (auto _ : state) {
        CIptcData record;
        IptcOutcome outcome;
        // Inside the loop this name hides the parameter photo. The same object goes to the load
        // and then to the save, so it must live across both calls.
        CLoadedPhoto photo; // as norvane-iptc set does: the photo read once
        if (!record.LoadFromFile(CString(path), &outcome, photo)) {
            // After SkipWithError the loop has to be left by hand; the copy is still removed below
            // it.
            state.SkipWithError(("load: " + outcome.Message()).c_str());
            break;
        }
        record.m_strCaption = Caption(i++);
        if (!record.SaveToFile(CString(path), &outcome, FALSE, photo)) {
            state.SkipWithError(("save: " + outcome.Message()).c_str());
            break;
        }
    }
    std::filesystem::remove(path);
}

void BM_SaveExiv2(benchmark::State& state, const Photo* photo)
{
    const std::string path = CopyFor(*photo, "exiv2");
    std::int64_t i = 0;
    for (auto _ : state) {
        auto image = Exiv2::ImageFactory::open(path);
        image->readMetadata();
        // Indexing by key replaces the caption if there is one and adds it if not, so the number
        // of captions does not grow from pass to pass.
        image->iptcData()["Iptc.Application2.Caption"] = std::string(Caption(i++));
        image->writeMetadata();
    }
    // exiv2 leaves its writes in the page cache; flushed here, outside the
    // timing, they cannot slow the sync of whatever is measured next.
    ::sync();
    std::filesystem::remove(path);
}

// The least a safe rewrite costs: a same-size sibling written from memory,
// synced, and renamed over the file.
void BM_WriteSibling(benchmark::State& state, const Photo* photo)
{
    const std::string path = CopyFor(*photo, "floor");
    const std::string tmp = path + ".tmp";
    // Read before the loop, so the timing holds only the writing, the sync and the rename.
    const std::string bytes = bench::ReadBytes(photo->path);
    for (auto _ : state) {
        // O_EXCL refuses a file that already exists. That works on every pass because the rename
        // at the end of the last one took the temporary name away.
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            state.SkipWithError("cannot create the sibling");
            break;
        }
        std::size_t put = 0;
        while (put < bytes.size()) {
            const ssize_t r = ::write(fd, bytes.data() + put, bytes.size() - put);
            if (r <= 0)
                break;
            put += static_cast<std::size_t>(r);
        }
        ::fsync(fd);
        ::close(fd);
        ::rename(tmp.c_str(), path.c_str());
    }
    std::filesystem::remove(path);
}

// --- Building the block --------------------------------------------------

// The block a save creates: the save's own builder, the bytes it writes.
void BM_BuildBlock(benchmark::State& state, const CIptcData* record)
{
    // Kept outside the loop so that later passes reuse its memory; mostly the building is timed,
    // not the allocation.
    std::vector<BYTE> block;
    for (auto _ : state) {
        BlockContent content;
        if (ContentForCreate(*record, content).Failed()) {
            state.SkipWithError("no block");
            break;
        }
        // WriteBlock gets only a bare pointer, so the block must have its full size before the
        // call.
        block.resize(content.BlockBytes());
        WriteBlock(content, block.data());
        benchmark::DoNotOptimize(block.data());
        state.counters["bytes"] = static_cast<double>(block.size());
    }
}

// Stays as constructed, so its benchmark shows the cost of a block without any values. The three
// records below are filled by MakeRecords before the benchmarks run.
CIptcData g_emptyRecord;
CIptcData g_keywordRecord;
CIptcData g_largestFewRecord;  // a block of 65,535 bytes of datasets, two long values
CIptcData g_largestManyRecord; // the same in one-byte keywords

void MakeRecords()
{
    for (int i = 0; i < 20; ++i)
        g_keywordRecord.m_saKeywords.Add(CString("keyword" + std::to_string(i)));
    // A created block holds 2:00 (7 bytes) and fifteen datasets of 5 bytes
    // each (an empty date is left out); 65,453 more bytes of data fill it
    // to 65,535.
    constexpr std::size_t kFixed = 7 + 15 * 5;
    // 32,767 is the longest value a standard dataset header can give the length of, so one caption
    // cannot fill the block. The headline takes the rest: 65,535 - 82 - 32,767 = 32,686 bytes.
    g_largestFewRecord.m_strCaption = CString(std::string(32767, 'c'));
    g_largestFewRecord.m_strHeadline = CString(std::string(65535 - kFixed - 32767, 'h'));
    std::size_t left = 65535 - kFixed;
    // Each one-byte keyword takes 5 bytes of header and 1 of data. Stopping below 12 leaves
    // between 6 and 11 bytes, enough for one last keyword. From 65,453 the loop adds 10,907
    // keywords and leaves 11.
    while (left >= 6 + 6) {
        g_largestManyRecord.m_saKeywords.Add(CString("k"));
        left -= 6;
    }
    // The last keyword takes up the remainder exactly: 11 - 5 = 6 letters. It is the 10,908th, the
    // number in the benchmark's name.
    g_largestManyRecord.m_saKeywords.Add(CString(std::string(left - 5, 'k')));
}

// --- The ratios ----------------------------------------------------------

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Prints the usual console lines, then keeps one time per benchmark for PrintRatios, which can
    // run only after all results have come in.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.error_occurred)
                continue;
            // With repetitions, quote the median; otherwise the one run.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            // The function name alone, without suffixes such as the real-time mark, so that it
            // equals the name given in Register and can be looked up by it.
            std::string name = run.run_name.function_name;
            // A single run is stored only if the name is new, while a median always replaces what
            // is there. With repetitions of 7, 4 and 5, the 7 is stored first and the median 5
            // then takes its place.
            if (run.run_type == Run::RT_Aggregate || !m_times.count(name))
                m_times[name] = run.GetAdjustedRealTime() * Scale(run.time_unit);
        }
    }

    void PrintRatios() const
    {
        std::printf("\n%-8s %-7s %12s %12s %12s %12s %12s %8s %8s %8s %8s\n", "op", "file", "norvane",
                    "exiv2", "libiptcdata", "floor", "floor2", "/exiv2", "/libiptc", "/floor", "/floor2");
        // Saves have no second floor, which the empty name tells Row.
        for (const auto& photo : g_photos) {
            Row("load", photo.name, "read whole", "read to IPTC end");
            Row("save", photo.name, "sibling write", "");
        }
        std::printf("(times in microseconds; floor for load: read the whole file, floor2: read up to the end "
                    "of the IPTC segment; floor for save: write a same-size sibling, fsync, rename)\n\n");
        for (const char* b :
             {"build/empty", "build/20-keywords", "build/largest-2-values", "build/largest-10908-keywords"}) {
            const double t = Get(b);
            // A benchmark left out by a filter has no time and gets no line.
            if (t > 0)
                std::printf("%-30s %12.2f us\n", b, t);
        }
    }

private:
    // Factor that turns a time in the given unit into microseconds: 2,500 ns * 1e-3 = 2.5.
    // Benchmarks report in different units, and ratios make sense only once they share one.
    static double Scale(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond: return 1e-3;
        case benchmark::kMicrosecond: return 1;
        case benchmark::kMillisecond: return 1e3;
        case benchmark::kSecond: return 1e6;
        }
        return 1;
    }
    // 0 stands for "not measured"; the callers test for it before they print a time or divide by
    // it.
    double Get(const std::string& name) const
    {
        auto it = m_times.find(name);
        return it == m_times.end() ? 0 : it->second;
    }
    void Row(const char* op, const std::string& file, const char* floorName, const char* floor2Name) const
    {
        // The prefix and the names added to it must match those in Register letter for letter, as
        // in "load/small/norvane"; a name that differs is treated as not measured.
        const std::string base = std::string(op) + "/" + file + "/";
        const double ours = Get(base + "norvane");
        // Every ratio has our time on top, so without it the whole row is dropped.
        if (ours <= 0)
            return;
        const double exiv2 = Get(base + "exiv2");
        const double libiptc = Get(base + "libiptcdata");
        const double floor = Get(base + floorName);
        const double floor2 = *floor2Name ? Get(base + floor2Name) : 0;
        auto cell = [](double v) { return v > 0 ? v : 0.0; };
        // Our time divided by theirs, so above 1 means we are slower: 300 against 200 gives
        // "1.50". A missing time gives "-".
        auto ratio = [&](double theirs) {
            // The printf below takes four ratios at once, and each needs its own text until it is
            // printed. The four buffers are used in turn, so a fifth ratio in the same call would
            // overwrite the first.
            static char buf[4][16];
            static int k = 0;
            char* b = buf[k++ % 4];
            if (theirs > 0)
                std::snprintf(b, 16, "%.2f", ours / theirs);
            else
                std::snprintf(b, 16, "-");
            return b;
        };
        std::printf("%-8s %-7s %12.1f %12.1f %12.1f %12.1f %12.1f %8s %8s %8s %8s\n", op, file.c_str(), ours,
                    cell(exiv2), cell(libiptc), cell(floor), cell(floor2), ratio(exiv2), ratio(libiptc),
                    ratio(floor), ratio(floor2));
    }

    // Benchmark name to real time for one pass, in microseconds.
    std::map<std::string, double> m_times;
};

// --- Set-up ----------------------------------------------------------------

void MakePhotos(const std::string& dir)
{
    for (const auto& f : bench::BenchFiles()) {
        Photo p;
        p.name = f.name;
        p.path = dir + "/" + f.name + ".jpg";
        // iptcEnd is filled in through the pointer, so this has to come before p is copied into
        // the list.
        const std::string bytes = bench::MakePhoto(f.target, &p.iptcEnd, f.ahead);
        bench::WriteBytes(p.path, bytes);
        p.size = bytes.size();
        g_photos.push_back(p);
    }
}

// Every reader must see the same captions, or the comparison means nothing.
void CheckReaders()
{
    // Runs before anything is timed. A reader that fails throws, which main turns into an error
    // message; a count that differs ends the program here.
    for (const auto& p : g_photos) {
        const std::size_t ours = LoadNorvane(p.path);
        const std::size_t exiv2 = LoadExiv2(p.path);
        const std::size_t libiptc = LoadLibiptcdata(p.path);
        if (ours != bench::kRecord2Datasets || exiv2 != ours || libiptc != ours)
            Die(p.name + ": the readers disagree (norvane " + std::to_string(ours) + ", exiv2 " +
                std::to_string(exiv2) + ", libiptcdata " + std::to_string(libiptc) + " datasets)");
    }
}

void Register()
{
    // The loop variable must be a reference: &p is kept by the library and used when the
    // benchmarks run, long after this function has returned.
    for (const auto& p : g_photos) {
        const std::string load = "load/" + p.name + "/";
        // Real time is used since much of file work is waiting, which processor time does not
        // show.
        benchmark::RegisterBenchmark((load + "norvane").c_str(), BM_LoadNorvane, &p)->UseRealTime();
        benchmark::RegisterBenchmark((load + "exiv2").c_str(), BM_LoadExiv2, &p)->UseRealTime();
        benchmark::RegisterBenchmark((load + "libiptcdata").c_str(), BM_LoadLibiptcdata, &p)->UseRealTime();
        benchmark::RegisterBenchmark((load + "read whole").c_str(), BM_ReadWhole, &p)->UseRealTime();
        benchmark::RegisterBenchmark((load + "read to IPTC end").c_str(), BM_ReadToIptcEnd, &p)
            ->UseRealTime();
    }
    // A loop of its own, so that by default all loads run before the first save and no save's disk
    // traffic falls into their timing.
    for (const auto& p : g_photos) {
        const std::string save = "save/" + p.name + "/";
        // Only changes how results are displayed: the 60 KB photo in microseconds, the larger ones
        // in milliseconds. The reporter converts both for its table.
        const auto unit = p.size > 1000000 ? benchmark::kMillisecond : benchmark::kMicrosecond;
        benchmark::RegisterBenchmark((save + "norvane").c_str(), BM_SaveNorvane, &p)
            ->UseRealTime()
            ->Unit(unit);
        benchmark::RegisterBenchmark((save + "exiv2").c_str(), BM_SaveExiv2, &p)->UseRealTime()->Unit(unit);
        benchmark::RegisterBenchmark((save + "sibling write").c_str(), BM_WriteSibling, &p)
            ->UseRealTime()
            ->Unit(unit);
    }
    // These four names are repeated in PrintRatios and must be changed in both places.
    benchmark::RegisterBenchmark("build/empty", BM_BuildBlock, &g_emptyRecord);
    benchmark::RegisterBenchmark("build/20-keywords", BM_BuildBlock, &g_keywordRecord);
    benchmark::RegisterBenchmark("build/largest-2-values", BM_BuildBlock, &g_largestFewRecord);
    benchmark::RegisterBenchmark("build/largest-10908-keywords", BM_BuildBlock, &g_largestManyRecord)
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    std::string dir;
    bool onlyMake = false;
    std::string photoPath;
    std::size_t photoSize = 0;
    std::size_t photoAhead = 0;
    bool photoSparse = false;
    std::vector<char*> rest;
    // Starts at 0 so that the program's name comes first in rest, where the benchmark library
    // expects it. Arguments not known here go there too, in their order.
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--make-photo=", 0) == 0) {
            photoPath = a.substr(13);
        } else if (a.rfind("--size=", 0) == 0) {
            photoSize = std::stoull(a.substr(7));
        } else if (a.rfind("--ahead=", 0) == 0) {
            photoAhead = std::stoull(a.substr(8));
        } else if (a == "--sparse") {
            photoSparse = true;
        } else if (a.rfind("--make-files=", 0) == 0) {
            dir = a.substr(13);
            onlyMake = true;
        } else if (a.rfind("--dir=", 0) == 0) {
            dir = a.substr(6);
        } else {
            rest.push_back(argv[i]);
        }
    }
    // Takes precedence over the other modes and returns before any directory is made.
    if (!photoPath.empty()) {
        try {
            bench::WritePhoto(photoPath, photoSize, photoAhead, photoSparse);
        } catch (const std::exception& e) {
            Die(e.what());
        }
        return 0;
    }
    bool ownDir = false;
    if (dir.empty()) {
        const char* base = std::getenv("TMPDIR");
        // An unset and an empty TMPDIR both lead to /tmp.
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/norvane-bench-XXXXXX";
        // mkdtemp replaces the X's in the string itself, so tmpl holds the real name only after
        // this call.
        if (!::mkdtemp(tmpl.data()))
            Die("cannot make a directory for the photos");
        dir = tmpl;
        // Marks a directory made here, which is removed at the end; one named by the user is kept
        // with its photos.
        ownDir = true;
    }
    std::filesystem::create_directories(dir);
    // Has to be set before the benchmarks run, since CopyFor puts the savers' copies there.
    g_dir = dir;
    try {
        MakePhotos(dir);
    } catch (const std::exception& e) {
        Die(e.what());
    }
    if (onlyMake) {
        for (const auto& p : g_photos)
            std::printf("%s %zu bytes\n", p.path.c_str(), p.size);
        return 0;
    }

    // Keeps the library's warnings out of the printed results.
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    try {
        CheckReaders();
    } catch (const std::exception& e) {
        Die(std::string("a reader failed: ") + e.what());
    }
    // Registration stores only the records' addresses, but they must be filled before the run
    // reads them.
    MakeRecords();
    Register();

    int rc = static_cast<int>(rest.size());
    // Takes out the flags the library knows and lowers rc to match, so whatever is left beyond the
    // program's name is an unknown argument.
    benchmark::Initialize(&rc, rest.data());
    if (benchmark::ReportUnrecognizedArguments(rc, rest.data()))
        return 2;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();

    if (ownDir)
        std::filesystem::remove_all(dir);
    return 0;
}
