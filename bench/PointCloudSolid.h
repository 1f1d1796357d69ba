#pragma once

// The solid of the point-cloud benchmarks: a 100³ box less a sphere (radius 60) at one corner, a
// through cylinder (radius 20) and a torus (35, 8) at the bottom.

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>

inline TopoDS_Shape PointCloudSolid() {
    TopoDS_Shape shape = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 100, 100, 100).Shape();
    const TopoDS_Shape tools[] = {
        BRepPrimAPI_MakeSphere(gp_Pnt(100, 100, 100), 60).Shape(),
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(50, 50, -10), gp_Dir(0, 0, 1)), 20, 120).Shape(),
        BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(50, 50, 0), gp_Dir(0, 0, 1)), 35, 8).Shape(),
    };
    for (const TopoDS_Shape& tool : tools) shape = BRepAlgoAPI_Cut(shape, tool).Shape();
    return shape;
}
