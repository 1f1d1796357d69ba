// Delimited-text point files: our reader against pandas read_csv (Debian's python3-pandas, see
// README.md) and against the floor of reading the file into memory and parsing every number with
// fast_float on one thread, all in one run on the same file.
// Files: ZEBLIN_BENCH_DIR (default /tmp) holds points_2m.csv and points_10m.csv, generated on first use
// (X, Y, Z and three float fields), and points_2m_quoted.csv, the same rows with every field quoted.
// Memory: PeakMemory runs one parse in a child process (this program started again with --peak FILE)
// and reports the child's peak resident size above what it held before the parse ("peak_MB"), the
// final arrays ("arrays_MB") and their ratio ("peak_per_arrays", at most 2 is the aim).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <fast_float/fast_float.h>
#include <vtkAbstractArray.h>
#include <vtkPoints.h>

#include "import/DelimitedTextReader.h"
#include "import/Readers.h"
#include "scene/Profile.h"
#include "scene/SceneData.h"

namespace {

class SilentReporter : public ReaderReporter {
  public:
    void Error(const wxString& m) override { fprintf(stderr, "error: %s\n", m.utf8_str().data()); }
    void Log(const wxString&) override {}
    bool AskToContinue(const wxString&, const wxString&) override { return true; }
    void StartProgress(const wxString&, const wxString&, int) override {}
    bool UpdateProgress(int, const wxString&) override { return true; }
    void EndProgress() override {}
    void Yield() override {}
};

// quoted: every name and value in double quotes, as pandas writes with QUOTE_ALL.
std::string BenchFile(int64_t rows, bool quoted = false) {
    const char* dir = std::getenv("ZEBLIN_BENCH_DIR");
    std::string path = std::string(dir ? dir : "/tmp") + "/points_" + std::to_string(rows / 1000000) + "m" +
                       (quoted ? "_quoted" : "") + ".csv";
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && st.st_size > 0) return path;
    FILE* f = fopen(path.c_str(), "w");
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> coord(-1000.0, 1000.0), value(0.0, 10.0);
    fputs(quoted ? "\"X\",\"Y\",\"Z\",\"P\",\"T\",\"V\"\n" : "X,Y,Z,P,T,V\n", f);
    const char* row = quoted ? "\"%.6f\",\"%.6f\",\"%.6f\",\"%.6f\",\"%.6f\",\"%.6f\"\n"
                             : "%.6f,%.6f,%.6f,%.6f,%.6f,%.6f\n";
    for (int64_t i = 0; i < rows; ++i)
        fprintf(f, row, coord(rng), coord(rng), coord(rng), value(rng), value(rng), value(rng));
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

long MaxRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double ArraysBytes(const DelimitedTextResult& result) {
    double bytes = 1024.0 * result.points->GetData()->GetActualMemorySize();
    for (auto& c : result.columns)
        if (c.array) bytes += 1024.0 * c.array->GetActualMemorySize();
    return bytes;
}

bool Parse(const std::string& path, DelimitedTextResult& result) {
    SilentReporter reporter;
    DelimitedTextProfile profile;
    profile.name = "Default";
    std::atomic<bool> abort{false};
    ReaderContext ctx(nullptr, true, abort, nullptr, reporter);
    return ParseDelimitedText(ctx, wxString::FromUTF8(path), true, profile, false, 1, result);
}

// The child's side of PeakMemory: "resident-before-KB peak-KB arrays-bytes points".
int PeakChild(const char* path) {
    const long before = ReadKb("VmRSS:");
    DelimitedTextResult result;
    if (!Parse(path, result)) return 1;
    const long peak = std::max(MaxRssKb(), ReadKb("VmHWM:"));
    printf("%ld %ld %.0f %lld\n", before, peak, ArraysBytes(result),
           static_cast<long long>(result.pointCount));
    return 0;
}

// The parse alone: the columns and points the reader fills.
void Reader(benchmark::State& state) {
    std::string path = BenchFile(state.range(0));
    int64_t points = 0;
    for (auto _ : state) {
        DelimitedTextResult result;
        if (!Parse(path, result)) state.SkipWithError("read failed");
        points = result.pointCount;
        benchmark::DoNotOptimize(result.pointCount);
    }
    state.counters["points"] = static_cast<double>(points);
}

// The parse of the same rows with every field in double quotes.
void ReaderQuoted(benchmark::State& state) {
    std::string path = BenchFile(state.range(0), true);
    int64_t points = 0, errors = 0;
    for (auto _ : state) {
        DelimitedTextResult result;
        if (!Parse(path, result)) state.SkipWithError("read failed");
        points = result.pointCount;
        errors = result.errorLines;
        benchmark::DoNotOptimize(result.pointCount);
    }
    state.counters["points"] = static_cast<double>(points);
    state.counters["error_lines"] = static_cast<double>(errors);
}

// The whole reader as a page opens a ".csv" file: the parse, the vertex cells and the object.
void WholeReader(benchmark::State& state) {
    std::string path = BenchFile(state.range(0));
    SilentReporter reporter;
    auto profile = std::make_shared<Profile>();
    for (auto _ : state) {
        std::atomic<bool> abort{false};
        ReaderContext ctx(nullptr, true, abort, profile, reporter);
        SceneDataList objects;
        if (!ReadDelimitedTextFile(ctx, true, wxString::FromUTF8(path), "", false, 1, objects))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(objects.size());
    }
}

void PeakMemory(benchmark::State& state) {
    std::string path = BenchFile(state.range(0));
    double before = 0, peak = 0, arrays = 0;
    for (auto _ : state) {
        std::string cmd = "/proc/" + std::to_string(getpid()) + "/exe --peak " + path;
        FILE* p = popen(cmd.c_str(), "r");
        long long points = 0;
        if (!p || fscanf(p, "%lf %lf %lf %lld", &before, &peak, &arrays, &points) != 4) {
            if (p) pclose(p);
            state.SkipWithError("child failed");
            return;
        }
        pclose(p);
    }
    const double peakMb = (peak - before) / 1024.0, arraysMb = arrays / (1024.0 * 1024.0);
    state.counters["peak_MB"] = peakMb;
    state.counters["arrays_MB"] = arraysMb;
    state.counters["peak_per_arrays"] = arraysMb > 0 ? peakMb / arraysMb : 0;
}

// The parse floor: the file read into memory, then every number parsed with fast_float on one thread.
// Argument 1: 0 reads into a new buffer each time, as the definition has it; 1 reuses one buffer whose
// pages are already mapped, which leaves out the cost of first touching new memory (large on virtual
// machines whose host backs guest memory lazily).
void Floor(benchmark::State& state) {
    std::string path = BenchFile(state.range(0));
    const bool warm = state.range(1) != 0;
    std::vector<char> kept;
    for (auto _ : state) {
        std::vector<char> fresh;
        std::vector<char>& data = warm ? kept : fresh;
        {
            FILE* f = fopen(path.c_str(), "rb");
            fseek(f, 0, SEEK_END);
            const size_t size = static_cast<size_t>(ftell(f));
            if (warm && data.size() != size) {
                state.PauseTiming();
                data.assign(size, 0);
                state.ResumeTiming();
            }
            data.resize(size);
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
BENCHMARK(ReaderQuoted)->Arg(2000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WholeReader)->Arg(2000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PeakMemory)->Arg(2000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Floor)
    ->Args({2000000, 0})
    ->Args({2000000, 1})
    ->Args({10000000, 0})
    ->Args({10000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(Pandas)->Arg(2000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) return PeakChild(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
