/*
 * Turns a CAD shape into poly data for display. RequestData calls Mesh, which leaves the
 * triangulation inside the shape, and then Convert, which reads it back; the order matters because
 * Convert does not triangulate faces itself. Convert handles faces first, so that edges can run on
 * the faces' points, then edges, then vertices. Cells are gathered by kind and joined at the end
 * with arrays giving each cell's sub-shape id and type. The setters mark the source modified,
 * which makes the pipeline run again.
 */
#include "scene/CadShapeSource.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_Surface.hxx>
#include <Poly_Polygon3D.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Mat.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkFieldData.h>
#include <vtkFloatArray.h>
#include <vtkInformation.h>
#include <vtkInformationVector.h>
#include <vtkObjectFactory.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkTypeInt64Array.h>
#include <vtkUnsignedCharArray.h>

#include <wx/intl.h>

#include <cmath>
#include <unordered_map>
#include <vector>

#include "base/LogMessages.h"
#include "scene/CadShapeMeshing.h"

vtkStandardNewMacro(CadShapeSource);

namespace {

// Cells of one VTK cell kind with their two cell-array values, gathered apart because VTK numbers
// vertices, lines and polygons in that order whatever order they were made in.
struct CellGroup {
    vtkNew<vtkCellArray> cells;
    std::vector<int64_t> subIds;
    std::vector<unsigned char> types;
    // Goes with each insertion into cells: the nth id and type here describe the nth cell there.
    void Add(int64_t subId, CadMeshType type) {
        subIds.push_back(subId);
        types.push_back(static_cast<unsigned char>(type));
    }
};

// Zero or a negative value means that no deflection was given. For a bounding box diagonal of 200
// the default is then 0.2.
double Resolve(double linearDeflection, const TopoDS_Shape& shape) {
    return linearDeflection > 0.0 ? linearDeflection : CadShapeSource::DefaultLinearDeflection(shape);
}

}  // namespace

CadShapeSource::CadShapeSource() {
    // The shape comes in through SetShape, so the pipeline has no input to wait for.
    SetNumberOfInputPorts(0);
}

void CadShapeSource::SetShape(const std::shared_ptr<CadShape>& shape) {
    shape_ = shape;
    Modified();
}

void CadShapeSource::SetLinearDeflection(double deflection) {
    // An unchanged value must not mark the source modified, or the next update would build the
    // display data again for nothing.
    if (deflection == linearDeflection_) return;
    linearDeflection_ = deflection;
    Modified();
}

void CadShapeSource::SetAngularDeflection(double radians) {
    if (radians == angularDeflection_) return;
    angularDeflection_ = radians;
    Modified();
}

double CadShapeSource::DefaultLinearDeflection(const TopoDS_Shape& shape) {
    // Shares the rule used by MeshCadShapes, so a shape meshed there beforehand is found fine
    // enough here.
    return CadDefaultLinearDeflection(shape);
}

// The mesh is stored in the faces and edges of the shape itself, although the parameter is const;
// the return value just tells how it went.
CadMeshReport CadShapeSource::Mesh(const TopoDS_Shape& shape, double linearDeflection,
                                   double angularDeflection) {
    CadMeshReport report;
    if (shape.IsNull()) return report;
    try {
        // A shape whose faces and edges all carry a mesh at least this fine is shown as it is; the
        // mesher's own check of such a shape costs several times the conversion.
        const double deflection = Resolve(linearDeflection, shape);
        // Constructing the mesher does the whole work. Standard_False makes the deflection an
        // absolute length, and the last argument lets faces be meshed in parallel.
        if (!BRepTools::Triangulation(shape, deflection, Standard_True))
            BRepMesh_IncrementalMesh mesher(shape, deflection, Standard_False, angularDeflection,
                                            Standard_True);
    } catch (const Standard_Failure& failure) {
        report.error = failure.GetMessageString() ? failure.GetMessageString() : "";
        // An empty error means success to RequestData, so a failure without a message is given the
        // name of its exception type.
        if (report.error.empty()) report.error = failure.DynamicType()->Name();
    }
    // Counted even after an exception, as some faces may have been meshed before it. The map holds
    // a face met twice at the same location once.
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    report.faceCount = faces.Extent();
    for (int i = 1; i <= faces.Extent(); ++i) {
        TopLoc_Location location;
        if (BRep_Tool::Triangulation(TopoDS::Face(faces(i)), location).IsNull()) ++report.failedFaces;
    }
    return report;
}

