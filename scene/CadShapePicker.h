#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include <TopoDS_Shape.hxx>
#include <vtkAbstractPropPicker.h>
#include <vtkActor.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkWeakPointer.h>

class CadShape;

// What a click picks on a shape. The values are the selection-mode numbers the scene uses.
enum class CadSelectionMode : int {
    Shape = 0,  // the whole shape
    Vertex = 1,
    Edge = 2,
    Wire = 3,
    Face = 4,
    Shell = 5,
    Solid = 6,
    CompSolid = 7,
    Compound = 8,
};

struct CadPickedSubShape {
    int64_t subShapeId;     // CadShape sub-shape id
    TopoDS_Shape subShape;  // that sub-shape
};

struct CadPickedShape {
    std::shared_ptr<CadShape> shape;
    vtkSmartPointer<vtkActor> actor;
    double depth;  // display depth (0 near .. 1 far) of the nearest pick on it
    // Nearest first: faces (and what contains them) by depth under the pixel, edges and vertices by
    // their distance in pixels from it.
    std::vector<CadPickedSubShape> subShapes;
};

// Picks sub-shapes of CAD shapes at a pixel of a render window, for the selection modes switched on
// per shape.
//
// It looks at the actors of the renderer that are visible and pickable and whose mapper input is
// display data of a shape known to it (poly data carrying the shape's "CadShapeId" field array and
// the "CadSubShapeId"/"CadMeshType" cell arrays, see CadShapeSource), through the actor's matrix and
// the renderer's camera:
// - Face, and the modes of what contains faces (Shell, Solid, CompSolid, Compound): the faces whose
//   shown triangles lie under the pixel, front to back, or the shells, ... containing them;
// - Edge and Wire: shown edges passing within the tolerance (pixels) of the pixel and not hidden
//   behind a shown face there, nearest first, or the wires containing them;
// - Vertex: the shape's vertices within the tolerance and not hidden;
// - Shape: the whole shape (sub-shape id 1) when a face or edge of it is picked.
// Shapes with no mode on are neither picked nor hide anything.
class CadShapePicker : public vtkAbstractPropPicker {
  public:
    static CadShapePicker* New();
    vtkTypeMacro(CadShapePicker, vtkAbstractPropPicker);

    void SetRenderer(vtkRenderer* renderer);
    vtkRenderer* GetRenderer() const { return renderer_; }

    // Largest distance in pixels at which an edge or vertex counts as under the cursor.
    void SetTolerance(double pixels) { tolerancePixels_ = pixels; }
    double GetTolerance() const { return tolerancePixels_; }

    // Switches one mode of one shape; the shape becomes known to the picker.
    void SetSelectionMode(const std::shared_ptr<CadShape>& shape, CadSelectionMode mode, bool on = true);
    // Switches one mode of every known shape.
    void SetSelectionMode(CadSelectionMode mode, bool on = true);
    std::vector<CadSelectionMode> GetSelectionModes(const std::shared_ptr<CadShape>& shape) const;
    // Forgets a shape and its modes.
    void RemoveSelectionModes(const std::shared_ptr<CadShape>& shape);

    // Picks at display position (x, y) (pixels, y from the bottom) in renderer, or in the renderer set
    // before when it is null. Returns 1 when something was picked, else 0.
    int Pick(double x, double y, double z, vtkRenderer* renderer) override;
    int Pick(double x, double y) { return Pick(x, y, 0.0, nullptr); }
    using vtkAbstractPropPicker::Pick;

    // Results of the last pick, nearest shape first.
    const std::vector<CadPickedShape>& GetPickedShapes() const { return picked_; }
    // Ids of the picked shapes: the nearest only, or all of them.
    std::vector<int64_t> GetPickedShapesIds(bool all = false) const;
    // Sub-shape ids picked on a shape: all of them (nearest first), or the nearest only.
    std::vector<int64_t> GetPickedSubShapesIds(int64_t shapeId, bool all = true) const;

  protected:
    CadShapePicker() = default;
    ~CadShapePicker() override = default;

  private:
    CadShapePicker(const CadShapePicker&) = delete;
    void operator=(const CadShapePicker&) = delete;

    struct Entry {
        std::shared_ptr<CadShape> shape;
        std::set<int> modes;
    };
    Entry* FindEntry(const CadShape* shape);
    const Entry* FindEntry(const CadShape* shape) const;

    vtkWeakPointer<vtkRenderer> renderer_;
    double tolerancePixels_ = 6.0;
    std::vector<Entry> entries_;
    std::vector<CadPickedShape> picked_;
};
