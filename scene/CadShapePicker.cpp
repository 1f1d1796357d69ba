/*
 * Picks on the processor by projecting display data to pixels and measuring it against the cursor,
 * without a drawing pass. The selection modes kept in entries_ decide which actors take part. Pick
 * first projects the points of those actors and gathers their triangles into one list, since an
 * edge of one shape may be hidden by another shape. It then makes face, edge and vertex candidates
 * per actor, ranks them and turns them into sub-shapes according to the modes. The results go to
 * picked_, nearest shape first, where the id getters read them until the next pick.
 */
#include "scene/CadShapePicker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include <BRep_Tool.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <vtkActor.h>
#include <vtkActorCollection.h>
#include <vtkAssemblyPath.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkCommand.h>
#include <vtkDataArray.h>
#include <vtkFieldData.h>
#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkObjectFactory.h>
#include <vtkPolyData.h>
#include <vtkRenderer.h>
#include <vtkTypeInt64Array.h>

#include "scene/CadShape.h"
#include "scene/CadShapeSource.h"

vtkStandardNewMacro(CadShapePicker);

namespace {

// Stands for "no surface at this pixel"; it loses to a real depth in std::min, so a miss needs no
// case of its own.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Display depths closer than this count as the same surface: an edge on a shown face is not hidden
// by that face.
constexpr double kDepthTolerance = 1e-4;

// A projected point: x and y in display pixels, z the depth. When valid is false the coordinates
// are zeros that mean nothing, so valid must be tested before they are used.
struct Screen {
    double x, y, z;
    bool valid;
};

// Model coordinates of an actor to display pixels and depth (0 near .. 1 far), as the renderer
// draws them.
class Projector {
  public:
    Projector(vtkRenderer* renderer, vtkActor* actor) {
        vtkCamera* camera = renderer->GetActiveCamera();
        vtkMatrix4x4* view =
            camera->GetCompositeProjectionTransformMatrix(renderer->GetTiledAspectRatio(), 0, 1);
        // The actor's matrix is applied to a point first and the camera's second, so one product
        // takes model coordinates straight to view coordinates.
        vtkMatrix4x4::Multiply4x4(view, actor->GetMatrix(), matrix_);
        int* size = renderer->GetSize();
        int* origin = renderer->GetOrigin();
        width_ = size[0];
        height_ = size[1];
        originX_ = origin[0];
        originY_ = origin[1];
    }
    Screen operator()(const double p[3]) const {
        const double* m = matrix_->GetData();
        double h[4];
        for (int r = 0; r < 4; ++r)
            h[r] = m[r * 4] * p[0] + m[r * 4 + 1] * p[1] + m[r * 4 + 2] * p[2] + m[r * 4 + 3];
        // A point level with the eye or behind it has no pixel; dividing by a negative h[3] would
        // mirror it into the picture.
        if (h[3] <= 0.0) return {0, 0, 0, false};
        // View coordinates run from -1 to 1 across the viewport: with a width of 800 and an origin
        // of 0, 0.5 becomes (0.5 + 1) * 0.5 * 800 = 600. The origin makes the result relative to
        // the window, as the cursor position is.
        return {(h[0] / h[3] + 1.0) * 0.5 * width_ + originX_, (h[1] / h[3] + 1.0) * 0.5 * height_ + originY_,
                h[2] / h[3], true};
    }

