#pragma once

#include <vtkPolyDataAlgorithm.h>

// How CAD shapes are drawn. The values are the ones kept as the scene's shape display mode.
enum CadDisplayMode : int {
    CadWireframe = 0,  // edges only
    CadShaded = 1,     // faces with their edges
};

// Keeps the cells of a CadShapeSource output that a display mode shows: shaded keeps faces, edges,
// free edges and free vertices; wireframe keeps edges, free edges and free vertices. Vertices at the
// ends of edges are in neither (they are there for picking and highlighting). Points, point data and
// field data pass through unchanged (shared); the cell arrays follow the kept cells. Input without a
// "CadMeshType" array passes through whole.
class CadDisplayModeFilter : public vtkPolyDataAlgorithm {
  public:
    static CadDisplayModeFilter* New();
    vtkTypeMacro(CadDisplayModeFilter, vtkPolyDataAlgorithm);

    // A CadDisplayMode; any other value counts as shaded.
    void SetDisplayMode(int mode);
    int GetDisplayMode() const { return mode_; }

  protected:
    CadDisplayModeFilter() = default;
    ~CadDisplayModeFilter() override = default;
    int RequestData(vtkInformation*, vtkInformationVector**, vtkInformationVector*) override;

  private:
    CadDisplayModeFilter(const CadDisplayModeFilter&) = delete;
    void operator=(const CadDisplayModeFilter&) = delete;

    int mode_ = CadShaded;
};
