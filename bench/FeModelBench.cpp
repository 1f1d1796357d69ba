// A finite-element model of 100 × 100 × 100 hexahedra (1,030,301 nodes) as ".fe" text and as a
// legacy ASCII ".vtk" unstructured grid: our parse against VTK's unstructured-grid reader, and our
// whole mesh reader against that reader plus the geometry filter (merging off) that both need.
// Its nodal results, 5 steps of 5 columns, against our delimited-text reader on the same rows as CSV
// and against VTK's delimited-text reader on one step's rows.
// A model that repeats one hexahedron 10,000 times (and 40,000) against one of 10,000 distinct ones
// (100 × 10 × 10), both through our whole mesh reader; and VTK's geometry filter alone on 2,000 and
// 4,000 copies, which it takes quadratic time over.
// The files go to /tmp and are kept for the next run.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <vtkCellArray.h>
#include <vtkCellType.h>
#include <vtkDelimitedTextReader.h>
#include <vtkGeometryFilter.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkTable.h>
#include <vtkUnstructuredGrid.h>
#include <vtkUnstructuredGridReader.h>
#include <vtkUnstructuredGridWriter.h>

#include "import/QRNReader.h"
#include "import/ReaderContext.h"
#include "import/Readers.h"
#include "scene/Profile.h"
#include "scene/SceneData.h"
#include "QuietReporter.h"

namespace {

// The names of the generated files contain "hexa100" whatever this value is, and existing files
// are reused, so after changing it delete the old files in /tmp.
constexpr int kCells = 100;         // per side
constexpr int kNodes = kCells + 1;  // per side
constexpr int kSteps = 5;
// The cast on the first factor makes the whole product 64-bit: 101 × 101 × 101 = 1,030,301.
constexpr int64_t kNodeCount = int64_t(kNodes) * kNodes * kNodes;

// Node numbers start at 1 and run fastest along i, then j, then k, the order in which FeFile
// writes its nodes. NodeId(1, 2, 3) is 1 + 1 + 101 × (2 + 101 × 3) = 30807, and the last node,
// NodeId(100, 100, 100), is kNodeCount. VTK ids start at 0, so VtkFile subtracts 1.
int64_t NodeId(int i, int j, int k) {
    return 1 + i + int64_t(kNodes) * (j + int64_t(kNodes) * k);
}

// Tests only that the file opens for reading, not what it holds. A change to one of the generators
// below takes effect only once its old file is deleted.
bool Exists(const std::string& path) {
    std::ifstream in(path);
    return bool(in);
}

// Appends text to a large buffer written in pieces.
class Output {
  public:
    explicit Output(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {}
    // The last piece is written only here. The generators hold their Output as a local, so the
    // file is complete and closed before the caller gets the path.
    ~Output() {
        Flush();
        if (file_) std::fclose(file_);
    }
    // Only this overload checks the buffer size. The numeric ones just append, which is enough
    // because every row ends with a text Put, so the buffer passes 4 MiB by no more than a few
    // characters before it is written.
    void Put(const char* text) {
        while (*text) buffer_ += *text++;
        if (buffer_.size() > (1u << 22)) Flush();
    }
    // The longest 64-bit value takes 20 characters with its sign, so 24 suffice. to_chars writes
    // no terminating zero, hence the length taken from r.ptr.
    void Put(int64_t v) {
        char digits[24];
        auto r = std::to_chars(digits, digits + sizeof digits, v);
        buffer_.append(digits, r.ptr);
    }
    // Always two decimals, so 0.7 becomes "0.70". The result must fit in 32 characters, as the
    // error code is not looked at; the largest value written here is 1004.00, a stress in PutRow.
    void Put(double v) {
        char digits[32];
        auto r = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, 2);
        buffer_.append(digits, r.ptr);
    }

