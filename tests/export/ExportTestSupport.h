#pragma once

// Scene objects for the writer tests, made in memory.

#include <memory>
#include <string>
#include <vector>

#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <wx/filename.h>

#include "scene/SceneData.h"

namespace zeblin::test {

// Two triangles on four points with fractional coordinates (a "," would show under a German locale).
inline vtkSmartPointer<vtkPolyData> TwoTriangles() {
    vtkNew<vtkPoints> points;
    points->InsertNextPoint(0, 0, 0);
    points->InsertNextPoint(1.5, 0, 0);
    points->InsertNextPoint(1.5, 1.25, 0.716);
    points->InsertNextPoint(0, 1.25, 0.25);
    vtkNew<vtkCellArray> polys;
    const vtkIdType a[] = {0, 1, 2}, b[] = {0, 2, 3};
    polys->InsertNextCell(3, a);
    polys->InsertNextCell(3, b);
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    mesh->SetPoints(points);
    mesh->SetPolys(polys);
    return mesh;
}

// Points alone, each a vertex cell.
inline vtkSmartPointer<vtkPolyData> PointCloud(int count) {
    vtkNew<vtkPoints> points;
    vtkNew<vtkCellArray> verts;
    for (int i = 0; i < count; ++i) {
        vtkIdType id = points->InsertNextPoint(i * 0.5, 1, 0);
        verts->InsertNextCell(1, &id);
    }
    auto cloud = vtkSmartPointer<vtkPolyData>::New();
    cloud->SetPoints(points);
    cloud->SetVerts(verts);
    return cloud;
}

inline std::shared_ptr<SceneData> MakeObject(vtkPointSet* data, const std::string& part,
                                             const std::string& source = "/data/model.csv") {
    auto object = std::make_shared<SceneData>(nullptr);
    if (data) object->InitFromPointSet(data);
    object->partName = wxString::FromUTF8(part);
    object->sourceFile = wxFileName(wxString::FromUTF8(source));
    return object;
}

}  // namespace zeblin::test
