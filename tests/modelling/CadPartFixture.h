#pragma once

// A scene (in a hidden frame) whose CAD parts the modelling tests make from kernel shapes, with the
// measures the tests take of the results.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GProp_GProps.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "scene/CadObject.h"
#include "scene/CadShape.h"
#include "scene/PickedFace.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "support/TestSupport.h"

namespace zeblin::test {

inline double Volume(const TopoDS_Shape& shape) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

inline int CountOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum type) {
    int count = 0;
    for (TopExp_Explorer it(shape, type); it.More(); it.Next()) ++count;
    return count;
}

// True when the point lies inside one of the shape's solids.
inline bool InMaterial(const TopoDS_Shape& shape, double x, double y, double z) {
    for (TopExp_Explorer solids(shape, TopAbs_SOLID); solids.More(); solids.Next()) {
        BRepClass3d_SolidClassifier classifier(solids.Current(), gp_Pnt(x, y, z), 1e-7);
        if (classifier.State() == TopAbs_IN) return true;
    }
    return false;
}

inline TopoDS_Shape CentredBox(double dx, double dy, double dz) {
    return BRepPrimAPI_MakeBox(gp_Pnt(-dx / 2, -dy / 2, -dz / 2), dx, dy, dz).Shape();
}

class CadPartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        window = new wxFrame(nullptr, wxID_ANY, "parts");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        window->SetSizer(sizer);
        scene = std::make_unique<Scene3D>(window, sizer, nullptr);
    }
    void TearDown() override {
        scene.reset();
        if (window) window->Destroy();
    }

    // A CAD part of the scene showing the shape, with a shape id as an added part gets.
    std::shared_ptr<SceneData> Part(const TopoDS_Shape& shape) {
        auto part = std::make_shared<SceneData>(scene.get());
        MakeCadObject(*part, shape);
        part->cadShape->SetId(++scene->shapeIdCounter);
        return part;
    }

    // A triangle mesh without a CAD shape.
    std::shared_ptr<SceneData> Mesh() {
        auto poly = vtkSmartPointer<vtkPolyData>::New();
        vtkNew<vtkPoints> points;
        points->InsertNextPoint(0, 0, 0);
        points->InsertNextPoint(4, 0, 0);
        points->InsertNextPoint(0, 3, 1);
        poly->SetPoints(points);
        const vtkIdType triangle[3] = {0, 1, 2};
        poly->Allocate(1);
        poly->InsertNextCell(VTK_TRIANGLE, 3, triangle);
        auto mesh = std::make_shared<SceneData>(scene.get());
        mesh->InitFromPointSet(poly);
        return mesh;
    }

    // The pick of the part's face whose centre of mass is at (x, y, z), with the given normal, as face
    // picking leaves it.
    static PickedFace FacePick(const std::shared_ptr<SceneData>& part, double x, double y, double z,
                               const double normal[3]) {
        PickedFace pick;
        for (int64_t id : part->cadShape->GetIdsOfType(TopAbs_FACE)) {
            GProp_GProps props;
            BRepGProp::SurfaceProperties(part->cadShape->GetSubShape(id), props);
            if (props.CentreOfMass().Distance(gp_Pnt(x, y, z)) < 1e-6) pick.subShapeId = id;
        }
        EXPECT_GT(pick.subShapeId, 0) << "no face centred at " << x << " " << y << " " << z;
        pick.object = part;
        pick.shapeId = part->cadShape->GetId();
        for (int i = 0; i < 3; ++i) {
            pick.normal[i] = normal[i];
            pick.centre[i] = i == 0 ? x : i == 1 ? y : z;
        }
        pick.valid = true;
        return pick;
    }

    wxFrame* window = nullptr;
    std::unique_ptr<Scene3D> scene;
};

}  // namespace zeblin::test
