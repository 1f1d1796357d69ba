// Delimited-text point files: our reader against pandas read_csv and against the floor of reading the
// file into memory and parsing every number with fast_float on one thread.
// Files: ZEBLIN_BENCH_DIR (default /tmp) holds points_2m.csv and points_10m.csv, generated on first use
// (X, Y, Z and three float fields).
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <fast_float/fast_float.h>
#include <vtkAbstractArray.h>
#include <vtkPoints.h>

#include "import/DelimitedTextReader.h"

namespace {

class SilentReporter : public ReaderReporter {
  public:
    void Error(const wxString& m) override { fprintf(stderr, "error: %s\n", m.utf8_str().data()); }
    void Log(const wxString&) override {}
    void StartProgress(const wxString&, const wxString&) override {}
    bool UpdateProgress(int, const wxString&) override { return true; }
    void EndProgress() override {}
    void Yield() override {}
};

std::string BenchFile(int64_t rows) {
    const char* dir = std::getenv("ZEBLIN_BENCH_DIR");
    std::string path =
        std::string(dir ? dir : "/tmp") + "/points_" + std::to_string(rows / 1000000) + "m.csv";
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && st.st_size > 0) return path;
    FILE* f = fopen(path.c_str(), "w");
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> coord(-1000.0, 1000.0), value(0.0, 10.0);
    fputs("X,Y,Z,P,T,V\n", f);
    for (int64_t i = 0; i < rows; ++i)
        fprintf(f, "%.6f,%.6f,%.6f,%.6f,%.6f,%.6f\n", coord(rng), coord(rng), coord(rng), value(rng),
                value(rng), value(rng));
    fclose(f);
    return path;
}

long ReadKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    return 0;
}

void ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

void Reader(benchmark::State& state) {
    std::string path = BenchFile(state.range(0));
    SilentReporter reporter;
    DelimitedTextProfile profile;
    profile.name = "Default";
    double peakMb = 0, arraysMb = 0;
    for (auto _ : state) {
        ResetPeak();
        long before = ReadKb("VmRSS:");
        std::atomic<bool> abort{false};
        ReaderContext ctx(nullptr, true, abort, nullptr, reporter);
        DelimitedTextResult result;
        if (!ParseDelimitedText(ctx, wxString::FromUTF8(path), true, profile, false, 1, result))
            state.SkipWithError("read failed");
        // The kernel updates the high-water mark lazily; the resident size after the read bounds it below.
        peakMb = (std::max(ReadKb("VmHWM:"), ReadKb("VmRSS:")) - before) / 1024.0;
        double bytes = result.points->GetData()->GetActualMemorySize();
        for (auto& c : result.columns)
            if (c.array) bytes += c.array->GetActualMemorySize();
        arraysMb = bytes / 1024.0;
        benchmark::DoNotOptimize(result.pointCount);
    }
    state.counters["peak_MB"] = peakMb;
    state.counters["arrays_MB"] = arraysMb;
}

void Floor(benchmark::State& state) {
    std::string path = BenchFile(state.range(0));
    for (auto _ : state) {
        std::vector<char> data;
        {
            FILE* f = fopen(path.c_str(), "rb");
            fseek(f, 0, SEEK_END);
            data.resize(ftell(f));
            fseek(f, 0, SEEK_SET);
            if (fread(data.data(), 1, data.size(), f) != data.size()) state.SkipWithError("short read");
            fclose(f);
        }
        const char* p = static_cast<const char*>(std::memchr(data.data(), '\n', data.size())) + 1;
        const char* e = data.data() + data.size();
        double sum = 0;
        while (p < e) {
            float v;
            auto r = fast_float::from_chars(p, e, v);
            sum += v;
            p = r.ptr + 1;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void Pandas(benchmark::State& state) {
    std::string path = BenchFile(state.range(0));
    std::string cmd =
        "/usr/bin/python3 -c \"import sys,time,pandas; t=time.perf_counter(); pandas.read_csv(sys.argv[1]); "
        "print(time.perf_counter()-t)\" " +
        path;
    for (auto _ : state) {
        FILE* p = popen(cmd.c_str(), "r");
        double seconds = -1;
        if (!p || fscanf(p, "%lf", &seconds) != 1) seconds = -1;
        if (p) pclose(p);
        if (seconds < 0) {
            state.SkipWithError("pandas not available");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

}  // namespace

BENCHMARK(Reader)->Arg(2000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Floor)->Arg(2000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Pandas)->Arg(2000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

BENCHMARK_MAIN();
