#pragma once

#include <string>

#include <benchmark/benchmark.h>
#include <vtkNew.h>

// VTK's own reader on a file, the alternative the readers' benchmarks are measured beside.
template <class Reader>
void VtkReaderAlone(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        vtkNew<Reader> reader;
        reader->SetFileName(path.c_str());
        reader->Update();
        benchmark::DoNotOptimize(reader->GetOutputDataObject(0));
    }
}