  private:
    vtkNew<vtkMatrix4x4> matrix_;
    double width_, height_, originX_, originY_;
};

// One projected triangle. subId is the face it belongs to (0 when the data has no id array) and
// actor is an index into the actors of the running pick, which tells a shape's own faces from
// those that merely hide something.
struct Triangle {
    Screen a, b, c;
    int64_t subId;
    size_t actor;
};

// Depth of the triangle at (x, y), or infinity when (x, y) is outside it.
double DepthAt(const Triangle& t, double x, double y) {
    // The bounding box turns away most triangles before the costlier weights are computed. The
    // slack grows with the coordinates, so that rounding does not reject a point lying on the
    // border.
    const double minX = std::min({t.a.x, t.b.x, t.c.x}), maxX = std::max({t.a.x, t.b.x, t.c.x});
    const double minY = std::min({t.a.y, t.b.y, t.c.y}), maxY = std::max({t.a.y, t.b.y, t.c.y});
    const double slack = 1e-7 * (1.0 + std::abs(maxX) + std::abs(maxY));
    if (x < minX - slack || x > maxX + slack || y < minY - slack || y > maxY + slack) return kInfinity;
    // Twice the signed area. The sign cancels in the divisions below, so triangles of either
    // winding are hit, including those facing away.
    const double area = (t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.c.x - t.a.x) * (t.b.y - t.a.y);
    // A triangle seen edge-on covers no pixel, and dividing by its area would give useless
    // weights.
    if (std::abs(area) < 1e-12) return kInfinity;
    // Barycentric weights of (x, y). For a (0, 0), b (10, 0), c (0, 10) and the point (2, 3), area
    // is 100, wa = (56 - 6) / 100 = 0.5, wb = (6 + 14) / 100 = 0.2 and wc = 0.3.
    const double wa = ((t.b.x - x) * (t.c.y - y) - (t.c.x - x) * (t.b.y - y)) / area;
    const double wb = ((t.c.x - x) * (t.a.y - y) - (t.a.x - x) * (t.c.y - y)) / area;
    const double wc = 1.0 - wa - wb;
    // Slightly below zero, so that a point on the edge shared by two triangles is not lost between
    // them through rounding.
    const double eps = -1e-9;
    if (wa < eps || wb < eps || wc < eps) return kInfinity;
    return wa * t.a.z + wb * t.b.z + wc * t.c.z;
}

// A possible pick. The score orders candidates of one kind, while depth is kept beside it because
// shapes are compared with each other by depth whatever kind was hit.
struct Candidate {
    int64_t subId;
    double score;  // depth for faces, pixel distance for edges and vertices
    double depth;
};

// Keeps the best score per sub-shape, then orders by score.
std::vector<Candidate> Ranked(const std::vector<Candidate>& all) {
    // A face has many triangles and an edge many segments, so one id can come in several times.
    // Scores 0.4 and 0.1 for id 7 and 0.2 for id 3 give 7 (0.1), then 3 (0.2). Equal scores end up
    // in id order, since the map is sorted and the sort is stable.
    std::map<int64_t, Candidate> best;
    for (const Candidate& c : all) {
        auto it = best.find(c.subId);
        if (it == best.end() || c.score < it->second.score) best[c.subId] = c;
    }
    std::vector<Candidate> ranked;
    for (auto& [id, c] : best) ranked.push_back(c);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Candidate& l, const Candidate& r) { return l.score < r.score; });
    return ranked;
}

// Pick calls this for the modes of containing shapes (Wire, Shell, Solid, CompSolid, Compound) and
// handles the other modes itself.
TopAbs_ShapeEnum TypeOfMode(CadSelectionMode mode) {
    switch (mode) {
        case CadSelectionMode::Vertex:
            return TopAbs_VERTEX;
        case CadSelectionMode::Edge:
            return TopAbs_EDGE;
        case CadSelectionMode::Wire:
            return TopAbs_WIRE;
        case CadSelectionMode::Face:
            return TopAbs_FACE;
        case CadSelectionMode::Shell:
            return TopAbs_SHELL;
        case CadSelectionMode::Solid:
            return TopAbs_SOLID;
        case CadSelectionMode::CompSolid:
            return TopAbs_COMPSOLID;
        case CadSelectionMode::Compound:
            return TopAbs_COMPOUND;
        case CadSelectionMode::Shape:
            break;
    }
    return TopAbs_SHAPE;
}

// What one pick needs to know of an actor. screen is indexed by VTK point id, so cells can look up
// their projected corners directly.
struct ActorData {
    vtkActor* actor;
    vtkPolyData* data;
    std::shared_ptr<CadShape> shape;
    std::set<int> modes;
    std::vector<Screen> screen;
};

}  // namespace

void CadShapePicker::SetRenderer(vtkRenderer* renderer) {
    renderer_ = renderer;
    Modified();
}

CadShapePicker::Entry* CadShapePicker::FindEntry(const CadShape* shape) {
    // Compares the object, not the scene id, because an id may change while the shape is known
    // here. The returned pointer leads into entries_ and must not be kept across an insertion or
    // removal.
    for (Entry& e : entries_)
        if (e.shape.get() == shape) return &e;
    return nullptr;
}

const CadShapePicker::Entry* CadShapePicker::FindEntry(const CadShape* shape) const {
    for (const Entry& e : entries_)
        if (e.shape.get() == shape) return &e;
    return nullptr;
}

void CadShapePicker::SetSelectionMode(const std::shared_ptr<CadShape>& shape, CadSelectionMode mode,
                                      bool on) {
    if (!shape) return;
    Entry* entry = FindEntry(shape.get());
    // An unknown shape gets an entry even when the mode is being switched off; it is then known
    // with no mode on.
    if (!entry) {
        entries_.push_back({shape, {}});
        entry = &entries_.back();
    }
    if (on)
        entry->modes.insert(static_cast<int>(mode));
    else
        entry->modes.erase(static_cast<int>(mode));
}

