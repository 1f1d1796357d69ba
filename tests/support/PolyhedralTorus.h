#pragma once

// A solid of many planar faces for the Booleans of tests and benchmarks: a torus (radii 10 and 3 about
// the z axis) of q x q quadrilaterals (isosceles trapezoids) sewn into a closed solid, turned about x
// by tilt and then moved by (dx, dy, dz). Two that cross (the second turned by 0.3 and moved by
// (3, 1, 0.5)) give a Boolean that runs for a while: some tenths of a second at q = 20, seconds at 100.

#include <cmath>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepLib.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Ax1.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

namespace zeblin::test {

inline TopoDS_Shape PolyhedralTorus(int q, double tilt = 0, double dx = 0, double dy = 0, double dz = 0) {
    constexpr double pi = 3.141592653589793;
    const auto at = [q](int i, int j) {
        const double u = 2 * pi * (i % q) / q;
        const double v = 2 * pi * (j % q) / q;
        const double ring = 10 + 3 * std::cos(v);
        return gp_Pnt(ring * std::cos(u), ring * std::sin(u), 3 * std::sin(v));
    };
    BRepBuilderAPI_Sewing sewing(1e-6);
    for (int i = 0; i < q; ++i)
        for (int j = 0; j < q; ++j) {
            BRepBuilderAPI_MakePolygon quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), true);
            sewing.Add(BRepBuilderAPI_MakeFace(quad.Wire(), true).Face());
        }
    sewing.Perform();
    TopExp_Explorer shell(sewing.SewedShape(), TopAbs_SHELL);
    TopoDS_Solid solid = BRepBuilderAPI_MakeSolid(TopoDS::Shell(shell.Current())).Solid();
    BRepLib::OrientClosedSolid(solid);
    if (tilt == 0 && dx == 0 && dy == 0 && dz == 0) return solid;
    gp_Trsf turn, move;
    turn.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), tilt);
    move.SetTranslation(gp_Vec(dx, dy, dz));
    return BRepBuilderAPI_Transform(solid, move * turn, true).Shape();
}

}  // namespace zeblin::test
