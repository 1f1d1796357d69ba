// Meshing CAD shapes for the display apart from the display: every face and edge meshed at the
// display's default deflections, whether the shapes are distinct or share faces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>

#include "scene/CadShapeMeshing.h"
#include "scene/CadShapeSource.h"

namespace {

TopoDS_Shape Moved(const TopoDS_Shape& shape, double dx) {
    gp_Trsf move;
    move.SetTranslation(gp_Vec(dx, 0, 0));
    return shape.Moved(TopLoc_Location(move));
}

// Whether every face of the shape carries a triangulation at least as fine as the display asks for.
bool MeshedForTheDisplay(const TopoDS_Shape& shape) {
    return BRepTools::Triangulation(shape, CadShapeSource::DefaultLinearDeflection(shape), Standard_True);
}

}  // namespace

TEST(CadShapeMeshing, EveryShapeIsMeshedAsTheDisplayWouldDistinctOrSharingFaces) {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 5).Shape();
    const TopoDS_Shape cylinder =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 0, 0), gp_Dir(0, 0, 1)), 3, 7).Shape();
    TopoDS_Compound both;
    BRep_Builder builder;
    builder.MakeCompound(both);
    builder.Add(both, box);
    builder.Add(both, cylinder);
    struct Case {
        const char* what;
        std::vector<TopoDS_Shape> shapes;
    };
    // Made anew for each case: meshes stay on the shapes.
    auto cases = [&] {
        const TopoDS_Shape a = BRepPrimAPI_MakeBox(10, 10, 5).Shape();
        const TopoDS_Shape b =
            BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 0, 0), gp_Dir(0, 0, 1)), 3, 7).Shape();
        TopoDS_Compound ab;
        builder.MakeCompound(ab);
        builder.Add(ab, a);
        builder.Add(ab, b);
        return std::vector<Case>{
            {"distinct parts",
             {BRepPrimAPI_MakeBox(1, 2, 3).Shape(), BRepPrimAPI_MakeBox(4, 5, 6).Shape(),
              BRepPrimAPI_MakeCylinder(2, 9).Shape()}},
            {"one part placed twice", {a, Moved(a, 50), TopoDS_Shape()}},
            {"parts and the compound of them", {a, b, ab}},
            {"one part", {b}},
        };
    };
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        MeshCadShapes(c.shapes);
        for (const TopoDS_Shape& shape : c.shapes) {
            if (!shape.IsNull()) {
                EXPECT_TRUE(MeshedForTheDisplay(shape));
            }
        }
    }
    // A mesh finer than the display's is kept as it is.
    BRepMesh_IncrementalMesh fine(box, CadShapeSource::DefaultLinearDeflection(box) / 10, Standard_False, 0.1,
                                  Standard_False);
    std::vector<const Poly_Triangulation*> before;
    for (TopExp_Explorer it(box, TopAbs_FACE); it.More(); it.Next()) {
        TopLoc_Location location;
        before.push_back(BRep_Tool::Triangulation(TopoDS::Face(it.Current()), location).get());
    }
    MeshCadShapes({box, cylinder});
    size_t i = 0;
    for (TopExp_Explorer it(box, TopAbs_FACE); it.More(); it.Next(), ++i) {
        TopLoc_Location location;
        EXPECT_EQ(BRep_Tool::Triangulation(TopoDS::Face(it.Current()), location).get(), before[i]) << i;
    }
    EXPECT_TRUE(MeshedForTheDisplay(cylinder));
    EXPECT_TRUE(MeshedForTheDisplay(both));
}
