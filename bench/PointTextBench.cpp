// The point text writer on a 10-million-point step (X, Y, Z, a float and an int field, "%15.7e",
// commas, a header) against numpy's savetxt of the same columns (Debian's python3-numpy; "numpy not
// available" without it) and against a floor: the same bytes made with std::to_chars and written with
// fwrite in large blocks, with nothing else to do. All three write a file in /tmp, removed afterwards.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <vtkFloatArray.h>
#include <vtkIntArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include "PythonTiming.h"
#include "QuietReporter.h"
#include "export/PointTextWriter.h"
#include "scene/FieldInfo.h"
#include "scene/SceneData.h"

namespace {

// Three benchmarks write the same ten million rows to one path. Each takes the points from TheStep
// before its timed loop, writes, puts the file's size in the "bytes" counter and then deletes the
// file, so the size must be read before the removal. Because they share the path, they have to run
// one after another.
constexpr vtkIdType Points = 10000000;
const char* const Path = "/tmp/zeblin-pointtextbench.csv";

// The object keeps the data set alive; the three raw pointers only borrow from its arrays, so they
// hold as long as that data set is neither replaced nor resized.
struct Step {
    std::shared_ptr<SceneData> object;
    vtkFloatArray* f = nullptr;
    vtkIntArray* n = nullptr;
    const float* xyz = nullptr;
};

// Built on the first call and kept in a function-local static, with a non-null object as the sign
// that it is done. The first benchmark to run pays for the build, outside its timed loop.
const Step& TheStep() {
    static Step step;
    if (step.object) return step;
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    points->SetNumberOfPoints(Points);
    vtkNew<vtkFloatArray> f;
    f->SetName("F");
    f->SetNumberOfTuples(Points);
    vtkNew<vtkIntArray> n;
    n->SetName("I");
    n->SetNumberOfTuples(Points);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1000.f, 1000.f);
    std::uniform_int_distribution<int> k(-50000, 50000);
    // The cast relies on the float type set above; the default could be changed elsewhere, and the
    // memory exists only after SetNumberOfPoints.
    auto* p = static_cast<float*>(points->GetData()->GetVoidPointer(0));
    for (vtkIdType i = 0; i < 3 * Points; ++i) p[i] = u(rng);
    for (vtkIdType i = 0; i < Points; ++i) {
        f->SetValue(i, u(rng));
        n->SetValue(i, k(rng));
    }
    poly->SetPoints(points);
    poly->GetPointData()->AddArray(f);
    poly->GetPointData()->AddArray(n);
    step.object = std::make_shared<SceneData>(nullptr);
    step.object->InitFromPointSet(poly);
    (*step.object->fieldTable)["F"] = std::make_unique<FieldInfo>("F", "float", false, "", "Other");
    (*step.object->fieldTable)["I"] = std::make_unique<FieldInfo>("I", "int", true, "", "Other");
    // Taken from the object's own data set, not from the local arrays, so the other benchmarks
    // read what the writer is given. SafeDownCast gives null for another array type.
    step.f = vtkFloatArray::SafeDownCast(step.object->dataSet->GetPointData()->GetArray("F"));
    step.n = vtkIntArray::SafeDownCast(step.object->dataSet->GetPointData()->GetArray("I"));
    step.xyz = static_cast<const float*>(step.object->dataSet->GetPoints()->GetData()->GetVoidPointer(0));
    return step;
}

// Gives 0 when the file is not there, for example when numpy never wrote it.
double FileBytes() {
    struct stat info;
    return ::stat(Path, &info) == 0 ? static_cast<double>(info.st_size) : 0;
}

void Ours(benchmark::State& state) {
    const Step& step = TheStep();
    QuietReporter quiet;
    for (auto _ : state) {
        if (!WritePointTextFile(quiet, step.object.get(), Path, ',', true, false, 0, "%15.7e")) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.counters["bytes"] = FileBytes();
    std::remove(Path);
}

// The bytes of "%15.7e" for one value: to_chars' scientific form of precision 7, right-aligned.
char* Real(char* out, double value) {
    char text[32];
    char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 7).ptr;
    const int length = static_cast<int>(end - text);
    // 1.5 becomes "1.5000000e+00", 13 characters, so two spaces go first; -1.5 has 14 and gets
    // one.
    for (int i = length; i < 15; ++i) *out++ = ' ';
    for (char* c = text; c < end; ++c) *out++ = *c;
    return out;
}

void Floor(benchmark::State& state) {
    const Step& step = TheStep();
    const float* f = step.f->GetPointer(0);
    const int* n = step.n->GetPointer(0);
    for (auto _ : state) {
        std::FILE* file = std::fopen(Path, "w");
        std::vector<char> block(size_t(1) << 20);
        char* out = block.data();
        const std::string header = "X,Y,Z,F,I\n";
        out = std::copy(header.begin(), header.end(), out);
        for (vtkIdType i = 0; i < Points; ++i) {
            // Checked once per row: four reals of 15, four commas, an integer of at most 6
            // characters and the newline make 71 bytes, well under 256.
            if (block.data() + block.size() - out < 256) {
                std::fwrite(block.data(), 1, out - block.data(), file);
                out = block.data();
            }
            out = Real(out, step.xyz[3 * i]);
            *out++ = ',';
            out = Real(out, step.xyz[3 * i + 1]);
            *out++ = ',';
            out = Real(out, step.xyz[3 * i + 2]);
            *out++ = ',';
            out = Real(out, f[i]);
            *out++ = ',';
            out = std::to_chars(out, out + 16, n[i]).ptr;
            *out++ = '\n';
        }
        // Writes the last, partly filled block; without it the final rows would be missing.
        std::fwrite(block.data(), 1, out - block.data(), file);
        std::fclose(file);
    }
    state.counters["bytes"] = FileBytes();
    std::remove(Path);
}

void NumpySavetxt(benchmark::State& state) {
    const Step& step = TheStep();
    // numpy gets the columns in memory as doubles (the int column as integers) and times savetxt alone.
    const std::string input = "/tmp/zeblin-pointtextbench.bin";
    if (std::FILE* out = std::fopen(input.c_str(), "wb")) {
        std::vector<double> row(5);
        for (vtkIdType i = 0; i < Points; ++i) {
            // Floats widen to double exactly, so numpy formats the same values. Five doubles a row
            // make a 400 MB input file.
            row = {step.xyz[3 * i], step.xyz[3 * i + 1], step.xyz[3 * i + 2], step.f->GetValue(i),
                   static_cast<double>(step.n->GetValue(i))};
            std::fwrite(row.data(), sizeof(double), 5, out);
        }
        std::fclose(out);
    }
    const std::string command =
        std::string(
            "/usr/bin/python3 -c \"import sys,time,numpy; a=numpy.fromfile(sys.argv[1]).reshape(-1,5); "
            "t=time.perf_counter(); numpy.savetxt(sys.argv[2], a, fmt=['%15.7e']*4+['%d'], delimiter=',', "
            "header='X,Y,Z,F,I', comments=''); print(time.perf_counter()-t)\" ") +
        input + " " + Path + " 2>/dev/null";
    RunTimedPython(state, command, "numpy not available");
    state.counters["bytes"] = FileBytes();
    std::remove(input.c_str());
    std::remove(Path);
}

}  // namespace

BENCHMARK(Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Floor)->Unit(benchmark::kMillisecond)->Iterations(3);
// Manual time keeps Python's start and the loading of the input out of the figure.
BENCHMARK(NumpySavetxt)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_MAIN();
