#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <TopoDS_Shape.hxx>
#include <vtkSmartPointer.h>
#include <wx/filename.h>
#include <wx/string.h>
#include <wx/treebase.h>

#include "scene/FieldInfo.h"

class vtkAbstractArray;
class vtkActor;
class vtkDataArray;
class vtkFieldData;
class vtkImageData;
class vtkLookupTable;
class vtkPointSet;
class vtkPolyData;
class vtkPolyDataAlgorithm;

class CadShape;
struct AlgoPrecision;
class gp_Trsf;
struct PickedFace;
class Profile;
class EditPartPropertiesDialog;
class wxPropertyGrid;
class Scene3D;

// One object of a scene: a time step's point set, a mesh, an image stack or one CAD part, with its
// data fields. Always held through a std::shared_ptr.
class SceneData {
  public:
    explicit SceneData(Scene3D* owner);
    // Shares the data set, pipeline, actor and shape with the original; the copy starts without a
    // field table and its creator gives it one at once.
    SceneData(const SceneData& other);
    SceneData& operator=(const SceneData&) = delete;
    virtual ~SceneData();

    // Makes the set the object's data (shared). When the part has a property dialog, the owner's
    // sub-shape property entries are deleted. Bounds are not updated.
    void SetDataSet(vtkPointSet* dataSet);
    // Squeezes and takes the set, updates the bounds and starts a field table holding X, Y and Z. Any
    // earlier table is dropped with its descriptors.
    void InitFromPointSet(vtkPointSet* dataSet);
    // bounds, center, isFlat and pointCount from dataSet; nothing without a data set.
    void UpdateBounds();

    // The object's descriptor of that field (case ignored), or null.
    FieldInfo* FindField(const std::string& name) const;
    // Range of component 0 of the field's array. For X, Y and Z the range comes from the bounds and the
    // result is false. Unless quiet, posts the range to the message log.
    bool GetFieldRange(FieldInfo* field, double range[2], bool makeActive, bool quiet);
    // The field's array of the filtered copy (when there is one) or of the data set; X, Y and Z give a
    // one-component array of the coordinates. Throws std::runtime_error for a null field or a missing
    // array.
    vtkSmartPointer<vtkAbstractArray> GetFilteredArray(FieldInfo* field);
    // The same, always over dataSet.
    vtkSmartPointer<vtkAbstractArray> GetUnfilteredArray(FieldInfo* field);
    // A new, empty array of the class that suits the given array's element type; null after a log line
    // for types without one.
    static vtkSmartPointer<vtkDataArray> CreateArrayFromArray(vtkDataArray* array);
    // The value of the named property in the part's property dialog as UTF-8 text: "1" or "0" for a
    // bool, else the text the grid shows; empty without a dialog, a grid or such a property.
    std::string GetPartPropertyValue(const wxString& name) const;
    // The property grid of the part's property dialog; null without a dialog.
    wxPropertyGrid* GetPartPropertyGrid() const;
    // Adds an empty field shaped like the other object's point array of that name (same class and
    // components, zeros or empty strings, one tuple per point of this object) with a copy of field in
    // the field table. False, changing nothing, when the other object has no such point array.
    bool AddMatchingField(const std::shared_ptr<SceneData>& other, const std::string& name,
                          const FieldInfo* field);
    // Replaces the multi-component array arrayName of attributes (point or cell data of the object's
    // data set) by one array and field per component, named prefix + "X", "Y", "Z", "XY", "YZ", "XZ"
    // with the first character upper case; components past the sixth are dropped. The arrays keep the
    // source's element type (doubles for a type without an array class of its own, after a log line);
    // a large source that only the attributes hold gives its memory to them, unless inPlace is false
    // (memory that cannot grow where it lies, as a mapped file's, would be copied whole to grow). True
    // at once for a componentCount up to 1; false, changing nothing, without a numeric array of that
    // name.
    static bool SplitAttributes(SceneData* object, const std::shared_ptr<Profile>& profile,
                                vtkFieldData* attributes, const std::string& arrayName,
                                const std::string& prefix, int componentCount, bool inPlace = true);

    // Moves the object by the vector; marks it modified. CAD parts get a new shape id.
    void Translate(double dx, double dy, double dz);
    // Turns the object by angle degrees about the direction (x, y, z), through its centre when
    // aboutCenter is set, else through the origin; marks it modified. CAD parts get a new shape id.
    void Rotate(double x, double y, double z, bool aboutCenter, double angle);
    // Transforms the CAD shape (a copy of its geometry) and shows the result (ReplaceCadShape): new
    // display data, bounds and a new shape id.
    void ApplyTransform(const gp_Trsf& transformation);
    // A vector field of two to four scalar fields, scaled so that the longest vector has length 1, made
    // the point data's active vectors (not entered in the field table). Null for a wrong number of
    // fields, or after an error box when a field of that name exists.
    vtkDataArray* DefineVector(const std::vector<FieldInfo*>& components, const std::string& name);
    // Rebuilds selectionLookupTable and the "_ColorIndex" cell array.
    void UpdateSelectionColors();

