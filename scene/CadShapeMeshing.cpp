#include "scene/CadShapeMeshing.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <BRepBndLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <Bnd_Box.hxx>
#include <OSD_ThreadPool.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shape.hxx>

namespace {

void MeshOne(const TopoDS_Shape& shape, bool inParallel) {
    if (shape.IsNull()) return;
    try {
        const double deflection = CadDefaultLinearDeflection(shape);
        if (!BRepTools::Triangulation(shape, deflection, Standard_True))
            BRepMesh_IncrementalMesh mesher(shape, deflection, Standard_False, kCadDefaultAngularDeflection,
                                            inParallel);
    } catch (const Standard_Failure&) {
        // Left to the display, which meshes the shape again and tells what failed.
    }
}

// Whether a face or an edge belongs to more than one of the shapes.
bool ShareFacesOrEdges(const std::vector<TopoDS_Shape>& shapes) {
    std::unordered_map<const void*, size_t> owner;
    for (size_t i = 0; i < shapes.size(); ++i) {
        if (shapes[i].IsNull()) continue;
        for (TopAbs_ShapeEnum kind : {TopAbs_FACE, TopAbs_EDGE})
            for (TopExp_Explorer it(shapes[i], kind); it.More(); it.Next()) {
                const auto found = owner.emplace(it.Current().TShape().get(), i);
                if (!found.second && found.first->second != i) return true;
            }
    }
    return false;
}

}  // namespace

double CadDefaultLinearDeflection(const TopoDS_Shape& shape) {
    if (shape.IsNull()) return 1e-3;
    Bnd_Box box;
    BRepBndLib::Add(shape, box, false);
    if (box.IsOpen()) box = box.FinitePart();
    if (box.IsVoid()) return 1e-3;
    const double diagonal = std::sqrt(box.SquareExtent());
    return diagonal > 0.0 ? diagonal * 1e-3 : 1e-3;
}

void MeshCadShapes(const std::vector<TopoDS_Shape>& shapes) {
    if (shapes.size() < 2 || ShareFacesOrEdges(shapes)) {
        for (const TopoDS_Shape& shape : shapes) MeshOne(shape, true);
        return;
    }
    // Many small parts keep every core busy this way; a mesher of its own parallel over a part's few
    // faces would not. The kernel's own pool, not OSD_Parallel::For: that runs on TBB, whose hand-out
    // and join ThreadSanitizer cannot see (the library is not built with it), so the loop's own
    // iterator looked raced; the pool wakes and waits through pthread conditions, which it sees.
    const int count = static_cast<int>(shapes.size());
    // The pool counts the machine's processors; as many threads as the process may run on, as TBB
    // took, so that a process kept to some cores does not crowd them.
    cpu_set_t allowed;
    const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : count;
    OSD_ThreadPool::Launcher launcher(*OSD_ThreadPool::DefaultPool(), std::max(1, std::min(count, cores)));
    launcher.Perform(0, count, [&](int, int i) { MeshOne(shapes[static_cast<size_t>(i)], false); });
}
