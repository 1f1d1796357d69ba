// STEP parts opened on an assembly page through the scene, as File > Open does.
#include <gtest/gtest.h>

#include <set>

#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkPolyData.h>
#include <vtkPolyDataAlgorithm.h>
#include <vtkTypeInt64Array.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "import/FileOptionsData.h"
#include "import/ReaderContext.h"
#include "scene/CadDisplayModeFilter.h"
#include "scene/CadShape.h"
#include "scene/CadShapeSource.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "support/CadFixtures.h"
#include "scene/ViewTestSupport.h"
#include "support/TestSupport.h"

using namespace zeblin::test;

namespace {

// How many cells of the data show faces.
int FaceCells(vtkPointSet* data) {
    vtkDataArray* types = data->GetCellData()->GetArray(CadShapeSource::MeshTypeArrayName);
    if (!types) return -1;
    int faces = 0;
    for (vtkIdType c = 0; c < types->GetNumberOfTuples(); ++c)
        faces += types->GetTuple1(c) == static_cast<double>(CadMeshType::Face);
    return faces;
}

}  // namespace

TEST(CadExchangeScene, StepPartsOpenOnAnAssemblyPageWithTheirNamesInTheScenesDisplayMode) {
    ZEBLIN_REQUIRE_DISPLAY();
    TempDir dir;
    const std::string path = dir.File("pump.step");
    ASSERT_TRUE(WriteNamedStep(path, {{Box(0, 0, 0, 1, 1, 1), "Housing"},
                                      {Box(2, 0, 0, 1, 1, 1), "Kühler"},
                                      {Box(4, 0, 0, 1, 1, 1), "Impeller"}}));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "cad");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    frame->SetSizer(sizer);
    {
        LogRecorder log;
        Scene3D scene(frame, sizer, std::make_shared<Profile>());
        FileOptionsData options;
        options.loadIndividualObjects = true;
        auto files = std::make_unique<wxArrayString>();
        files->Add(wxString::FromUTF8(path));
        scene.shapeDisplayMode = CadWireframe;  // a new open starts shaded again
        ASSERT_TRUE(scene.OpenFiles(std::move(files), SceneKind::Assembly, options));
        EXPECT_EQ(scene.shapeDisplayMode.load(), CadShaded);
        ASSERT_EQ(scene.objects.size(), 3u);
        std::set<int64_t> ids;
        const char* names[] = {"Housing", "Kühler", "Impeller"};
        for (size_t i = 0; i < 3; ++i) {
            const SceneData& object = *scene.objects[i];
            EXPECT_EQ(object.partName.utf8_string(), names[i]);
            EXPECT_EQ(object.fileType, "step");
            ASSERT_TRUE(object.cadShape);
            ids.insert(object.cadShape->GetId());
            EXPECT_GT(FaceCells(object.dataSet), 0);
        }
        EXPECT_EQ(ids.size(), 3u);  // the scene numbered each shape
        EXPECT_EQ(ids.count(0), 0u);
        EXPECT_TRUE(scene.hasShapes);

        // A file read into a wireframe scene shows only edges.
        scene.shapeDisplayMode = CadWireframe;
        std::atomic<bool> abort{false};
        SceneDataList objects;
        ASSERT_TRUE(scene.LoadFile(false, wxString::FromUTF8(path), options, abort, nullptr, objects));
        ASSERT_EQ(objects.size(), 3u);
        EXPECT_EQ(FaceCells(objects[0]->dataSet), 0);
        EXPECT_EQ(static_cast<CadDisplayModeFilter*>(objects[0]->displayModeFilter.Get())->GetDisplayMode(),
                  CadWireframe);
    }
    // The reads on this thread showed their progress dialogs: they go now, inside the event loop they
    // were made in, not in a later test's.
    wxTheApp->ProcessIdle();
    frame->Destroy();
    PumpFor(0);
}