    // ---- Trimming to a box (modelling/SceneDataIntersect.cpp)
    // Keeps what lies inside the box (x min, x max, y min, y max, z min, z max), or outside it when
    // outside is set: a CAD shape through a Boolean with a box solid (new shape id), a mesh or point
    // set by its cells (cells the box surface crosses stay whole). False after an error box, the
    // object unchanged.
    bool IntersectWithBoundingBox(const double box[6], bool outside);

    // ---- Booleans of assembly parts (modelling/SceneDataBooleans.cpp)
    // Each changes objects of its list in place and shows one error box on failure ("Subtract
    // failed: %s.", "Intersect failed: %s.", "Union failed: %s."). The inputs' shapes are never
    // changed, so an undo record may share them.
    // Cuts every cutter from each target, in order, until one fails (those cut before stay cut). CAD
    // parts only; an empty target list is true.
    static bool Subtract(const std::vector<std::shared_ptr<SceneData>>& targets,
                         const std::vector<std::shared_ptr<SceneData>>& cutters,
                         const AlgoPrecision& precision);
    // The first object receives what all objects have in common. CAD parts only.
    static bool Intersect(const std::vector<std::shared_ptr<SceneData>>& objects,
                          const AlgoPrecision& precision);
    // The first object receives the union: the general fuse when every object is a CAD part, else the
    // merged mesh of the data sets (coincident points merged), after which the first object is a mesh.
    static bool Union(const std::vector<std::shared_ptr<SceneData>>& objects, const AlgoPrecision& precision);
    // ---- Profile solids (modelling/SceneDataProfiles.cpp)
    // The outline through the (x, y) points in the plane z = 0, open unless the last point repeats
    // the first, swept along direction by length, or turned about the axis through the origin by
    // angle degrees (0: a full turn). True with the kind text "Object"; false after one error box.
    bool CreateExtrusion(const std::vector<std::pair<double, double>>& points, const double direction[3],
                         double length);
    bool CreateRevolution(const std::vector<std::pair<double, double>>& points, const double axis[3],
                          double angle);
    // ---- Hollow solids, repair, splitting, joining and copies (modelling/)
    // Hollows a CAD solid with the picked face as its opening (walls of the thickness inside the
    // surface when the face's normal points mainly towards +x, +y or +z, outside otherwise) and
    // closes the opening with a slab grown from the face along its normal; then repairs it and
    // centres it like a new shape. False after "AddObjectOffset failed: %s.", the object unchanged
    // when the failure came before the new shape was shown.
    bool AddObjectOffset(const PickedFace& pick, double thickness);
    // Heals the CAD shape (general fix, small edges, wire gaps) and logs each kind of fix. Only a
    // changed shape is shown anew, with the owner's next shape id. False after a log line for an
    // object without a CAD shape, else after "RepairShape failed: %s.".
    bool RepairShape(const AlgoPrecision& precision);
    // One new object of kind "Object" per solid of every input compound, in input order and in place.
    // The inputs are all checked first. False after "SplitCompound failed: %s."; the caller drops
    // whatever outputs holds then.
    static bool SplitCompound(Scene3D* owner, const std::vector<std::shared_ptr<SceneData>>& inputs,
                              std::vector<std::shared_ptr<SceneData>>& outputs);
    // Divides every face larger than maxArea (SplitFaces) or every surface spanning more than
    // maxAngle degrees (SplitSurface); the divided shape is shown with the owner's next shape id.
    // False after "SplitFaces failed: %s" or "SplitSurface failed: %s", the shape unchanged.
    bool SplitFaces(double maxArea);
    bool SplitSurface(double maxAngle);
    // Turns the object of moving about the origin until its face is parallel to the target face (the
    // turn of more than a quarter when largerRotation is set, else the smaller one), then shifts it so
    // that the face centres meet, gap apart along the target's normal. False silently unless both
    // picks are valid, of different shapes and of CAD objects; false after "JoinFaces failed: %s.".
    // The moving pick's centre is measured again on the turned shape.
    static bool JoinFaces(bool largerRotation, PickedFace& moving, const PickedFace& target, double gap);
    // A copy of source moved by (dx, dy, dz) in outputs (emptied first): a CAD copy with its own
    // shape, or a mesh copy with its arrays and copies of its field descriptors. False after "Clone
    // failed: %s.", outputs empty.
    static bool Clone(const std::shared_ptr<SceneData>& source, double dx, double dy, double dz,
                      std::vector<std::shared_ptr<SceneData>>& outputs);

