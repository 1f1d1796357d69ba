#pragma once

#include <string>

#include <vtkGlyph3DMapper.h>
#include <vtkOpenGLPolyDataMapper.h>
#include <vtkSmartPointer.h>

class vtkPolyDataAlgorithm;

// The mapper of a scene's part actors. Two things beyond a plain poly-data mapper:
// - fixed bounds, so that a time series keeps the bounds of all its steps while single steps differ;
// - sphere display: every input point is drawn as one shared sphere scaled by a point array, through
//   an instanced glyph mapper that follows this mapper's colouring. The input points stay as they are:
//   picks, filters and writers still see the user's points, and no per-point sphere geometry is made.
class ScenePolyDataMapper : public vtkOpenGLPolyDataMapper {
  public:
    static ScenePolyDataMapper* New();
    vtkTypeMacro(ScenePolyDataMapper, vtkOpenGLPolyDataMapper);

    void SetFixedBounds(const double bounds[6]);
    void ClearFixedBounds();
    bool HasFixedBounds() const { return useFixedBounds_; }
    const double* GetFixedBounds() const { return fixedBounds_; }

    // Draws spheres of radius (value of sizeArray) x scale from the source (a unit sphere). The array
    // is a point array, or with onCells a cell array whose value i sizes the sphere of point i.
    void SetSphereGlyphs(vtkPolyDataAlgorithm* sphere, const std::string& sizeArray, double scale,
                         bool onCells = false);
    void ClearSphereGlyphs();
    bool ShowsSphereGlyphs() const { return glyphMapper_ != nullptr; }
    vtkGlyph3DMapper* GetGlyphMapper() const { return glyphMapper_; }

    double* GetBounds() VTK_SIZEHINT(6) override;
    void GetBounds(double bounds[6]) override { Superclass::GetBounds(bounds); }
    void Render(vtkRenderer* renderer, vtkActor* actor) override;
    void RenderPiece(vtkRenderer* renderer, vtkActor* actor) override;
    void ReleaseGraphicsResources(vtkWindow* window) override;

  protected:
    ScenePolyDataMapper();
    ~ScenePolyDataMapper() override;
    void ComputeBounds() override;

  private:
    void CopyColoringTo(vtkGlyph3DMapper* glyphs);

    bool useFixedBounds_ = false;
    double fixedBounds_[6] = {0, 0, 0, 0, 0, 0};
    vtkSmartPointer<vtkGlyph3DMapper> glyphMapper_;

    ScenePolyDataMapper(const ScenePolyDataMapper&) = delete;
    void operator=(const ScenePolyDataMapper&) = delete;
};