void CadShapePicker::SetSelectionMode(CadSelectionMode mode, bool on) {
    // Reaches the shapes known at this moment; a shape added later starts with just the mode it
    // was added with.
    for (Entry& e : entries_) {
        if (on)
            e.modes.insert(static_cast<int>(mode));
        else
            e.modes.erase(static_cast<int>(mode));
    }
}

std::vector<CadSelectionMode> CadShapePicker::GetSelectionModes(
    const std::shared_ptr<CadShape>& shape) const {
    std::vector<CadSelectionMode> modes;
    if (const Entry* entry = FindEntry(shape.get()))
        for (int m : entry->modes) modes.push_back(static_cast<CadSelectionMode>(m));
    return modes;
}

void CadShapePicker::RemoveSelectionModes(const std::shared_ptr<CadShape>& shape) {
    // Results of the last pick stay in picked_, which holds its own reference to the shape.
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.shape == shape; }),
        entries_.end());
}

std::vector<int64_t> CadShapePicker::GetPickedShapesIds(bool all) const {
    std::vector<int64_t> ids;
    for (const CadPickedShape& p : picked_) {
        // The id is read from the shape now, so a shape renumbered since the pick reports its new
        // id.
        ids.push_back(p.shape->GetId());
        if (!all) break;
    }
    return ids;
}

std::vector<int64_t> CadShapePicker::GetPickedSubShapesIds(int64_t shapeId, bool all) const {
    std::vector<int64_t> ids;
    for (const CadPickedShape& p : picked_) {
        if (p.shape->GetId() != shapeId) continue;
        for (const CadPickedSubShape& s : p.subShapes) {
            ids.push_back(s.subShapeId);
            if (!all) break;
        }
        // Stops at the first result with this id, so a shape shown by two actors answers with the
        // nearer one.
        break;
    }
    return ids;
}