void CadShapeSource::Convert(const CadShape& cadShape, double linearDeflection, double angularDeflection,
                             vtkPolyData* output) {
    output->Initialize();
    vtkNew<vtkPoints> points;
    // Gets one tuple for each point inserted below, in the same order; a point without its normal
    // would shift all later normals.
    vtkNew<vtkFloatArray> normals;
    normals->SetName("Normals");
    normals->SetNumberOfComponents(3);
    CellGroup verts, lines, polys;

    const TopoDS_Shape& shape = cadShape.GetShape();
    const int64_t count = cadShape.GetSubShapeCount();
    // First point of each meshed face's nodes, so that edges can run on the face's own points.
    std::unordered_map<int64_t, vtkIdType> faceFirstPoint;
    // Kept so that an edge can ask for its polygon on the very triangulation whose nodes were
    // inserted. A face missing here has no points in the output.
    std::unordered_map<int64_t, Handle(Poly_Triangulation)> faceTriangulation;

    for (int64_t id = 1; id <= count; ++id) {
        TopoDS_Shape sub = cadShape.GetSubShape(id);
        if (sub.ShapeType() != TopAbs_FACE) continue;
        const TopoDS_Face& face = TopoDS::Face(sub);
        TopLoc_Location location;
        const Handle(Poly_Triangulation)& triangulation = BRep_Tool::Triangulation(face, location);
        if (triangulation.IsNull() || triangulation->NbNodes() == 0) continue;

        const gp_Trsf trsf = location.Transformation();
        // Turns normals without moving them. It may also contain a scale, which the normalising
        // below removes.
        const gp_Mat vectorial = trsf.VectorialPart();
        const bool reversed = face.Orientation() == TopAbs_REVERSED;
        // A mirroring location turns the winding of the triangles as well.
        const bool swapWinding = reversed != trsf.IsNegative();
        // A mirror is already contained in vectorial, so the sign of the normals depends on the
        // orientation alone. For a reversed face at a mirroring location the two turns of the
        // winding cancel, yet the normals are still negated.
        const double sign = reversed ? -1.0 : 1.0;

        const int nodeCount = triangulation->NbNodes();
        // Every face gets points of its own, so two faces meeting at a sharp edge keep different
        // normals there. Node i becomes point first + i - 1.
        const vtkIdType first = points->GetNumberOfPoints();
        faceFirstPoint[id] = first;
        faceTriangulation[id] = triangulation;
        for (int i = 1; i <= nodeCount; ++i) {
            gp_Pnt p = triangulation->Node(i).Transformed(trsf);
            points->InsertNextPoint(p.X(), p.Y(), p.Z());
        }

        // Normals in the face's own frame: from the surface at each node's parameters where the
        // surface gives one, else the mean of the node's triangles.
        std::vector<gp_Vec> local(nodeCount + 1, gp_Vec(0, 0, 0));
        // One entry more than there are nodes, because the kernel counts nodes from 1. known marks
        // the nodes whose normal came from the surface.
        std::vector<char> known(nodeCount + 1, 0);
        TopLoc_Location surfaceLocation;
        Handle(Geom_Surface) surface = BRep_Tool::Surface(face, surfaceLocation);
        if (!surface.IsNull() && triangulation->HasUVNodes()) {
            GeomLProp_SLProps props(surface, 1, 1e-9);
            for (int i = 1; i <= nodeCount; ++i) {
                gp_Pnt2d uv = triangulation->UVNode(i);
                props.SetParameters(uv.X(), uv.Y());
                // A surface may have no normal at a singular point such as the apex of a cone;
                // such nodes are left to the triangles.
                if (props.IsNormalDefined()) {
                    local[i] = gp_Vec(props.Normal());
                    known[i] = 1;
                }
            }
        }
        const int triangleCount = triangulation->NbTriangles();
        bool needMean = false;
        for (int i = 1; i <= nodeCount && !needMean; ++i) needMean = !known[i];
        if (needMean) {
            for (int t = 1; t <= triangleCount; ++t) {
                int a, b, c;
                triangulation->Triangle(t).Get(a, b, c);
                // The cross product is as long as twice the triangle's area, so larger triangles
                // weigh more: (0,0,0), (2,0,0), (0,2,0) gives (0,0,4). The sum needs no division,
                // as it is normalised afterwards.
                gp_Vec n = gp_Vec(triangulation->Node(a), triangulation->Node(b))
                               .Crossed(gp_Vec(triangulation->Node(a), triangulation->Node(c)));
                for (int k : {a, b, c})
                    if (!known[k]) local[k] += n;
            }
        }
        for (int i = 1; i <= nodeCount; ++i) {
            gp_XYZ n = vectorial * local[i].XYZ();
            double length = n.Modulus();
            // A zero sum, as for a node that no triangle uses, cannot be normalised and gets a
            // fixed unit vector.
            if (length > 0.0)
                n /= length;
            else
                n = gp_XYZ(0, 0, 1);
            normals->InsertNextTuple3(sign * n.X(), sign * n.Y(), sign * n.Z());
        }

        for (int t = 1; t <= triangleCount; ++t) {
            int a, b, c;
            triangulation->Triangle(t).Get(a, b, c);
            if (swapWinding) std::swap(b, c);
            // Node numbers start at 1 and point ids at 0: with first 100, the triangle (1, 2, 3)
            // becomes 100, 101, 102, or 100, 102, 101 when swapped.
            vtkIdType ids[3] = {first + a - 1, first + b - 1, first + c - 1};
            polys.cells->InsertNextCell(3, ids);
            polys.Add(id, CadMeshType::Face);
        }
    }

    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces, vertexEdges;
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    TopExp::MapShapesAndAncestors(shape, TopAbs_VERTEX, TopAbs_EDGE, vertexEdges);
    // Resolved as in Mesh, so that curves sampled here are as fine as the mesh.
    const double deflection = Resolve(linearDeflection, shape);
    std::vector<vtkIdType> ids;

    for (int64_t id = 1; id <= count; ++id) {
        TopoDS_Shape sub = cadShape.GetSubShape(id);
        if (sub.ShapeType() != TopAbs_EDGE) continue;
        const TopoDS_Edge& edge = TopoDS::Edge(sub);
        // A degenerated edge, such as the pole of a sphere, is a single point in space and has no
        // line to draw.
        if (BRep_Tool::Degenerated(edge)) continue;
        const TopTools_ListOfShape* faces = edgeFaces.Seek(edge);
        // An edge outside all faces can be listed with an empty list of faces, so both cases mean
        // a free edge.
        const bool free = faces == nullptr || faces->IsEmpty();
        ids.clear();

        if (!free) {
            // Stops at the first face that yields a polygon, so an edge between two faces is drawn
            // once. Using that face's points keeps the line exactly on its triangles.
            for (TopTools_ListOfShape::Iterator it(*faces); it.More() && ids.empty(); it.Next()) {
                int64_t faceId = cadShape.GetSubShapeId(it.Value());
                auto found = faceTriangulation.find(faceId);
                if (found == faceTriangulation.end()) continue;
                TopLoc_Location location;
                // Called for the location alone, which the polygon lookup needs along with the
                // triangulation.
                BRep_Tool::Triangulation(TopoDS::Face(it.Value()), location);
                const Handle(Poly_PolygonOnTriangulation)& polygon =
                    BRep_Tool::PolygonOnTriangulation(edge, found->second, location);
                if (polygon.IsNull()) continue;
                const vtkIdType first = faceFirstPoint[faceId];
                const int nodes = found->second->NbNodes();
                for (int i = 1; i <= polygon->NbNodes(); ++i) {
                    int node = polygon->Node(i);
                    if (node < 1 || node > nodes) {
                        // One bad node discards the whole polygon. With ids empty again, the next
                        // face is tried and after that the edge's own polygon or curve.
                        ids.clear();
                        break;
                    }
                    ids.push_back(first + node - 1);
                }
            }
        }
        if (ids.empty()) {
            // No polygon on a face's mesh (a free edge, or a face that did not mesh): the edge's own
            // polygon, else its curve.
            TopLoc_Location location;
            const Handle(Poly_Polygon3D)& polygon = BRep_Tool::Polygon3D(edge, location);
            if (!polygon.IsNull() && polygon->NbNodes() >= 2) {
                gp_Trsf trsf = location.Transformation();
                for (int i = 1; i <= polygon->NbNodes(); ++i) {
                    gp_Pnt p = polygon->Nodes().Value(i).Transformed(trsf);
                    ids.push_back(points->InsertNextPoint(p.X(), p.Y(), p.Z()));
                    normals->InsertNextTuple3(0, 0, 1);
                }
            } else if (BRep_Tool::IsGeometric(edge)) {
                try {
                    // The adaptor applies the edge's location itself, so its points need no
                    // transformation, unlike those of the polygon above.
                    BRepAdaptor_Curve curve(edge);
                    GCPnts_TangentialDeflection sampler(curve, angularDeflection, deflection, 2);
                    for (int i = 1; i <= sampler.NbPoints(); ++i) {
                        gp_Pnt p = sampler.Value(i);
                        ids.push_back(points->InsertNextPoint(p.X(), p.Y(), p.Z()));
                        normals->InsertNextTuple3(0, 0, 1);
                    }
                } catch (const Standard_Failure&) {
                    // The size test below then skips the edge. Points inserted before the failure
                    // stay unused, still paired with their normals.
                    ids.clear();
                }
            }
        }
        if (ids.size() < 2) continue;
        // The whole edge is one polyline cell, so one cell id stands for one edge.
        lines.cells->InsertNextCell(static_cast<vtkIdType>(ids.size()), ids.data());
        lines.Add(id, free ? CadMeshType::FreeEdge : CadMeshType::Edge);
    }

    for (int64_t id = 1; id <= count; ++id) {
        TopoDS_Shape sub = cadShape.GetSubShape(id);
        if (sub.ShapeType() != TopAbs_VERTEX) continue;
        gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(sub));
        // Vertices get new points even where a face already has a node at the same place.
        vtkIdType point = points->InsertNextPoint(p.X(), p.Y(), p.Z());
        normals->InsertNextTuple3(0, 0, 1);
        verts.cells->InsertNextCell(1, &point);
        const TopTools_ListOfShape* edges = vertexEdges.Seek(sub);
        verts.Add(id, edges == nullptr || edges->IsEmpty() ? CadMeshType::FreeVertex : CadMeshType::Vertex);
    }

    vtkNew<vtkTypeInt64Array> subIds;
    subIds->SetName(SubShapeIdArrayName);
    vtkNew<vtkUnsignedCharArray> types;
    types->SetName(MeshTypeArrayName);
    const vtkIdType cellCount =
        static_cast<vtkIdType>(verts.subIds.size() + lines.subIds.size() + polys.subIds.size());
    subIds->SetNumberOfValues(cellCount);
    types->SetNumberOfValues(cellCount);
    vtkIdType next = 0;
    // The order has to be the one in which VTK numbers cells. A box with 8 vertices, 12 edges and
    // 12 triangles fills indices 0 to 7, 8 to 19 and 20 to 31.
    for (const CellGroup* group : {&verts, &lines, &polys}) {
        for (size_t i = 0; i < group->subIds.size(); ++i, ++next) {
            subIds->SetValue(next, group->subIds[i]);
            types->SetValue(next, group->types[i]);
        }
    }

    output->SetPoints(points);
    output->GetPointData()->SetNormals(normals);
    output->SetVerts(verts.cells);
    output->SetLines(lines.cells);
    output->SetPolys(polys.cells);
    output->GetCellData()->AddArray(subIds);
    output->GetCellData()->AddArray(types);
    // Adds the shape's own array, not a copy: CadShapePicker recognises the shape by this pointer,
    // and a later change of id shows through.
    output->GetFieldData()->AddArray(cadShape.GetIdArray());
}

int CadShapeSource::RequestData(vtkInformation*, vtkInformationVector**, vtkInformationVector* outputs) {
    vtkPolyData* output = vtkPolyData::GetData(outputs, 0);
    // Cleared first, so that without a shape no report of an earlier run remains.
    report_ = CadMeshReport();
    if (!shape_) {
        output->Initialize();
        return 1;
    }
    const TopoDS_Shape& shape = shape_->GetShape();
    report_ = Mesh(shape, linearDeflection_, angularDeflection_);
    Convert(*shape_, linearDeflection_, angularDeflection_, output);

    // TakeMeshReport comes last in the condition because calling it uses up the single report; a
    // run without problems leaves it for a later one.
    if ((!report_.error.empty() || report_.failedFaces > 0) && shape_->TakeMeshReport()) {
        if (!report_.error.empty())
            PostLogMessage(
                wxString::Format(_("Meshing the shape failed: %s"), wxString::FromUTF8(report_.error)),
                "YELLOW");
        else
            PostLogMessage(wxString::Format(_("%d of %d faces could not be meshed and are not shown."),
                                            report_.failedFaces, report_.faceCount),
                           "YELLOW");
    }
    // Success even when meshing failed, so that whatever was meshed is still shown.
    return 1;
}
