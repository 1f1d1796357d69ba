#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <vtkPolyDataAlgorithm.h>

#include "scene/CadShape.h"
#include "scene/CadShapeMeshing.h"

class TopoDS_Shape;

// What a cell of a shape's display data stands for (cell array "CadMeshType").
enum class CadMeshType : unsigned char {
    Face = 0,        // a triangle of a face
    Edge = 1,        // a polyline of an edge that bounds at least one face
    FreeEdge = 2,    // a polyline of an edge that bounds no face (wire bodies, sketches)
    Vertex = 3,      // a vertex at the end of an edge
    FreeVertex = 4,  // a vertex on its own
};

// Outcome of meshing a shape.
struct CadMeshReport {
    int faceCount = 0;    // faces of the shape
    int failedFaces = 0;  // faces without a triangulation after meshing: not shown
    std::string error;    // the kernel's text when meshing itself failed; empty otherwise
};

// Turns a CadShape into poly data.
//
// The shape is meshed with BRepMesh_IncrementalMesh (in parallel; faces that already carry a fine
// enough triangulation keep it, coarser or missing ones are meshed again), then:
// - every face becomes triangles on its own points, wound and with point normals ("Normals") pointing
//   out of the material, reversed faces and the shape's locations taken into account;
// - every edge becomes one polyline: on the points of an adjacent face's triangulation when the edge
//   bounds a face, else from the edge's 3-D polygon or curve;
// - every vertex becomes a vertex cell on a point of its own.
// Cell arrays: "CadSubShapeId" (64-bit: the CadShape sub-shape id of the face, edge or vertex) and
// "CadMeshType" (unsigned char, a CadMeshType). Field data: the shape's shared "CadShapeId" array.
// Cells come in VTK's order: vertices, then lines, then triangles.
//
// Faces that do not mesh are left out; the rest is shown and the problem goes to the message log once
// per shape. An empty or null shape gives empty poly data.
class CadShapeSource : public vtkPolyDataAlgorithm {
  public:
    static CadShapeSource* New();
    vtkTypeMacro(CadShapeSource, vtkPolyDataAlgorithm);

    void SetShape(const std::shared_ptr<CadShape>& shape);
    const std::shared_ptr<CadShape>& GetShape() const { return shape_; }

    // Chordal deflection in model units; 0 or less picks one from the shape's size
    // (DefaultLinearDeflection).
    void SetLinearDeflection(double deflection);
    double GetLinearDeflection() const { return linearDeflection_; }
    // Angular deflection in radians.
    void SetAngularDeflection(double radians);
    double GetAngularDeflection() const { return angularDeflection_; }

    // Result of the last meshing.
    const CadMeshReport& GetMeshReport() const { return report_; }

    static constexpr const char* SubShapeIdArrayName = "CadSubShapeId";
    static constexpr const char* MeshTypeArrayName = "CadMeshType";
    static constexpr double DefaultAngularDeflection = kCadDefaultAngularDeflection;

    // One thousandth of the diagonal of the shape's bounding box (1e-3 for a shape without extent).
    static double DefaultLinearDeflection(const TopoDS_Shape& shape);

    // The two halves of the work, apart so that they can be measured apart.
    static CadMeshReport Mesh(const TopoDS_Shape& shape, double linearDeflection, double angularDeflection);
    // Converts the shape's present triangulation into output (replacing its content).
    static void Convert(const CadShape& shape, double linearDeflection, double angularDeflection,
                        vtkPolyData* output);

  protected:
    CadShapeSource();
    ~CadShapeSource() override = default;
    int RequestData(vtkInformation*, vtkInformationVector**, vtkInformationVector*) override;

  private:
    CadShapeSource(const CadShapeSource&) = delete;
    void operator=(const CadShapeSource&) = delete;

    std::shared_ptr<CadShape> shape_;
    double linearDeflection_ = 0.0;
    double angularDeflection_ = DefaultAngularDeflection;
    CadMeshReport report_;
};
