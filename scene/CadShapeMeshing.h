#pragma once

#include <vector>

class TopoDS_Shape;

// The meshing the display of a CAD shape asks for, without the display: what CadShapeSource meshes
// with when it is given no deflections, for code that needs the kernel alone (the program that reads
// CAD exchange files meshes the shapes it hands back, so that the display finds them meshed).

// About 20 degrees.
constexpr double kCadDefaultAngularDeflection = 0.35;

// One thousandth of the diagonal of the shape's bounding box (1e-3 for a shape without extent).
double CadDefaultLinearDeflection(const TopoDS_Shape& shape);

// Meshes every shape with its default deflections, as the display would, leaving faces and edges that
// already carry a fine enough mesh as they are. Shapes that share no face or edge are meshed side by
// side, each on one core; shapes that do share are meshed one after the other, each in parallel, since
// two meshers must not work on one face at once. A shape the kernel cannot mesh keeps what it got;
// the display meshes it again and reports the failure.
void MeshCadShapes(const std::vector<TopoDS_Shape>& shapes);
