#pragma once

#include <memory>

class CadShape;
class SceneData;
class TopoDS_Shape;

// Whether the display data of a new CAD object is cleaned before it becomes the object's data set.
enum class CadObjectCleaning {
    // The display-mode filter's output as it is: every face on points of its own (the exchange readers).
    None,
    // Coincident points merged (vtkCleanPolyData with its defaults), for shapes made from meshes whose
    // faces share their corners. The point normals go first, since a merged point has no single normal;
    // the cell arrays "CadSubShapeId" and "CadMeshType" stay with their cells.
    MergePoints,
};

// Makes object a CAD object that shows shape: its shape and CadShape, a CadShapeSource fed with the
// CadShape and updated, and a CadDisplayModeFilter on the source's output in the owner scene's shape
// display mode (shaded without an owner). A copy of the filter's output (sharing its arrays) becomes
// the data set through SceneData::InitFromPointSet: bounds, centre, point count and the fields X, Y
// and Z. Sets the surface flag and the object-type text "Object". The shape id is the scene's to give
// when it adds the object. Safe on the loader thread.
void MakeCadObject(SceneData& object, const TopoDS_Shape& shape,
                   CadObjectCleaning cleaning = CadObjectCleaning::None);

// Makes object show another shape in place of its own (a moved, cut or restored shape): the shape and
// cadShape are replaced, a new CadShapeSource feeds the object's display-mode filter (kept, with its
// display mode; a new one in the owner's mode when it has none), and a copy of the filter's output
// becomes the data set through SceneData::SetDataSet, marked modified. The field table stays; bounds,
// centre and flat flag are read again from the new data. The shape takes the owner scene's next id.
void ReplaceCadShape(SceneData& object, const std::shared_ptr<CadShape>& cadShape);
