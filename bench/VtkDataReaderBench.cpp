// Reading large VTK legacy files (10 million points binary, 1 million points ASCII) and a 10-million-
// point ".vtp": VTK's reader alone, our whole reader, and the checks of the file before VTK's reader
// and of its output after it, timed on their own. The files go to /tmp and are kept for the next run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <fstream>
#include <string>

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkGenericDataObjectReader.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataWriter.h>
#include <vtkXMLGenericDataObjectReader.h>
#include <vtkXMLPolyDataWriter.h>

#include "import/ReaderContext.h"
#include "import/Readers.h"
#include "import/VtkFileChecks.h"
#include "import/VtkLegacyFileCheck.h"
#include "import/VtkXmlFileCheck.h"
#include "scene/Profile.h"
#include "scene/SceneData.h"
#include "QuietReporter.h"
#include "VtkReaderAlone.h"

namespace {

// n vertices on a grid with a three-component velocity and a pressure.
vtkSmartPointer<vtkPolyData> Cloud(vtkIdType n) {
    auto cloud = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    points->SetNumberOfPoints(n);
    vtkNew<vtkFloatArray> velocity, pressure;
    velocity->SetName("velocity");
    velocity->SetNumberOfComponents(3);
    velocity->SetNumberOfTuples(n);
    pressure->SetName("pressure");
    pressure->SetNumberOfTuples(n);
    vtkNew<vtkCellArray> vertices;
    for (vtkIdType i = 0; i < n; ++i) {
        // The grid is 1000 by 1000 per layer: 10 million points fill layers z = 0 to 9, 1 million
        // just the layer z = 0.
        const float x = static_cast<float>(i % 1000), y = static_cast<float>((i / 1000) % 1000),
                    z = static_cast<float>(i / 1000000);
        points->SetPoint(i, x, y, z);
        velocity->SetTuple3(i, x, y, z);
        pressure->SetValue(i, x + y);
        // Each point gets its own vertex cell, so there are as many cells as points; &i serves as
        // an id list of length one.
        vertices->InsertNextCell(1, &i);
    }
    cloud->SetPoints(points);
    cloud->SetVerts(vertices);
    cloud->GetPointData()->AddArray(velocity);
    cloud->GetPointData()->AddArray(pressure);
    return cloud;
}

// True when the file can be opened for reading; its content is not looked at.
bool Exists(const std::string& path) {
    return static_cast<bool>(std::ifstream(path));
}

// Writes the file on first need and returns its path. A file already there is used as it is, so
// after a change to Cloud or to the writer settings the old files must be deleted, or the
// benchmarks go on reading the old data.
const std::string& LegacyFile(bool binary) {
    static const std::string binaryPath = "/tmp/zeblin-bench-10m.vtk",
                             asciiPath = "/tmp/zeblin-bench-1m-ascii.vtk";
    const std::string& path = binary ? binaryPath : asciiPath;
    if (!Exists(path)) {
        vtkNew<vtkPolyDataWriter> writer;
        // The writer holds its own reference to the cloud, which therefore outlives the temporary
        // smart pointer.
        writer->SetInputData(Cloud(binary ? 10000000 : 1000000));
        writer->SetFileName(path.c_str());
        // Without this call the writer produces ASCII.
        if (binary) writer->SetFileTypeToBinary();
        writer->Write();
    }
    return path;
}

// Keeps and reuses its file by the same rule as LegacyFile.
const std::string& XmlFile() {
    static const std::string path = "/tmp/zeblin-bench-10m-vertices.vtp";
    if (!Exists(path)) {
        vtkNew<vtkXMLPolyDataWriter> writer;
        writer->SetInputData(Cloud(10000000));
        writer->SetFileName(path.c_str());
        // Appended mode puts the array data in one block after the XML description instead of
        // inside each array's element.
        writer->SetDataModeToAppended();
        writer->Write();
    }
    return path;
}

// The flag picks the reader function and must fit the format of the file at path. The context is
// built once, outside the loop, and serves all iterations; reporter and abort are declared before
// it, so they are destroyed after it.
void OurReader(benchmark::State& state, const std::string& path, bool legacy) {
    QuietReporter reporter;
    std::atomic<bool> abort{false};
    ReaderContext context(nullptr, true, abort, std::make_shared<Profile>(), reporter);
    for (auto _ : state) {
        // Each read starts with an empty list, which is destroyed at the end of its iteration.
        SceneDataList objects;
        const wxString name = wxString::FromUTF8(path);
        if (!(legacy ? ReadVtkFile(context, name, "", false, objects)
                     : ReadVtpFile(context, name, "", false, objects)))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(objects.size());
    }
}

// The checks alone: the file before VTK's reader, its output after it (VTK's reader untimed).
template <class Reader>
void ChecksOnly(benchmark::State& state, const std::string& path, bool legacy) {
    // The measured time is the sum of two stretches around the pause. If the file check takes 200
    // ms, VTK's reader 900 ms and the output check 50 ms, the result is 250 ms.
    for (auto _ : state) {
        std::string reason;
        if (!(legacy ? CheckVtkLegacyFile(path, reason) : CheckVtkXmlFile(path, reason)))
            state.SkipWithError("file check failed");
        state.PauseTiming();
        // The reader is created while the clock is stopped, but it goes out of scope at the end of
        // the iteration, after the clock has been resumed.
        vtkNew<Reader> reader;
        reader->SetFileName(path.c_str());
        reader->Update();
        state.ResumeTiming();
        // Needs the Update above: before it, the reader has no data to hand over.
        if (!CheckVtkDataObject(reader->GetOutputDataObject(0), reason))
            state.SkipWithError("output check failed");
    }
}

// The path is an argument, so a missing file is written before the called function starts its
// loop. This holds for all the benchmarks below.
void BM_LegacyBinaryVtkReaderAlone(benchmark::State& s) {
    VtkReaderAlone<vtkGenericDataObjectReader>(s, LegacyFile(true));
}
void BM_LegacyBinaryOurReader(benchmark::State& s) {
    // The first true asks for the binary file, the second selects the legacy reader.
    OurReader(s, LegacyFile(true), true);
}
void BM_LegacyBinaryChecksOnly(benchmark::State& s) {
    ChecksOnly<vtkGenericDataObjectReader>(s, LegacyFile(true), true);
}
// The ASCII file has a tenth of the binary file's points, so compare these times with each other,
// or per point with the binary ones.
void BM_LegacyAsciiVtkReaderAlone(benchmark::State& s) {
    VtkReaderAlone<vtkGenericDataObjectReader>(s, LegacyFile(false));
}
void BM_LegacyAsciiOurReader(benchmark::State& s) {
    OurReader(s, LegacyFile(false), true);
}
void BM_LegacyAsciiChecksOnly(benchmark::State& s) {
    ChecksOnly<vtkGenericDataObjectReader>(s, LegacyFile(false), true);
}
void BM_XmlVtkReaderAlone(benchmark::State& s) {
    VtkReaderAlone<vtkXMLGenericDataObjectReader>(s, XmlFile());
}
void BM_XmlOurReader(benchmark::State& s) {
    OurReader(s, XmlFile(), false);
}
void BM_XmlChecksOnly(benchmark::State& s) {
    // Reader type and flag are given separately and must agree: the XML reader goes with false,
    // which selects CheckVtkXmlFile.
    ChecksOnly<vtkXMLGenericDataObjectReader>(s, XmlFile(), false);
}

}  // namespace

// One read per run: repeat runs (--benchmark_repetitions) for a median.
BENCHMARK(BM_LegacyBinaryVtkReaderAlone)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
// Wall-clock time includes waiting for the disk and work done on other threads, which the main
// thread's CPU time would leave out.
BENCHMARK(BM_LegacyBinaryOurReader)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LegacyBinaryChecksOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LegacyAsciiVtkReaderAlone)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LegacyAsciiOurReader)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LegacyAsciiChecksOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_XmlVtkReaderAlone)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_XmlOurReader)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_XmlChecksOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_MAIN();
