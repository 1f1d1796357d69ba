// The shape form of a finite-element model: one Open CASCADE compound of edges, planar faces and the
// sewn faces of each solid.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include "import/MeshShapes.h"
#include "import/QRNReader.h"

namespace {

enum class ShapeKind { Edge, Face, Solid };

// A converted element type: what it becomes and which node references (1-based among them) make
// each of its polygons, in the order they go round. A solid lists its faces one after the other.
struct ShapeRule {
    const char* keyword;
    ShapeKind kind;
    int faceCount;
    int cornerCount;  // per face; 2 for an edge
    int corners[6][4];
};

// Quadrilaterals and hexahedra list their corners row by row; the polygons go round.
const ShapeRule kShapeRules[] = {
    {"beam", ShapeKind::Edge, 1, 2, {{1, 2}}},
    {"rod", ShapeKind::Edge, 1, 2, {{1, 2}}},
    {"tri3", ShapeKind::Face, 1, 3, {{1, 2, 3}}},
    {"shell3", ShapeKind::Face, 1, 3, {{1, 2, 3}}},
    {"quad4", ShapeKind::Face, 1, 4, {{1, 2, 4, 3}}},
    {"shell4", ShapeKind::Face, 1, 4, {{1, 2, 4, 3}}},
    {"quad9", ShapeKind::Face, 1, 4, {{1, 3, 9, 7}}},
    {"shell9", ShapeKind::Face, 1, 4, {{1, 3, 9, 7}}},
    {"tetra4", ShapeKind::Solid, 4, 3, {{1, 2, 3}, {1, 2, 4}, {2, 3, 4}, {3, 1, 4}}},
    {"hexa8",
     ShapeKind::Solid,
     6,
     4,
     {{3, 4, 8, 7}, {1, 2, 6, 5}, {3, 4, 2, 1}, {5, 6, 8, 7}, {3, 1, 5, 7}, {2, 4, 8, 6}}},
};

const ShapeRule* FindShapeRule(const std::string& type) {
    for (const ShapeRule& rule : kShapeRules)
        if (type == rule.keyword) return &rule;
    return nullptr;
}

// Corners that far off one plane still make a face: meshes are written with few digits.
constexpr double kFaceTolerance = 0.1;

}  // namespace

bool QRNReader::AreNodes(std::initializer_list<int64_t> positions) const {
    for (int64_t at : positions)
        if (at < 0 || at >= static_cast<int64_t>(nodes.size())) return false;
    return true;
}

bool QRNReader::MakeTriangleFace(int64_t a, int64_t b, int64_t c, TopoDS_Face& face) const {
    if (!AreNodes({a, b, c})) {
        face.Nullify();
        return false;
    }
    const gp_Pnt corners[] = {nodes[static_cast<size_t>(a)], nodes[static_cast<size_t>(b)],
                              nodes[static_cast<size_t>(c)]};
    face = MakePlanarFace(corners, 3, kFaceTolerance);
    return !face.IsNull();
}

bool QRNReader::MakeQuadFace(int64_t a, int64_t b, int64_t c, int64_t d, TopoDS_Face& face) const {
    if (!AreNodes({a, b, c, d})) {
        face.Nullify();
        return false;
    }
    const gp_Pnt corners[] = {nodes[static_cast<size_t>(a)], nodes[static_cast<size_t>(b)],
                              nodes[static_cast<size_t>(c)], nodes[static_cast<size_t>(d)]};
    face = MakePlanarFace(corners, 4, kFaceTolerance);
    return !face.IsNull();
}

TopoDS_Shape QRNReader::CreateShape() {
    conversionErrors = 0;
    TopoDS_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    BRepBuilderAPI_Sewing sewing;
    InitMeshSewing(sewing);

    // One polygon of an element whose references name nodes, as a face; false when it cannot be made.
    const auto makeFace = [this](const QRNElement& element, const int* references, int count,
                                 TopoDS_Face& face) {
        int64_t at[4];
        for (int k = 0; k < count; ++k) at[k] = NodePosition(element, references[k]);
        return count == 3 ? MakeTriangleFace(at[0], at[1], at[2], face)
                          : MakeQuadFace(at[0], at[1], at[2], at[3], face);
    };

    // Whether every node reference the element's polygons use names a node.
    const auto referencesNodes = [this](const QRNElement& element, const ShapeRule& rule) {
        for (int f = 0; f < rule.faceCount; ++f)
            for (int k = 0; k < rule.cornerCount; ++k)
                if (NodePosition(element, rule.corners[f][k]) < 0) return false;
        return true;
    };

    for (const QRNElement& element : elements) {
        const ShapeRule* rule = FindShapeRule(element.type);
        if (!rule) continue;  // other types are no shapes
        if (!referencesNodes(element, *rule)) {
            ++conversionErrors;  // the element as a whole, as the mesh counts it
            continue;
        }
        if (rule->kind == ShapeKind::Edge) {
            const size_t a = static_cast<size_t>(NodePosition(element, rule->corners[0][0]));
            const size_t b = static_cast<size_t>(NodePosition(element, rule->corners[0][1]));
            BRepBuilderAPI_MakeEdge edge(nodes[a], nodes[b]);
            if (edge.IsDone())
                builder.Add(compound, edge.Edge());
            else
                ++conversionErrors;  // coincident nodes
            continue;
        }
        if (rule->kind == ShapeKind::Face) {
            TopoDS_Face face;
            if (makeFace(element, rule->corners[0], rule->cornerCount, face))
                builder.Add(compound, face);
            else
                ++conversionErrors;
            continue;
        }
        // A solid's faces are sewn among themselves only.
        InitMeshSewing(sewing);
        int added = 0;
        for (int f = 0; f < rule->faceCount; ++f) {
            TopoDS_Face face;
            if (makeFace(element, rule->corners[f], rule->cornerCount, face)) {
                sewing.Add(face);
                ++added;
            } else {
                ++conversionErrors;
            }
        }
        if (added == 0) continue;
        sewing.Perform();
        const TopoDS_Shape sewn = sewing.SewedShape();
        if (!sewn.IsNull()) builder.Add(compound, sewn);
    }
    return compound;
}
