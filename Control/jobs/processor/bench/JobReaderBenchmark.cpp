// Reading speed of the job reader on large jobs written by the codec,
// against memcpy of the same number of bytes in the same run:
//
//   - a raster job of about 1 GiB (16 pages of run-length coded SCAN lines
//     across the whole 24-inch field):
//     finding its pages, then mapping each page and walking every record as
//     the job runner does (PJP::ReadNextToken copies each record out);
//   - a job of millions of small polylines: finding its pages.
//
// The files are written once into the temporary folder and removed at exit.
// At the end the run prints each reader's speed as a share of memcpy's (the
// medians of five runs in random order unless other flags are given).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Control/jobs/processor/PJP.h"
#include "common/jobstream/JobStreamWriter.h"
#include "common/jobstream/RunLength.h"

namespace klv {
namespace {

constexpr uint64_t kMiB = 1024 * 1024;
constexpr int kRasterPages = 16;
constexpr uint64_t kRasterPageBytes = 64 * kMiB;  // about; the page ends on a whole line
constexpr uint32_t kLinePixels = 12000;           // the 24-inch field at 500 pixels per inch
constexpr int kPolylinePages = 4;
constexpr int kPolylinesPerPage = 625000;        // 2.5 million in the job
constexpr uint64_t kMemcpyBlock = 64 * kMiB;     // well beyond every cache
constexpr uint32_t kRecordBuffer = 2048008 + 8;  // the job runner's record buffer

// Writes the codec's records straight into a file.
class FileSink final : public JobStreamSink {
public:
    explicit FileSink(const std::string& name) : file_(std::fopen(name.c_str(), "wb")) {}
    ~FileSink() {
        if (file_ != nullptr) std::fclose(file_);
    }
    bool Put(const void* data, size_t n) override {
        return file_ != nullptr && std::fwrite(data, 1, n, file_) == n;
    }
    bool Ok() const { return file_ != nullptr; }

private:
    std::FILE* file_;
};

void WritePageHeader(JobStreamSink& sink, int page) {
    WriteTokenHeader(sink);
    WriteTokenRecord(sink, "COMMENT(JOBHEADER)");
    WriteTokenRecord(sink, "JOBNAME(benchmark " + std::to_string(page) + ")");
    WriteTokenRecord(sink, "MACHINEID(41)");
    WriteTokenRecord(sink, "FIELDWIDTH(7112)");
    WriteTokenRecord(sink, "FIELDHEIGHT(4572)");
    PenSettings pens[kPenCount] = {};
    WriteTokenRecord(sink, "PENS(8)", pens, sizeof pens);
    uint32_t powerTable[256] = {};
    WriteTokenRecord(sink, "POWERTABLE()", powerTable, sizeof powerTable);
}

// One page of full-width raster lines; lines alternate in direction, and
// half of each line is dithered (literal bytes in the code), half solid runs.
std::vector<uint8_t> RasterPage(int page) {
    std::vector<uint8_t> bytes;
    ByteVectorSink sink(bytes);
    WritePageHeader(sink, page);
    std::vector<uint8_t> pixels(kLinePixels);
    std::vector<uint8_t> code(RunLengthBound(kLinePixels));
    for (int32_t line = 0; bytes.size() < kRasterPageBytes; ++line) {
        for (uint32_t i = 0; i < kLinePixels; ++i)
            pixels[i] = static_cast<uint8_t>((i / 40 + line) % 2 == 0 ? (i * 7 + line) % 251 : 255);
        WriteScanRecord(sink, PlaceScanLine(0, 32 * line, line % 2 == 0, true, 12000), pixels.data(),
                        kLinePixels, code.data());
    }
    WriteEndRecord(sink);
    return bytes;
}

struct JobFiles {
    std::string raster;
    std::string polylines;
    uint64_t rasterBytes = 0;
    uint64_t polylineBytes = 0;
    bool ok = false;

    JobFiles() {
        const std::filesystem::path folder = std::filesystem::temp_directory_path();
        raster = (folder / "klv_bench_raster.job").string();
        polylines = (folder / "klv_bench_polylines.job").string();
        ok = WriteRaster() && WritePolylines();
    }
    ~JobFiles() {
        std::remove(raster.c_str());
        std::remove(polylines.c_str());
    }

    bool WriteRaster() {
        FileSink sink(raster);
        bool written = sink.Ok();
        for (int page = 0; page < kRasterPages && written; ++page) {
            const std::vector<uint8_t> bytes = RasterPage(page);
            written = sink.Put(bytes.data(), bytes.size());
            rasterBytes += bytes.size();
        }
        return written;
    }