int CadShapePicker::Pick(double x, double y, double z, vtkRenderer* renderer) {
    // Initialize resets the base class's selection point, renderer, position and path, so it has
    // to come before they are filled in.
    Initialize();
    picked_.clear();
    SelectionPoint[0] = x;
    SelectionPoint[1] = y;
    SelectionPoint[2] = z;
    if (!renderer) renderer = renderer_;
    Renderer = renderer;
    // Leaves before StartPickEvent, so observers are not told of a start that has no end. The
    // earlier results are already cleared.
    if (!renderer || !renderer->GetActiveCamera()) return 0;
    InvokeEvent(vtkCommand::StartPickEvent, nullptr);

    // The actors that show known shapes with a mode on.
    std::vector<ActorData> actors;
    vtkActorCollection* collection = renderer->GetActors();
    vtkCollectionSimpleIterator it;
    collection->InitTraversal(it);
    while (vtkActor* actor = collection->GetNextActor(it)) {
        if (!actor->GetVisibility() || !actor->GetPickable() || !actor->GetMapper()) continue;
        auto* data = vtkPolyData::SafeDownCast(actor->GetMapper()->GetInputAsDataSet());
        if (!data) continue;
        vtkAbstractArray* idArray = data->GetFieldData()->GetAbstractArray(CadShape::IdArrayName);
        if (!idArray) continue;
        const Entry* entry = nullptr;
        for (const Entry& e : entries_)
            if (e.shape->GetIdArray() == idArray) entry = &e;
        auto* ids = vtkTypeInt64Array::SafeDownCast(idArray);
        // The shared array itself is the first choice for recognising a shape. The id value is
        // compared when no entry owns this very array, as with data that carries a copy of it.
        if (!entry && ids && ids->GetNumberOfValues() > 0)
            for (const Entry& e : entries_)
                if (e.shape->GetId() == ids->GetValue(0)) entry = &e;
        if (!entry || entry->modes.empty()) continue;
        ActorData a{actor, data, entry->shape, entry->modes, {}};
        Projector project(renderer, actor);
        const vtkIdType n = data->GetNumberOfPoints();
        // Points are projected once here, because neighbouring triangles and edges use the same
        // points again.
        a.screen.resize(n);
        double p[3];
        for (vtkIdType i = 0; i < n; ++i) {
            data->GetPoint(i, p);
            a.screen[i] = project(p);
        }
        actors.push_back(std::move(a));
    }

    // Every shown triangle of those actors: the faces to pick and what hides edges and vertices.
    std::vector<Triangle> triangles;
    for (size_t ai = 0; ai < actors.size(); ++ai) {
        ActorData& a = actors[ai];
        vtkDataArray* subIds = a.data->GetCellData()->GetArray(CadShapeSource::SubShapeIdArrayName);
        // Cell data counts vertices first, then lines, then polygons. With 5 vertices and 4 lines
        // the first polygon's id is at index 9.
        vtkIdType cellId = a.data->GetNumberOfVerts() + a.data->GetNumberOfLines();
        vtkIdType npts;
        const vtkIdType* pts;
        vtkCellArray* polys = a.data->GetPolys();
        for (polys->InitTraversal(); polys->GetNextCell(npts, pts); ++cellId) {
            // The loop header still advances cellId, which keeps the ids in step with the cells.
            if (npts < 3) continue;
            int64_t subId = subIds ? static_cast<int64_t>(subIds->GetComponent(cellId, 0)) : 0;
            // Splits a polygon into a fan around its first corner: five corners give (0, 1, 2),
            // (0, 2, 3) and (0, 3, 4).
            for (vtkIdType k = 1; k + 1 < npts; ++k) {
                const Screen& s0 = a.screen[pts[0]];
                const Screen& s1 = a.screen[pts[k]];
                const Screen& s2 = a.screen[pts[k + 1]];
                if (s0.valid && s1.valid && s2.valid) triangles.push_back({s0, s1, s2, subId, ai});
            }
        }
    }
    // Walks the triangles of all actors taking part, so each call costs time in proportion to the
    // scene. Callers therefore test the pixel distance first.
    auto surfaceDepth = [&](double px, double py) {
        double best = kInfinity;
        for (const Triangle& t : triangles) best = std::min(best, DepthAt(t, px, py));
        return best;
    };
    // Where no surface lies, the depth is infinite and the point counts as visible. Over a surface
    // at 0.5, an edge at 0.50005 is shown and one at 0.5002 is hidden.
    auto visible = [&](double px, double py, double depth) {
        return depth <= surfaceDepth(px, py) + kDepthTolerance;
    };
    const double tolerance = tolerancePixels_;

    for (size_t ai = 0; ai < actors.size(); ++ai) {
        ActorData& a = actors[ai];
        const CadShape& shape = *a.shape;

        std::vector<Candidate> faces;
        // Faces are gathered whatever the modes, hidden ones included, as Face, Shape and the
        // containing modes all draw on this list.
        for (const Triangle& t : triangles) {
            if (t.actor != ai) continue;
            double d = DepthAt(t, x, y);
            if (d < kInfinity) faces.push_back({t.subId, d, d});
        }
        faces = Ranked(faces);

        std::vector<Candidate> edges;
        bool wantEdges = a.modes.count(static_cast<int>(CadSelectionMode::Edge)) ||
                         a.modes.count(static_cast<int>(CadSelectionMode::Wire)) ||
                         a.modes.count(static_cast<int>(CadSelectionMode::Shape));
        if (wantEdges) {
            vtkDataArray* subIds = a.data->GetCellData()->GetArray(CadShapeSource::SubShapeIdArrayName);
            vtkDataArray* types = a.data->GetCellData()->GetArray(CadShapeSource::MeshTypeArrayName);
            vtkIdType cellId = a.data->GetNumberOfVerts();
            vtkIdType npts;
            const vtkIdType* pts;
            vtkCellArray* lines = a.data->GetLines();
            for (lines->InitTraversal(); lines->GetNextCell(npts, pts); ++cellId) {
                if (!subIds) break;
                if (types) {
                    auto type = static_cast<CadMeshType>(static_cast<int>(types->GetComponent(cellId, 0)));
                    if (type != CadMeshType::Edge && type != CadMeshType::FreeEdge) continue;
                }
                int64_t subId = static_cast<int64_t>(subIds->GetComponent(cellId, 0));
                for (vtkIdType k = 0; k + 1 < npts; ++k) {
                    const Screen& p = a.screen[pts[k]];
                    const Screen& q = a.screen[pts[k + 1]];
                    if (!p.valid || !q.valid) continue;
                    const double dx = q.x - p.x, dy = q.y - p.y;
                    const double len2 = dx * dx + dy * dy;
                    // Position along the segment of the point closest to the cursor, 0 at p and 1
                    // at q. From (0, 0) to (10, 0) with the cursor at (4, 3), s is 0.4 and the
                    // distance 3. A segment of no length uses p, and the clamp keeps the point
                    // from running past an end.
                    double s = len2 > 0 ? ((x - p.x) * dx + (y - p.y) * dy) / len2 : 0.0;
                    s = std::clamp(s, 0.0, 1.0);
                    const double cx = p.x + s * dx, cy = p.y + s * dy, cz = p.z + s * (q.z - p.z);
                    const double distance = std::hypot(x - cx, y - cy);
                    if (distance > tolerance) continue;
                    // Tested at the closest point on the edge rather than at the cursor, where the
                    // surface may have another depth.
                    if (!visible(cx, cy, cz)) continue;
                    edges.push_back({subId, distance, cz});
                }
            }
            edges = Ranked(edges);
        }

        std::vector<Candidate> vertices;
        if (a.modes.count(static_cast<int>(CadSelectionMode::Vertex))) {
            Projector project(renderer, a.actor);
            // Vertices come from the shape's geometry, not from the display data. Their
            // coordinates are in the shape's own frame, so the actor's matrix is applied through
            // the projector.
            for (int64_t id : shape.GetIdsOfType(TopAbs_VERTEX)) {
                gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(shape.GetSubShape(id)));
                const double xyz[3] = {p.X(), p.Y(), p.Z()};
                Screen s = project(xyz);
                if (!s.valid) continue;
                const double distance = std::hypot(x - s.x, y - s.y);
                if (distance > tolerance || !visible(s.x, s.y, s.z)) continue;
                vertices.push_back({id, distance, s.z});
            }
            vertices = Ranked(vertices);
        }

        CadPickedShape result{a.shape, a.actor, kInfinity, {}};
        std::set<int64_t> taken;
        auto take = [&](int64_t id, double depth) {
            // The first mention decides the place in the list: a shell around two hit faces is
            // listed once, where the nearer face put it.
            if (!taken.insert(id).second) return;
            result.subShapes.push_back({id, shape.GetSubShape(id)});
            result.depth = std::min(result.depth, depth);
        };
        // The set runs through the modes in number order, so with Vertex and Face both on the
        // vertices are listed before the faces.
        for (int m : a.modes) {
            auto mode = static_cast<CadSelectionMode>(m);
            switch (mode) {
                case CadSelectionMode::Vertex:
                    for (const Candidate& c : vertices) take(c.subId, c.depth);
                    break;
                case CadSelectionMode::Edge:
                    for (const Candidate& c : edges) take(c.subId, c.depth);
                    break;
                case CadSelectionMode::Face:
                    for (const Candidate& c : faces) take(c.subId, c.depth);
                    break;
                case CadSelectionMode::Shape:
                    // The whole shape is sub-shape 1. Edges serve when no face is under the
                    // cursor, for example just outside the outline or on a shape made of wires.
                    if (!faces.empty())
                        take(1, faces.front().depth);
                    else if (!edges.empty())
                        take(1, edges.front().depth);
                    break;
                default: {
                    const std::vector<Candidate>& from = mode == CadSelectionMode::Wire ? edges : faces;
                    for (const Candidate& c : from)
                        for (int64_t id : shape.GetAncestorIds(c.subId, TypeOfMode(mode))) take(id, c.depth);
                    break;
                }
            }
        }
        if (!result.subShapes.empty()) picked_.push_back(std::move(result));
    }

    // Shapes at equal depth keep the order in which the renderer lists their actors.
    std::stable_sort(picked_.begin(), picked_.end(),
                     [](const CadPickedShape& l, const CadPickedShape& r) { return l.depth < r.depth; });
    if (picked_.empty()) {
        InvokeEvent(vtkCommand::EndPickEvent, nullptr);
        return 0;
    }
    const CadPickedShape& nearest = picked_.front();
    // Runs the projection backwards at the depth of the nearest hit, which gives the world point
    // under the cursor on that shape.
    renderer->SetDisplayPoint(x, y, nearest.depth);
    renderer->DisplayToWorld();
    double world[4];
    renderer->GetWorldPoint(world);
    for (int i = 0; i < 3; ++i) PickPosition[i] = world[3] != 0.0 ? world[i] / world[3] : world[i];
    // The base class answers questions about the picked prop from this path, so it needs the
    // nearest actor as its node.
    vtkNew<vtkAssemblyPath> path;
    path->AddNode(nearest.actor, nearest.actor->GetMatrix());
    SetPath(path);
    // Sent after picked_, PickPosition and the path are set, so that observers can read the
    // finished result.
    InvokeEvent(vtkCommand::PickEvent, nullptr);
    InvokeEvent(vtkCommand::EndPickEvent, nullptr);
    return 1;
}
