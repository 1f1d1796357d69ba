#pragma once

// The cells the readers give a point cloud: one vertex per point, in point order.

#include <vtkCellArray.h>
#include <vtkIdTypeArray.h>
#include <vtkNew.h>
#include <vtkSmartPointer.h>

inline vtkSmartPointer<vtkCellArray> PointOrderVertices(vtkIdType points) {
    vtkNew<vtkIdTypeArray> conn, offsets;
    conn->SetNumberOfTuples(points);
    offsets->SetNumberOfTuples(points + 1);
    for (vtkIdType i = 0; i <= points; ++i) {
        if (i < points) conn->SetValue(i, i);
        offsets->SetValue(i, i);
    }
    auto verts = vtkSmartPointer<vtkCellArray>::New();
    verts->SetData(offsets, conn);
    return verts;
}