    // The key under which the owner's pick map keeps the highlight of a picked item: kind number,
    // this object's address as an unsigned decimal number, kind name, shape id and sub-shape id,
    // joined by full stops. Unique while the object lives.
    std::string MakePickKey(int kind, const std::string& kindName, int64_t shapeId, int64_t subShapeId) const;

    // ---- Primitive shapes (modelling/SceneDataPrimitives.cpp)
    // Each builds its shape on this new, empty object and makes it a complete CAD part centred at the
    // origin with a new shape id (a flat plate keeps its place and takes no id); true on success.
    // False after the creator has logged the kernel's output and shown "Create Shape '%s' failed: %s."
    // (CreateCone returns false silently for negative or equal radii).
    // openFaces: 0 none, 1 front (largest Z), 2 back, 3 both; thickness 0 gives faces without walls.
    bool CreateBox(int openFaces, double width, double height, double depth, double thickness);
    // One size 0 gives a flat rectangle centred on the origin in the plane of the other two.
    bool CreatePlate(double width, double height, double depth);
    bool CreateWedge(double width, double height, double depth, double xMin, double zMin, double xMax,
                     double zMax);
    // Open at the base (z = 0); thickness 0 or less gives the faces without the base face.
    bool CreateCone(double baseRadius, double topRadius, double height, double thickness);
    // Depth 0 gives a flat circle.
    bool CreateDisk(double radius, double depth);
    bool CreatePipe(double innerRadius, double outerRadius, double length, double frontCap, double rearCap);
    // Angles in degrees; angle 0 is a full turn.
    bool CreateTorus(double torusRadius, double tubeInnerRadius, double tubeOuterRadius, double angle,
                     double tubeAngle1, double tubeAngle2);
    bool CreateSphere(double innerRadius, double outerRadius, double angle);
    // Moves a new CAD part so that the centre of its bounds is at the origin and gives it the owner's
    // next shape id; nothing without a shape.
    void FinishNewShape();

    vtkSmartPointer<vtkActor> actor;
    vtkSmartPointer<vtkPolyData> backgroundMesh;
    int recordedFrameCount = 0;
    int recordedFrameIndex = 0;
    std::vector<wxString> recordedFrames;
    double bounds[6] = {0, 0, 0, 0, 0, 0};
    double center[3] = {0, 0, 0};
    vtkSmartPointer<vtkLookupTable> selectionLookupTable;
    double color[4] = {0, 0, 0, 0};  // alpha 0: no colour of its own
    int thresholdAssociation = 0;
    std::unique_ptr<FieldInfoMap> fieldTable;  // owns its descriptors
    wxFileName sourceFile;
    wxString fileType;
    vtkSmartPointer<vtkPolyData> filteredDataSet;
    bool glyphsBuilt = false;  // shown as spheres sized by glyphSizeField
    std::string glyphSizeField;
    bool glyphSizeOnCells = false;  // the field is stored on cells: value i sizes the sphere of point i
    double glyphScale = 1.0;
    int glyphResolution = 30;
    vtkSmartPointer<vtkImageData> imageData;
    bool isFlat = false;
    bool isSelected = false;
    bool isShape = false;
    bool isModified = false;
    // CAD parts: cadShape (shape and id) feeds shapeSource, whose output the display-mode filter turns
    // into the object's data set.
    vtkSmartPointer<vtkPolyDataAlgorithm> shapeSource;
    vtkSmartPointer<vtkPolyDataAlgorithm> displayModeFilter;
    TopoDS_Shape shape;
    std::shared_ptr<CadShape> cadShape;
    wxString groupName;
    wxString partName;
    wxString shapeKind;
    EditPartPropertiesDialog* partPropertiesDialog = nullptr;  // not owned
    int64_t pointCount = 0;
    vtkSmartPointer<vtkPointSet> dataSet;
    Scene3D* owner = nullptr;  // not owned
    int index = 0;
    int sliceCount = 0;
    int subItemIndex = 0;
    int selectionOrder = 0;
    wxTreeItemId treeItem;
    wxString units;

  private:
    vtkSmartPointer<vtkAbstractArray> GetArray(vtkPointSet* source, FieldInfo* field, const char* caller);
};
