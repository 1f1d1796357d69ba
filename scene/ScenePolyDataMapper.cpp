#include "scene/ScenePolyDataMapper.h"

#include <algorithm>

#include <vtkGlyph3DMapper.h>
#include <vtkObjectFactory.h>
#include <vtkPolyData.h>
#include <vtkPolyDataAlgorithm.h>

vtkStandardNewMacro(ScenePolyDataMapper);

ScenePolyDataMapper::ScenePolyDataMapper() = default;
ScenePolyDataMapper::~ScenePolyDataMapper() = default;

void ScenePolyDataMapper::SetFixedBounds(const double bounds[6]) {
    std::copy(bounds, bounds + 6, fixedBounds_);
    useFixedBounds_ = true;
    Modified();
}

void ScenePolyDataMapper::ClearFixedBounds() {
    useFixedBounds_ = false;
    Modified();
}

void ScenePolyDataMapper::SetSphereGlyphs(vtkPolyDataAlgorithm* sphere, const std::string& sizeArray,
                                          double scale, bool onCells) {
    if (!glyphMapper_) glyphMapper_ = vtkSmartPointer<vtkGlyph3DMapper>::New();
    glyphMapper_->SetSourceConnection(sphere->GetOutputPort());
    // The glyph mapper reads the scale of point i at position i of the array, wherever it is stored.
    glyphMapper_->SetInputArrayToProcess(
        vtkGlyph3DMapper::SCALE, 0, 0,
        onCells ? vtkDataObject::FIELD_ASSOCIATION_CELLS : vtkDataObject::FIELD_ASSOCIATION_POINTS,
        sizeArray.c_str());
    glyphMapper_->SetScaleModeToScaleByMagnitude();
    glyphMapper_->SetScaleFactor(scale);
    glyphMapper_->ScalingOn();
    glyphMapper_->OrientOff();
    Modified();
}

void ScenePolyDataMapper::ClearSphereGlyphs() {
    if (!glyphMapper_) return;
    glyphMapper_ = nullptr;
    Modified();
}

void ScenePolyDataMapper::CopyColoringTo(vtkGlyph3DMapper* glyphs) {
    glyphs->SetLookupTable(GetLookupTable());
    glyphs->SetScalarVisibility(GetScalarVisibility());
    glyphs->SetColorMode(GetColorMode());
    glyphs->SetScalarMode(GetScalarMode());
    glyphs->SetScalarRange(GetScalarRange());
    glyphs->SetUseLookupTableScalarRange(GetUseLookupTableScalarRange());
    glyphs->SetInterpolateScalarsBeforeMapping(GetInterpolateScalarsBeforeMapping());
    glyphs->SetArrayName(GetArrayName());
    glyphs->SetArrayId(GetArrayId());
    glyphs->SetArrayAccessMode(GetArrayAccessMode());
    glyphs->SetArrayComponent(GetArrayComponent());
    glyphs->SetClippingPlanes(GetClippingPlanes());
}

void ScenePolyDataMapper::Render(vtkRenderer* renderer, vtkActor* actor) {
    // A time series' shared mapper gets its input when the first step is selected; a paint before
    // that draws nothing instead of making VTK report the missing connection.
    if (GetNumberOfInputConnections(0) == 0) return;
    Superclass::Render(renderer, actor);
}

void ScenePolyDataMapper::RenderPiece(vtkRenderer* renderer, vtkActor* actor) {
    if (!glyphMapper_) {
        Superclass::RenderPiece(renderer, actor);
        return;
    }
    vtkPolyData* input = GetInput();
    if (!input) return;
    if (glyphMapper_->GetInputDataObject(0, 0) != input) glyphMapper_->SetInputData(input);
    CopyColoringTo(glyphMapper_);
    glyphMapper_->Update();
    glyphMapper_->Render(renderer, actor);
}

void ScenePolyDataMapper::ReleaseGraphicsResources(vtkWindow* window) {
    if (glyphMapper_) glyphMapper_->ReleaseGraphicsResources(window);
    Superclass::ReleaseGraphicsResources(window);
}

double* ScenePolyDataMapper::GetBounds() {
    // Without an input the base class reports no bounds; fixed bounds hold all the same.
    if (useFixedBounds_ && !GetInput()) {
        std::copy(fixedBounds_, fixedBounds_ + 6, Bounds);
        return Bounds;
    }
    return Superclass::GetBounds();
}

void ScenePolyDataMapper::ComputeBounds() {
    vtkPolyData* input = GetInput();
    const bool spheres = glyphMapper_ && input;
    if (spheres) {
        if (glyphMapper_->GetInputDataObject(0, 0) != input) glyphMapper_->SetInputData(input);
        glyphMapper_->GetBounds(Bounds);
    }
    if (!useFixedBounds_) {
        if (!spheres) Superclass::ComputeBounds();
        return;
    }
    if (!spheres) {
        std::copy(fixedBounds_, fixedBounds_ + 6, Bounds);
        return;
    }
    // Spheres reach past their points: the camera and its clipping range must see them whole.
    for (int axis = 0; axis < 3; ++axis) {
        Bounds[2 * axis] = std::min(Bounds[2 * axis], fixedBounds_[2 * axis]);
        Bounds[2 * axis + 1] = std::max(Bounds[2 * axis + 1], fixedBounds_[2 * axis + 1]);
    }
}