  private:
    // Without an open file the text is dropped, so the buffer still stays bounded.
    void Flush() {
        if (file_ && !buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
        buffer_.clear();
    }
    std::FILE* file_;
    std::string buffer_;
};

// The static makes the check and any writing happen once per process, at the first call. Callers
// make that call before their timing loop or with the timer paused, so writing the file is not
// measured.
const std::string& FeFile() {
    static const std::string path = [] {
        const std::string p = "/tmp/zeblin-bench-hexa100.fe";
        if (Exists(p)) return p;
        Output out(p);
        out.Put("// 100 x 100 x 100 hexahedra\n");
        for (int k = 0; k < kNodes; ++k)
            for (int j = 0; j < kNodes; ++j)
                for (int i = 0; i < kNodes; ++i) {
                    // Node (1, 2, 3) becomes "node 30807 0.01 0.03 0.02": its k coordinate comes
                    // before its j coordinate.
                    out.Put("node ");
                    out.Put(NodeId(i, j, k));
                    // x, then the file's second coordinate is z, its third y.
                    for (double c : {i * 0.01, k * 0.01, j * 0.01}) {
                        out.Put(" ");
                        out.Put(c);
                    }
                    out.Put("\n");
                }
        int64_t element = 0;
        for (int k = 0; k < kCells; ++k)
            for (int j = 0; j < kCells; ++j)
                for (int i = 0; i < kCells; ++i) {
                    out.Put("hexa8 ");
                    out.Put(++element);
                    out.Put(" 1");
                    // The corners run with di fastest, then dj, then dk, so they do not go round a
                    // face as VTK's do. The first element's corners are 1 2 102 103 10202 10203
                    // 10303 10304.
                    for (int dk = 0; dk < 2; ++dk)
                        for (int dj = 0; dj < 2; ++dj)
                            for (int di = 0; di < 2; ++di) {
                                out.Put(" ");
                                out.Put(NodeId(i + di, j + dj, k + dk));
                            }
                    out.Put("\n");
                }
        return p;
    }();
    return path;
}

// The same model as VTK's legacy ASCII grid, the corners in VTK's order.
const std::string& VtkFile() {
    static const std::string path = [] {
        const std::string p = "/tmp/zeblin-bench-hexa100.vtk";
        if (Exists(p)) return p;
        vtkNew<vtkPoints> points;
        points->SetDataTypeToFloat();
        points->SetNumberOfPoints(kNodeCount);
        for (int k = 0; k < kNodes; ++k)
            for (int j = 0; j < kNodes; ++j)
                for (int i = 0; i < kNodes; ++i)
                    points->SetPoint(NodeId(i, j, k) - 1, i * 0.01, j * 0.01, k * 0.01);
        vtkNew<vtkUnstructuredGrid> grid;
        grid->SetPoints(points);
        grid->Allocate(int64_t(kCells) * kCells * kCells);
        for (int k = 0; k < kCells; ++k)
            for (int j = 0; j < kCells; ++j)
                for (int i = 0; i < kCells; ++i) {
                    // VTK wants the corners going round the lower face and then round the upper
                    // one, so the third and fourth of each face are swapped against the ".fe"
                    // order. The first cell is 0 1 102 101 10201 10202 10303 10302.
                    const vtkIdType ids[8] = {NodeId(i, j, k) - 1,
                                              NodeId(i + 1, j, k) - 1,
                                              NodeId(i + 1, j + 1, k) - 1,
                                              NodeId(i, j + 1, k) - 1,
                                              NodeId(i, j, k + 1) - 1,
                                              NodeId(i + 1, j, k + 1) - 1,
                                              NodeId(i + 1, j + 1, k + 1) - 1,
                                              NodeId(i, j + 1, k + 1) - 1};
                    grid->InsertNextCell(VTK_HEXAHEDRON, 8, ids);
                }
        vtkNew<vtkUnstructuredGridWriter> writer;
        writer->SetInputData(grid);
        writer->SetFileName(p.c_str());
        // Text rather than binary, so that both readers have numbers to parse.
        writer->SetFileTypeToASCII();
        writer->Write();
        return p;
    }();
    return path;
}

// One result row: node, three displacements, a stress.
void PutRow(Output& out, int64_t node, int step) {
    out.Put(node);
    // Node 1234 at step 2 gives "1234, 0.02, -0.04, 0.70, 236.00": 1234 % 97 is 70, and 1234 %
    // 1000 + 2 is 236. Both result formats take their rows from here, which keeps the text the
    // readers parse identical.
    for (double v : {step * 0.01, -step * 0.02, (node % 97) * 0.01, double(node % 1000) + step}) {
        out.Put(", ");
        out.Put(v);
    }
    out.Put("\n");
}

const std::string& OutFile() {
    static const std::string path = [] {
        const std::string p = "/tmp/zeblin-bench-hexa100.out";
        if (Exists(p)) return p;
        Output out(p);
        out.Put("results\n\nnode_result, dispx, dispy, dispz, stress\n");
        for (int s = 1; s <= kSteps; ++s) {
            out.Put("time/step ");
            // The cast selects the integer overload. A plain int converts equally well to int64_t
            // and to double, so the call would be ambiguous.
            out.Put(int64_t(s));
            out.Put("\n");
            for (int64_t n = 1; n <= kNodeCount; ++n) PutRow(out, n, s);
            out.Put("\n");
        }
        return p;
    }();
    return path;
}

// The same rows as CSV: all steps, or the first step's only.
std::string CsvFile(int steps) {
    // The step count is part of the name, so the one-step and five-step files exist side by side.
    const std::string p = "/tmp/zeblin-bench-hexa100-" + std::to_string(steps) + ".csv";
    if (Exists(p)) return p;
    Output out(p);
    out.Put("N,X,Y,Z,stress\n");
    // The steps follow one another with no line or column to tell them apart, so in the five-step
    // file each node number occurs five times.
    for (int s = 1; s <= steps; ++s)
        for (int64_t n = 1; n <= kNodeCount; ++n) PutRow(out, n, s);
    return p;
}

// What a reader call needs around it. The context is built from the two members above it, and
// members are initialised in the order of declaration, so it has to stay last.
struct Quiet {
    QuietReporter reporter;
    std::atomic<bool> abort{false};
    ReaderContext context{nullptr, true, abort, std::make_shared<Profile>(), reporter};
};

void BM_FeQrnReaderRead(benchmark::State& state) {
    const std::string& path = FeFile();
    for (auto _ : state) {
        QRNReader reader;
        if (reader.Read(path) != 0) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(reader.nodes.size());
    }
}

void BM_FeVtkUnstructuredGridReader(benchmark::State& state) {
    const std::string& path = VtkFile();
    for (auto _ : state) {
        // A new reader each time: a second Update on the same one would find its output up to date
        // and read nothing.
        vtkNew<vtkUnstructuredGridReader> reader;
        reader->SetFileName(path.c_str());
        reader->Update();
        benchmark::DoNotOptimize(reader->GetOutput()->GetNumberOfCells());
    }
}

// On a grid read afresh (untimed) each time: the filter builds the grid's cell links, which a second
// run on the same grid would find made.
void BM_FeVtkGeometryFilter(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        vtkNew<vtkUnstructuredGridReader> reader;
        reader->SetFileName(VtkFile().c_str());
        reader->Update();
        state.ResumeTiming();
        vtkNew<vtkGeometryFilter> filter;
        filter->SetInputData(reader->GetOutput());
        filter->SetMerging(false);
        filter->Update();
        benchmark::DoNotOptimize(filter->GetOutput()->GetNumberOfPolys());
    }
}

void BM_FeReadFeFileAsMesh(benchmark::State& state) {
    const wxString path = wxString::FromUTF8(FeFile());
    Quiet q;
    for (auto _ : state) {
        SceneDataList objects;
        if (!ReadFeFileAsMesh(q.context, true, path, "", objects)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(objects.size());
    }
}

// Read once, at the first call, and kept until the program ends. A read that yields no object
// leaves a null pointer, which is kept as well and not retried, so callers have to test for it.
const std::shared_ptr<SceneData>& Mesh() {
    static const std::shared_ptr<SceneData> mesh = [] {
        Quiet q;
        SceneDataList objects;
        ReadFeFileAsMesh(q.context, true, wxString::FromUTF8(FeFile()), "", objects);
        return objects.empty() ? nullptr : objects[0];
    }();
    return mesh;
}

// Linux gives ru_maxrss in KiB. It is the high-water mark of the whole process and never falls, so
// it includes the mesh and whatever benchmarks ran earlier; run one benchmark alone to get its own
// figure.
long PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void BM_OutReadNodalResultsFile(benchmark::State& state) {
    const wxString path = wxString::FromUTF8(OutFile());
    const std::shared_ptr<SceneData>& mesh = Mesh();
    // This does not leave the function. It makes the loop below run zero times, so the reader is
    // not called with a null mesh, but the counters after the loop are still set.
    if (!mesh) state.SkipWithError("no mesh");
    Quiet q;
    double stepMb = 0;
    for (auto _ : state) {
        SceneDataList objects;
        if (!ReadNodalResultsFile(q.context, path, "", objects, mesh)) state.SkipWithError("read failed");
        // Reset in each iteration, so that the counter shows one read's steps and not the sum over
        // all iterations.
        stepMb = 0;
        // VTK reports the size in KiB. An array shared by several steps is counted once for each
        // of them.
        for (const auto& step : objects) stepMb += step->dataSet->GetActualMemorySize() / 1024.0;
        benchmark::DoNotOptimize(objects.size());
    }
    state.counters["stepsMB"] = stepMb;
    state.counters["meshMB"] = mesh ? mesh->dataSet->GetActualMemorySize() / 1024.0 : 0;
    state.counters["peakRssMB"] = double(PeakRssMb());
}

void BM_OutDelimitedTextSameRows(benchmark::State& state) {
    const wxString path = wxString::FromUTF8(CsvFile(kSteps));
    Quiet q;
    for (auto _ : state) {
        SceneDataList objects;
        if (!ReadDelimitedTextFile(q.context, true, path, "", false, 1, objects))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(objects.size());
    }
}

void BM_OutVtkDelimitedTextReaderOneStep(benchmark::State& state) {
    const std::string path = CsvFile(1);
    for (auto _ : state) {
        vtkNew<vtkDelimitedTextReader> reader;
        reader->SetFileName(path.c_str());
        reader->SetHaveHeaders(true);
        // Without this the reader leaves every column as strings, and turning them into numbers
        // would be missing from the comparison.
        reader->SetDetectNumericColumns(true);
        reader->Update();
        benchmark::DoNotOptimize(reader->GetOutput()->GetNumberOfRows());
    }
}

void BM_OutReadNodalResultsOneStep(benchmark::State& state) {
    // The first step only: the same rows as the one-step CSV.
    static const std::string path = [] {
        const std::string p = "/tmp/zeblin-bench-hexa100-1.out";
        if (Exists(p)) return p;
        Output out(p);
        out.Put("results\n\nnode_result, dispx, dispy, dispz, stress\ntime/step 1\n");
        for (int64_t n = 1; n <= kNodeCount; ++n) PutRow(out, n, 1);
        return p;
    }();
    const std::shared_ptr<SceneData>& mesh = Mesh();
    if (!mesh) state.SkipWithError("no mesh");
    Quiet q;
    for (auto _ : state) {
        SceneDataList objects;
        if (!ReadNodalResultsFile(q.context, wxString::FromUTF8(path), "", objects, mesh))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(objects.size());
    }
}

// A model of count hexahedra: all on the same eight nodes, or distinct ones in a block of 100 along x
// and rows of 10 × 10.
std::string HexModelFile(int count, bool coincident) {
    const std::string p = "/tmp/zeblin-bench-hexa-" + std::string(coincident ? "coincident-" : "distinct-") +
                          std::to_string(count) + ".fe";
    if (Exists(p)) return p;
    Output out(p);
    // A distinct model fills whole layers of 100 × 10, so its count must be a multiple of 1000.
    // 10,000 gives nz = 10 and 101 × 11 × 11 = 12,221 nodes. With 1500, nz would be 1 and the
    // elements from the 1001st on would name nodes that were not written.
    const int nx = coincident ? 1 : 100, ny = coincident ? 1 : 10, nz = coincident ? 1 : count / 1000;
    int64_t number = 0;
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i) {
                out.Put("node ");
                out.Put(++number);
                for (double c : {i * 1.0, k * 1.0, j * 1.0}) {
                    out.Put(" ");
                    out.Put(c);
                }
                out.Put("\n");
            }
    // The same numbering as NodeId, but for this block's size; it must match the order in which
    // the loop above counts its nodes.
    auto id = [&](int i, int j, int k) { return int64_t(1 + i + (nx + 1) * (j + (ny + 1) * k)); };
    for (int e = 0; e < count; ++e) {
        // Splits the element's index into its place in the block: e = 1234 gives i = 34, j = 12 %
        // 10 = 2 and k = 1. For the coincident model all three stay 0, so each element lists nodes
        // 1 to 8 and only its number differs.
        const int i = coincident ? 0 : e % nx, j = coincident ? 0 : e / nx % ny,
                  k = coincident ? 0 : e / (nx * ny);
        out.Put("hexa8 ");
        out.Put(int64_t(e + 1));
        out.Put(" 1");
        for (int dk = 0; dk < 2; ++dk)
            for (int dj = 0; dj < 2; ++dj)
                for (int di = 0; di < 2; ++di) {
                    out.Put(" ");
                    out.Put(id(i + di, j + dj, k + dk));
                }
        out.Put("\n");
    }
    return p;
}

// range(0): the hexahedra, range(1): 1 when they are all one.
void BM_FeReadFeFileAsMeshHexahedra(benchmark::State& state) {
    const wxString path =
        wxString::FromUTF8(HexModelFile(static_cast<int>(state.range(0)), state.range(1) != 0));
    Quiet q;
    vtkIdType polys = 0;
    for (auto _ : state) {
        SceneDataList objects;
        if (!ReadFeFileAsMesh(q.context, true, path, "", objects)) state.SkipWithError("read failed");
        // Overwritten in each iteration; the counter shows the last read's polygons, or 0 when it
        // gave no object.
        polys = objects.empty() ? 0 : vtkPolyData::SafeDownCast(objects[0]->dataSet)->GetNumberOfPolys();
    }
    state.counters["faces_shown"] = static_cast<double>(polys);
}

// The geometry filter alone on count copies of one hexahedron, as the mesh reader ran it before.
void BM_FeVtkGeometryFilterCoincident(benchmark::State& state) {
    vtkNew<vtkPoints> points;
    // The bits of c are the coordinates, x lowest: c = 5 is the point (1, 0, 1).
    for (int c = 0; c < 8; ++c) points->InsertNextPoint(c & 1, (c >> 1) & 1, (c >> 2) & 1);
    // In bit order 2 and 3, like 6 and 7, lie diagonally to their neighbours in VTK's order;
    // swapping each pair makes the corners go round the face.
    const vtkIdType corners[8] = {0, 1, 3, 2, 4, 5, 7, 6};
    for (auto _ : state) {
        // Inserting the copies is not timed. The grid is new each time, because the filter builds
        // cell links on it; the eight points are shared by all runs.
        state.PauseTiming();
        vtkNew<vtkUnstructuredGrid> grid;
        grid->SetPoints(points);
        for (int64_t e = 0; e < state.range(0); ++e) grid->InsertNextCell(VTK_HEXAHEDRON, 8, corners);
        state.ResumeTiming();
        vtkNew<vtkGeometryFilter> filter;
        filter->SetInputData(grid);
        filter->SetMerging(false);
        filter->Update();
        benchmark::DoNotOptimize(filter->GetOutput()->GetNumberOfPolys());
    }
}

}  // namespace

// The first two runs differ only in whether the hexahedra coincide. The third has four times the
// copies of the second, which shows how the time grows with them.
BENCHMARK(BM_FeReadFeFileAsMeshHexahedra)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({40000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
// Twice the copies should take about four times as long if the time is quadratic. The counts are
// kept small and the iterations at one for that reason.
BENCHMARK(BM_FeVtkGeometryFilterCoincident)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
// Real time counts the wait for work done on other threads, which the main thread's CPU time would
// miss. The fixed three iterations keep the library from choosing its own number for these long
// runs.
BENCHMARK(BM_FeQrnReaderRead)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FeVtkUnstructuredGridReader)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FeVtkGeometryFilter)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FeReadFeFileAsMesh)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// Benchmarks run in the order they are registered here, so in a full run peakRssMB already
// includes the peaks of those above.
BENCHMARK(BM_OutReadNodalResultsFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OutDelimitedTextSameRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OutReadNodalResultsOneStep)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OutVtkDelimitedTextReaderOneStep)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_MAIN();
