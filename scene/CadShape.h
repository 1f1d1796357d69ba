#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include <TopAbs_ShapeEnum.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>
#include <vtkSmartPointer.h>
#include <vtkTypeInt64Array.h>

// A CAD shape as the 3-D view knows it: an Open CASCADE shape with the scene's shape id.
//
// Sub-shapes are numbered once, when the object is made, by their order in TopExp::MapShapes of the
// whole shape (every sub-shape of every type, the shape itself included). The numbers start at 1,
// so 0 never names a sub-shape; the whole shape is sub-shape 1. The same shape always gives the same
// numbers, which is what makes picked ids, highlighted cells and the face records of a scene agree.
//
// The shape never changes after construction: an operation that changes geometry makes a new
// CadShape. The id does change (the scene numbers a shape when it is added or moved), and it reaches
// the display data by reference: the shape's one-value array "CadShapeId" is put, shared, into the
// field data of every poly data made from it, so picks on data made before the id was given still
// report the current id. Held by std::shared_ptr.
class CadShape {
  public:
    explicit CadShape(const TopoDS_Shape& shape, int64_t id = 0);
    CadShape(const CadShape&) = delete;
    CadShape& operator=(const CadShape&) = delete;

    int64_t GetId() const { return id_; }
    void SetId(int64_t id);

    const TopoDS_Shape& GetShape() const { return shape_; }
    bool IsEmpty() const { return subShapes_.IsEmpty(); }

    // Number of numbered sub-shapes (the largest valid sub-shape id).
    int64_t GetSubShapeCount() const { return subShapes_.Extent(); }
    // The sub-shape with that id (with its location and orientation inside the shape); a null shape
    // for an id out of range.
    TopoDS_Shape GetSubShape(int64_t subId) const;
    // Id of a sub-shape (matched as the same shape and location, any orientation); 0 when not found.
    int64_t GetSubShapeId(const TopoDS_Shape& subShape) const;
    // Ids of the sub-shapes of one type inside the sub-shape subId, in id order (the sub-shape itself
    // when it is of that type).
    std::vector<int64_t> GetSubIds(int64_t subId, TopAbs_ShapeEnum type) const;
    // Ids of the sub-shapes of one type that contain the sub-shape subId, in id order.
    std::vector<int64_t> GetAncestorIds(int64_t subId, TopAbs_ShapeEnum type) const;
    // Ids of every sub-shape of one type, in id order.
    std::vector<int64_t> GetIdsOfType(TopAbs_ShapeEnum type) const;

    // The array "CadShapeId" shared by the field data of the shape's display data.
    vtkTypeInt64Array* GetIdArray() const { return idArray_; }

    // True the first time it is called: a shape's meshing problems are reported once, however often
    // its display data is rebuilt.
    bool TakeMeshReport() { return !meshReported_.exchange(true); }

    static constexpr const char* IdArrayName = "CadShapeId";

  private:
    TopoDS_Shape shape_;
    TopTools_IndexedMapOfShape subShapes_;
    int64_t id_;
    vtkSmartPointer<vtkTypeInt64Array> idArray_;
    std::atomic<bool> meshReported_{false};
};
