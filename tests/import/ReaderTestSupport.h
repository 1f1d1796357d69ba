#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <vtkCubeSource.h>
#include <vtkNew.h>
#include <vtkSTLWriter.h>
#include <vtkTriangleFilter.h>

#include "import/ReaderContext.h"
#include "scene/Profile.h"
#include "scene/SceneData.h"
#include "support/FakeReaderReporter.h"
#include "support/TestDataDir.h"

namespace zeblin::test {

// A reader's surroundings without a page: a recording reporter, an abort flag and the built-in profile.
struct ReaderHarness {
    explicit ReaderHarness(bool inThread = true) : context(nullptr, inThread, abort, profile, reporter) {}

    FakeReaderReporter reporter;
    std::atomic<bool> abort{false};
    std::shared_ptr<Profile> profile = std::make_shared<Profile>();
    ReaderContext context;
    SceneDataList objects;
};

// A fixture that another program wrote (tests/import/data/peers/, with the scripts that wrote them).
inline std::string PeerFixture(const std::string& relative) {
    return std::string(TestDataDir()) + "/peers/" + relative;
}

// The names of an object's field table, in its order.
inline std::vector<std::string> FieldNames(const SceneData& object) {
    std::vector<std::string> names;
    if (object.fieldTable)
        for (const auto& entry : *object.fieldTable) names.push_back(entry.first);
    return names;
}

// Writes the unit cube around the origin as twelve triangles, a binary STL file; returns its path.
inline std::string WriteCubeStl(const std::string& path) {
    vtkNew<vtkCubeSource> cube;
    vtkNew<vtkTriangleFilter> triangles;
    triangles->SetInputConnection(cube->GetOutputPort());
    vtkNew<vtkSTLWriter> writer;
    writer->SetInputConnection(triangles->GetOutputPort());
    writer->SetFileName(path.c_str());
    writer->SetFileTypeToBinary();
    writer->Write();
    return path;
}

}  // namespace zeblin::test
