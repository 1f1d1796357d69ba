// Reading a large RGB PNG and JPEG: VTK's reader alone against the image object reader, libpng alone,
// and the lithophane relief built from a decoded image (its work after decoding, and the plain
// per-pixel loop it replaces, at the smaller size only). Sizes are the image's side in pixels; the
// files go to /tmp and are kept for the next run.
//
// The lithophane run reports its peak memory above the decoded image (peak_MB) beside the bound of
// points, cells and one luminance per pixel (bound_MB).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>

#include <vtkImageData.h>
#include <vtkJPEGReader.h>
#include <vtkJPEGWriter.h>
#include <vtkNew.h>
#include <vtkPNGReader.h>
#include <vtkPNGWriter.h>
#include <vtkPolyData.h>

#include "import/ImageReaders.h"
#include "import/PngDecoder.h"
#include "import/ReaderContext.h"
#include "import/Readers.h"
#include "scene/Profile.h"
#include "QuietReporter.h"
#include "VtkReaderAlone.h"

namespace {

vtkSmartPointer<vtkImageData> Picture(int side) {
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetExtent(0, side - 1, 0, side - 1, 0, 0);
    image->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
    auto* p = static_cast<unsigned char*>(image->GetScalarPointer());
    uint32_t noise = 12345;
    for (vtkIdType y = 0; y < side; ++y)
        for (vtkIdType x = 0; x < side; ++x, p += 3) {
            noise = noise * 1664525u + 1013904223u;
            p[0] = static_cast<unsigned char>(x * 255 / side + (noise >> 28));
            p[1] = static_cast<unsigned char>(y * 255 / side + (noise >> 29));
            p[2] = static_cast<unsigned char>((x + y) & 255);
        }
    return image;
}

template <class Writer>
std::string ImageFile(int side, const char* extension) {
    const std::string path = "/tmp/zeblin-bench-" + std::to_string(side) + "." + extension;
    if (std::ifstream(path).good()) return path;
    vtkNew<Writer> writer;
    writer->SetInputData(Picture(side));
    writer->SetFileName(path.c_str());
    writer->Write();
    return path;
}

std::string Png(int side) {
    return ImageFile<vtkPNGWriter>(side, "png");
}
std::string Jpeg(int side) {
    return ImageFile<vtkJPEGWriter>(side, "jpg");
}

void ImageStack(benchmark::State& state, const std::string& path) {
    QuietReporter reporter;
    std::atomic<bool> abort{false};
    ReaderContext context(nullptr, true, abort, std::make_shared<Profile>(), reporter);
    for (auto _ : state) {
        SceneDataList objects;
        if (!ReadImageAsImageStack(context, wxString::FromUTF8(path), "", objects))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(objects.size());
    }
}

void BM_PngVtkReader(benchmark::State& state) {
    VtkReaderAlone<vtkPNGReader>(state, Png(int(state.range(0))));
}
void BM_PngLibpngAlone(benchmark::State& state) {
    const std::string path = Png(int(state.range(0)));
    for (auto _ : state) {
        PngDecoder decoder;
        if (decoder.Decode(path) != PngDecoder::Result::Decoded) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(decoder.image.Get());
    }
}
void BM_PngImageStack(benchmark::State& state) {
    ImageStack(state, Png(int(state.range(0))));
}
void BM_JpegVtkReader(benchmark::State& state) {
    VtkReaderAlone<vtkJPEGReader>(state, Jpeg(int(state.range(0))));
}
void BM_JpegImageStack(benchmark::State& state) {
    ImageStack(state, Jpeg(int(state.range(0))));
}

long ResidentKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
    return 0;
}

void BM_LithophaneAfterDecode(benchmark::State& state) {
    const std::string path = Png(int(state.range(0)));
    double peakAbove = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PngDecoder decoder;
        decoder.Decode(path);
        vtkSmartPointer<vtkImageData> image = decoder.image;
        decoder.image = nullptr;
        std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak resident size
        const long before = ResidentKiB("VmRSS:");
        state.ResumeTiming();
        vtkSmartPointer<vtkPolyData> relief = BuildLithophane(std::move(image), false, 10);
        benchmark::DoNotOptimize(relief->GetNumberOfPoints());
        state.PauseTiming();
        peakAbove = double(ResidentKiB("VmHWM:") - before) / 1024;
        relief = nullptr;
        state.ResumeTiming();
    }
    const double pixels = double(state.range(0)) * double(state.range(0));
    state.counters["peak_MB"] = peakAbove;
    state.counters["bound_MB"] = pixels * (12 + 8 + 8) / (1024 * 1024);
}

// The relief as the plain loop: the luminance of every window pixel computed again for each point.
void BM_LithophaneLiteralLoop(benchmark::State& state) {
    const int side = int(state.range(0));
    vtkSmartPointer<vtkImageData> image = Picture(side);
    const auto* pixels = static_cast<const unsigned char*>(image->GetScalarPointer());
    for (auto _ : state) {
        std::vector<float> z(size_t(side) * size_t(side));
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y) {
                double sum = 0;
                int count = 0;
                for (int wx = std::max(0, x - 3); wx < std::min(side, x + 3); ++wx)
                    for (int wy = std::max(0, y - 3); wy < std::min(side, y + 3); ++wy) {
                        const unsigned char* p = pixels + 3 * (size_t(wy) * side + wx);
                        sum += 0.587 * p[1] + 0.2989 * p[0] + 0.114 * p[2];
                        ++count;
                    }
                if (count > 1) sum /= count;
                z[size_t(x) * side + y] = float(double(float(double(float(sum)) / 255.0)) * 10);
            }
        benchmark::DoNotOptimize(z.data());
    }
}

}  // namespace

// 8192 is the size of the targets; 2048 runs in seconds on a loaded machine.
BENCHMARK(BM_PngVtkReader)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PngLibpngAlone)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PngImageStack)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_JpegVtkReader)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_JpegImageStack)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LithophaneAfterDecode)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LithophaneLiteralLoop)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