    bool WritePolylines() {
        FileSink sink(polylines);
        std::vector<uint8_t> bytes;
        ByteVectorSink page(bytes);
        bool written = sink.Ok();
        for (int p = 0; p < kPolylinePages && written; ++p) {
            bytes.clear();
            WritePageHeader(page, p);
            for (int32_t i = 0; i < kPolylinesPerPage; ++i) {
                const PolylinePoint points[2] = {{16 * i, 16 * p}, {16 * i + 160, 16 * p + 160}};
                WritePolylineRecord(page, points, 2);
            }
            WriteEndRecord(page);
            written = sink.Put(bytes.data(), bytes.size());
            polylineBytes += bytes.size();
        }
        return written;
    }
};

const JobFiles& Files() {
    static const JobFiles files;
    return files;
}

void BM_Memcpy(benchmark::State& state) {
    const uint64_t total = Files().rasterBytes;
    std::vector<uint8_t> from(kMemcpyBlock, 1);
    std::vector<uint8_t> to(kMemcpyBlock, 0);
    for (auto _ : state) {
        for (uint64_t done = 0; done < total; done += kMemcpyBlock) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(kMemcpyBlock, total - done));
            std::memcpy(to.data(), from.data(), n);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
}

bool FindPages(const std::string& file, std::vector<JobPageStart>& pages) {
    PJP reader(file, nullptr, 0);
    return reader.PaginateMetaFile(pages);
}

void BM_RasterFindPages(benchmark::State& state) {
    const JobFiles& files = Files();
    std::vector<JobPageStart> pages;
    for (auto _ : state) {
        if (!FindPages(files.raster, pages) || pages.size() != kRasterPages - 1) {
            state.SkipWithError("pages not found");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.rasterBytes));
}

// The job runner's reading: each page's window mapped, its header applied,
// then every record copied out in turn.
void BM_RasterFindPagesAndWalk(benchmark::State& state) {
    const JobFiles& files = Files();
    std::vector<uint8_t> record(kRecordBuffer);
    std::vector<JobPageStart> pages;
    uint64_t records = 0;
    for (auto _ : state) {
        if (!FindPages(files.raster, pages)) {
            state.SkipWithError("pages not found");
            return;
        }
        for (size_t page = 0; page <= pages.size(); ++page) {
            const uint64_t from = page == 0 ? 0 : pages[page - 1].offset;
            const uint64_t to = page < pages.size() ? pages[page].offset : files.rasterBytes;
            PJP reader(files.raster, nullptr, 0);
            if (!reader.MapJobFile(static_cast<uint32_t>(to - from), from) || !reader.ParseHeader()) {
                state.SkipWithError("page not mapped");
                return;
            }
            uint32_t length = 0;
            while (reader.ReadNextToken(record.data(), kRecordBuffer, &length) != TokenEndOfData) {
                if (length == 0) {
                    state.SkipWithError("record not read");
                    return;
                }
                ++records;
            }
            reader.UnmapJobFile();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.rasterBytes));
    state.counters["records"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}

void BM_PolylinesFindPages(benchmark::State& state) {
    const JobFiles& files = Files();
    std::vector<JobPageStart> pages;
    for (auto _ : state) {
        if (!FindPages(files.polylines, pages) || pages.size() != kPolylinePages - 1) {
            state.SkipWithError("pages not found");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.polylineBytes));
    state.counters["records"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPolylinePages * kPolylinesPerPage,
                           benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RasterFindPages)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RasterFindPagesAndWalk)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PolylinesFindPages)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Prints the usual table, then each reader's speed as a share of memcpy's,
// from the wall-clock time of each benchmark's run (or the median run).
class ShareReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            seconds_[run.run_name.function_name] = run.GetAdjustedRealTime() / 1000.0;  // reported in ms
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const JobFiles& files = Files();
        const std::map<std::string, uint64_t> bytes = {{"BM_Memcpy", files.rasterBytes},
                                                       {"BM_RasterFindPages", files.rasterBytes},
                                                       {"BM_RasterFindPagesAndWalk", files.rasterBytes},
                                                       {"BM_PolylinesFindPages", files.polylineBytes}};
        const auto speed = [&](const std::string& name) {
            const auto time = seconds_.find(name);
            return time == seconds_.end() || time->second <= 0 ? 0.0 : bytes.at(name) / time->second;
        };
        const double memcpy = speed("BM_Memcpy");
        if (memcpy <= 0) return;
        for (const auto& [name, seconds] : seconds_) {
            if (name == "BM_Memcpy" || bytes.count(name) == 0) continue;
            std::printf("%-26s %8.1f ms %8.1f MB/s = %5.1f%% of memcpy (%.1f MB/s)\n", name.c_str(),
                        seconds * 1000, speed(name) / 1e6, 100.0 * speed(name) / memcpy, memcpy / 1e6);
        }
    }

private:
    std::map<std::string, double> seconds_;
};

}  // namespace
}  // namespace klv

// Unless told otherwise (flags given later win), five repetitions in random
// order, so that memcpy and the readers share whatever else the machine is
// doing; medians are compared.
int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions, interleaving, aggregates});
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!klv::Files().ok) {
        std::fprintf(stderr, "cannot write the benchmark jobs into the temporary folder\n");
        return 1;
    }
    klv::ShareReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
