/*
 * Numbers the sub-shapes of a shape once, at construction, and answers the lookups by id, by shape
 * and by type from that indexed map. Sub-shape ids start at 1, which is the shape itself, and 0
 * means not found. The id of the whole shape is separate: it is held in a member and in a
 * one-value array, which SetId changes together.
 */
#include "scene/CadShape.h"

#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <vtkTypeInt64Array.h>

#include <algorithm>

CadShape::CadShape(const TopoDS_Shape& shape, int64_t id) : shape_(shape), id_(id) {
    if (!shape_.IsNull()) TopExp::MapShapes(shape_, subShapes_);
    idArray_ = vtkSmartPointer<vtkTypeInt64Array>::New();
    idArray_->SetName(IdArrayName);
    idArray_->InsertNextValue(id_);
}

void CadShape::SetId(int64_t id) {
    id_ = id;
    idArray_->SetValue(0, id);
    idArray_->Modified();
}

TopoDS_Shape CadShape::GetSubShape(int64_t subId) const {
    // The range is checked in 64 bits, before the narrowing to int; a null shape leaves the map
    // empty, so no id passes.
    if (subId < 1 || subId > subShapes_.Extent()) return TopoDS_Shape();
    return subShapes_(static_cast<int>(subId));
}

int64_t CadShape::GetSubShapeId(const TopoDS_Shape& subShape) const {
    if (subShape.IsNull()) return 0;
    return subShapes_.FindIndex(subShape);
}

std::vector<int64_t> CadShape::GetSubIds(int64_t subId, TopAbs_ShapeEnum type) const {
    std::vector<int64_t> ids;
    TopoDS_Shape sub = GetSubShape(subId);
    if (sub.IsNull()) return ids;
    if (sub.ShapeType() == type) return {subId};
    for (TopExp_Explorer it(sub, type); it.More(); it.Next()) {
        int64_t id = subShapes_.FindIndex(it.Current());
        if (id > 0) ids.push_back(id);
    }
    // The explorer meets a shared sub-shape once per parent: the edges of a box come 24 times, 4
    // for each of 6 faces, and leave 12 ids.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::vector<int64_t> CadShape::GetAncestorIds(int64_t subId, TopAbs_ShapeEnum type) const {
    std::vector<int64_t> ids;
    TopoDS_Shape sub = GetSubShape(subId);
    if (sub.IsNull()) return ids;
    // An ancestor is a sub-shape of the wanted type whose explorer meets the sub-shape; walking the
    // candidates keeps this free of per-shape caches, and picks are rare.
    for (int i = 1; i <= subShapes_.Extent(); ++i) {
        const TopoDS_Shape& candidate = subShapes_(i);
        if (candidate.ShapeType() != type) continue;
        // A sub-shape already of the wanted type counts as its own ancestor.
        if (candidate.IsSame(sub)) {
            ids.push_back(i);
            continue;
        }
        for (TopExp_Explorer it(candidate, sub.ShapeType()); it.More(); it.Next()) {
            if (it.Current().IsSame(sub)) {
                ids.push_back(i);
                // One meeting is enough; going on could list the candidate twice, as with a seam
                // edge. The ids come out ascending because the candidates are walked by index.
                break;
            }
        }
    }
    return ids;
}

std::vector<int64_t> CadShape::GetIdsOfType(TopAbs_ShapeEnum type) const {
    std::vector<int64_t> ids;
    for (int i = 1; i <= subShapes_.Extent(); ++i)
        if (subShapes_(i).ShapeType() == type) ids.push_back(i);
    return ids;
}
