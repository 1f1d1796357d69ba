// The CAD display layer: shape to poly data, display modes, sub-shape extraction and picking.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Surface.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include <vtkCamera.h>
#include <vtkCellData.h>
#include <vtkCoordinate.h>
#include <vtkDataArray.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include "scene/CadDisplayModeFilter.h"
#include "scene/CadShape.h"
#include "scene/CadShapePicker.h"
#include "scene/CadShapeSource.h"
#include "scene/CadSubShapeExtractor.h"
#include "support/TestSupport.h"

namespace {

// One corner is at the origin and the three sides differ, so bounds of {0, 1, 0, 2, 0, 3} also
// show that no axes were swapped.
TopoDS_Shape Box123() {
    return BRepPrimAPI_MakeBox(1.0, 2.0, 3.0).Shape();
}

// Source and display filter already connected and run, so a test can look at both outputs at once.
// The shape is shared with the source, and ids found in the output can be looked up in it.
struct Pipeline {
    std::shared_ptr<CadShape> shape;
    vtkNew<CadShapeSource> source;
    vtkNew<CadDisplayModeFilter> filter;

    // The source needs its shape before the first Update. A test that changes the mode later has
    // to call Update on the filter itself, as Raw and Shown only return the current output.
    explicit Pipeline(const TopoDS_Shape& s, int64_t id = 1, int mode = CadShaded)
        : shape(std::make_shared<CadShape>(s, id)) {
        source->SetShape(shape);
        source->Update();
        filter->SetInputConnection(source->GetOutputPort());
        filter->SetDisplayMode(mode);
        filter->Update();
    }
    // The data belongs to the source, so the pointer must not outlive the Pipeline; the same goes
    // for Shown and the filter.
    vtkPolyData* Raw() { return source->GetOutput(); }
    vtkPolyData* Shown() { return filter->GetOutput(); }
};

// Sub-shape ids of the cells of one mesh type.
std::set<int64_t> IdsOfType(vtkPolyData* data, CadMeshType type) {
    std::set<int64_t> ids;
    vtkDataArray* subIds = data->GetCellData()->GetArray(CadShapeSource::SubShapeIdArrayName);
    vtkDataArray* types = data->GetCellData()->GetArray(CadShapeSource::MeshTypeArrayName);
    // Data without the arrays gives an empty set, the same answer as data without cells of this
    // type. A test for emptiness alone therefore does not prove that the arrays exist.
    if (!subIds || !types) return ids;
    // Both arrays run parallel to the cells. A face is cut into several triangles with the same
    // id, and the set reduces them to one entry: a box gives 6 ids, however many triangles it has.
    for (vtkIdType i = 0; i < data->GetNumberOfCells(); ++i)
        if (static_cast<int>(types->GetComponent(i, 0)) == static_cast<int>(type))
            ids.insert(static_cast<int64_t>(subIds->GetComponent(i, 0)));
    return ids;
}

// BRepGProp_Face takes the orientation of the face into account, so on a solid the result points
// outward even for a reversed face. The point is the middle of the parameter range, which for a
// box face is its centre.
gp_Dir FaceNormalAtMiddle(const TopoDS_Face& face) {
    BRepGProp_Face props(face);
    double u0, u1, v0, v1;
    props.Bounds(u0, u1, v0, v1);
    gp_Pnt p;
    gp_Vec n;
    props.Normal((u0 + u1) / 2, (v0 + v1) / 2, p, n);
    return gp_Dir(n);
}

// Bounds are in VTK's order: xmin, xmax, ymin, ymax, zmin, zmax. The array reference fixes the
// size at six, and a braced list can be passed directly.
void ExpectBounds(vtkPolyData* data, const double (&expected)[6], double tolerance) {
    double b[6];
    data->GetBounds(b);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(b[i], expected[i], tolerance) << "bound " << i;
}

}  // namespace

TEST(CadShapeSourceTest, BoxGivesItsBoundsFacesEdgesAndVertices) {
    Pipeline box(Box123());
    vtkPolyData* raw = box.Raw();
    ExpectBounds(raw, {0, 1, 0, 2, 0, 3}, 1e-6);

    const std::set<int64_t> faces = IdsOfType(raw, CadMeshType::Face);
    const std::set<int64_t> edges = IdsOfType(raw, CadMeshType::Edge);
    const std::set<int64_t> vertices = IdsOfType(raw, CadMeshType::Vertex);
    EXPECT_EQ(faces.size(), 6u);
    EXPECT_EQ(edges.size(), 12u);
    EXPECT_EQ(vertices.size(), 8u);
    // Each edge of a closed box lies between two faces, so none may be classed as free.
    EXPECT_TRUE(IdsOfType(raw, CadMeshType::FreeEdge).empty());
    // The ids name sub-shapes of the right type, and one polyline stands for one edge.
    for (int64_t id : faces) EXPECT_EQ(box.shape->GetSubShape(id).ShapeType(), TopAbs_FACE);
    for (int64_t id : edges) EXPECT_EQ(box.shape->GetSubShape(id).ShapeType(), TopAbs_EDGE);
    for (int64_t id : vertices) EXPECT_EQ(box.shape->GetSubShape(id).ShapeType(), TopAbs_VERTEX);
    EXPECT_EQ(raw->GetNumberOfLines(), 12);
    EXPECT_EQ(raw->GetNumberOfVerts(), 8);
    ASSERT_NE(raw->GetPointData()->GetNormals(), nullptr);
    // One normal for each point, including the points that only lines and vertices use.
    EXPECT_EQ(raw->GetPointData()->GetNormals()->GetNumberOfTuples(), raw->GetNumberOfPoints());

    vtkPolyData* shaded = box.Shown();
    EXPECT_GT(shaded->GetNumberOfPolys(), 0);
    EXPECT_EQ(shaded->GetNumberOfLines(), 12);
    // The eight vertices are in the raw data and are dropped by the shaded mode, while the twelve
    // edge lines stay.
    EXPECT_EQ(shaded->GetNumberOfVerts(), 0);
    EXPECT_EQ(IdsOfType(shaded, CadMeshType::Face), faces);

    // The mode is changed on the pipeline that has already run, so this also checks that the
    // filter runs again after SetDisplayMode.
    box.filter->SetDisplayMode(CadWireframe);
    box.filter->Update();
    vtkPolyData* wire = box.Shown();
    // Equal counts mean that lines are the only cells left, with no triangles or vertices among
    // them.
    EXPECT_EQ(wire->GetNumberOfCells(), wire->GetNumberOfLines());
    EXPECT_EQ(wire->GetNumberOfLines(), 12);
    EXPECT_EQ(IdsOfType(wire, CadMeshType::Edge), edges);
    ExpectBounds(wire, {0, 1, 0, 2, 0, 3}, 1e-6);

    // Going back has to bring all the faces back, so the wireframe pass must not have altered the
    // source's data.
    box.filter->SetDisplayMode(CadShaded);
    box.filter->Update();
    EXPECT_EQ(IdsOfType(box.Shown(), CadMeshType::Face), faces);
}

// Orientation is checked in two independent ways: triangle by triangle against the kernel's
// normal, and as a whole through the enclosed volume, which comes out wrong if triangles are
// turned inward or missing.
TEST(CadShapeSourceTest, FusedShapeShowsEveryFaceWithOutwardTriangles) {
    TopoDS_Shape box = BRepPrimAPI_MakeBox(2.0, 2.0, 2.0).Shape();
    TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(gp_Pnt(2, 2, 2), 0.8).Shape();
    BRepAlgoAPI_Fuse fuse(box, sphere);
    ASSERT_TRUE(fuse.IsDone());
    Pipeline fused(fuse.Shape());
    vtkPolyData* shown = fused.Shown();

    // The map holds each face once, though a face could be reached by several paths, and its
    // indices start at 1.
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(fuse.Shape(), TopAbs_FACE, faces);
    std::set<int64_t> expected;
    int reversed = 0;
    for (int i = 1; i <= faces.Extent(); ++i) {
        expected.insert(fused.shape->GetSubShapeId(faces(i)));
        if (faces(i).Orientation() == TopAbs_REVERSED) ++reversed;
    }
    // Without a reversed face, code that ignores orientation would pass the checks below as well.
    ASSERT_GT(reversed, 0) << "the fixture must hold a reversed face";
    EXPECT_EQ(IdsOfType(shown, CadMeshType::Face), expected);

    // Every triangle faces the way the kernel's face normal points there, and its point normals agree.
    vtkDataArray* subIds = shown->GetCellData()->GetArray(CadShapeSource::SubShapeIdArrayName);
    vtkDataArray* normals = shown->GetPointData()->GetNormals();
    ASSERT_NE(normals, nullptr);
    std::map<int64_t, int> wrong;
    double volume = 0.0;
    // vtkPolyData numbers its cells with vertices first, then lines, then polygons, so the first
    // triangle comes after the first two groups. Starting at 0 would read the sub-shape ids of
    // edges.
    vtkIdType cellId = shown->GetNumberOfVerts() + shown->GetNumberOfLines();
    vtkIdType npts;
    const vtkIdType* pts;
    vtkCellArray* polys = shown->GetPolys();
    // The cell id advances in the loop header, so it stays in step with the traversal when a
    // triangle is skipped by continue.
    for (polys->InitTraversal(); polys->GetNextCell(npts, pts); ++cellId) {
        ASSERT_EQ(npts, 3);
        gp_Pnt p[3];
        for (int k = 0; k < 3; ++k) {
            double x[3];
            shown->GetPoint(pts[k], x);
            p[k] = gp_Pnt(x[0], x[1], x[2]);
        }
        // The cross product follows the right-hand rule and is twice the triangle's area long:
        // (0,0,0), (1,0,0), (0,1,0) gives (0,0,1). Exchanging two corners turns it round.
        gp_Vec winding = gp_Vec(p[0], p[1]).Crossed(gp_Vec(p[0], p[2]));
        // Signed volume of the tetrahedron between the triangle and the origin: corners (1,0,0),
        // (0,1,0), (0,0,1) give 1/6. Over a closed surface with outward triangles the sum is the
        // enclosed volume; an inward triangle enters with the opposite sign.
        volume += gp_Vec(p[0].XYZ()).Dot(gp_Vec(p[1].XYZ()).Crossed(gp_Vec(p[2].XYZ()))) / 6.0;
        // A triangle without area has no direction to compare. It is skipped only after the volume
        // sum, to which it adds next to nothing.
        if (winding.Magnitude() < 1e-12) continue;
        const int64_t faceId = static_cast<int64_t>(subIds->GetComponent(cellId, 0));
        const TopoDS_Face face = TopoDS::Face(fused.shape->GetSubShape(faceId));
        gp_Pnt centre((p[0].XYZ() + p[1].XYZ() + p[2].XYZ()) / 3.0);
        // The centre of a flat triangle on the sphere lies a little inside the surface, so the
        // nearest surface point supplies the parameters at which the kernel's normal is taken.
        GeomAPI_ProjectPointOnSurf projection(centre, BRep_Tool::Surface(face));
        // Without a solution, asking for the nearest parameters would throw.
        ASSERT_GT(projection.NbPoints(), 0);
        double u, v;
        projection.LowerDistanceParameters(u, v);
        BRepGProp_Face props(face);
        gp_Pnt onSurface;
        gp_Vec kernelNormal;
        props.Normal(u, v, onSurface, kernelNormal);
        // A positive product means less than 90 degrees between the two directions, which leaves
        // room for the curvature of the sphere within one triangle.
        if (winding.Dot(kernelNormal) <= 0.0) ++wrong[faceId];
        for (int k = 0; k < 3; ++k) {
            double* n = normals->GetTuple3(pts[k]);
            if (winding.Dot(gp_Vec(n[0], n[1], n[2])) <= 0.0) ++wrong[faceId];
        }
    }
    // The map has one entry for each face concerned, so the message counts faces; the values count
    // the failed comparisons, up to four for a triangle.
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " faces have inward triangles or normals";
    GProp_GProps mass;
    BRepGProp::VolumeProperties(fuse.Shape(), mass);
    // The tolerance of two percent is for the sphere, whose flat triangles cut off a little of the
    // exact volume.
    EXPECT_NEAR(volume, mass.Mass(), 0.02 * mass.Mass());
}

TEST(CadShapeSourceTest, MovedShapeDisplaysAtItsPlace) {
    struct Case {
        const char* name;
        gp_Trsf trsf;
        double bounds[6];
    };
    gp_Trsf shift, turn;
    shift.SetTranslation(gp_Vec(10, 0, 0));
    // A quarter turn about z takes (x, y) to (-y, x). The box's x range 0..1 becomes the y range,
    // and its y range 0..2 becomes -2..0 in x, as the expected bounds say.
    turn.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), M_PI / 2);
    const Case cases[] = {
        {"translation", shift, {10, 11, 0, 2, 0, 3}},
        {"rotation", turn, {-2, 0, 0, 1, 0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new box for each case, since a mesh stays on the shape it was made for.
        TopoDS_Shape box = Box123();
        BRepMesh_IncrementalMesh(box, 0.01);  // a mesh made before the move must follow the shape
        // With false the geometry is not copied: the result shares faces and mesh with the box and
        // carries the move in its location. The triangulation is still in the old coordinates, so
        // the source has to apply the location to it.
        BRepBuilderAPI_Transform move(box, c.trsf, false);
        // If the move had gone into the geometry instead, the test would pass without trying the
        // location at all.
        ASSERT_FALSE(move.Shape().Location().IsIdentity());
        Pipeline moved(move.Shape());
        ExpectBounds(moved.Shown(), c.bounds, 1e-6);
        ExpectBounds(moved.Raw(), c.bounds, 1e-6);
    }
}

TEST(CadShapeSourceTest, NewShapeOrCoarserMeshIsMeshedAgain) {
    TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(1.0).Shape();
    // Leaves a coarse mesh on the sphere, made with the same deflections that the source is given
    // next.
    BRepMesh_IncrementalMesh(sphere, 0.5, false, 1.0);
    auto coarse = std::make_shared<CadShape>(sphere);
    vtkNew<CadShapeSource> source;
    source->SetLinearDeflection(0.5);
    source->SetAngularDeflection(1.0);
    source->SetShape(coarse);
    source->Update();
    const vtkIdType coarseTriangles = source->GetOutput()->GetNumberOfPolys();

    // Only the deflections change here, not the shape. Reusing the mesh already on the sphere
    // would give the same triangle count and fail the comparison below.
    source->SetLinearDeflection(0.001);
    source->SetAngularDeflection(0.2);
    source->Update();
    EXPECT_GT(source->GetOutput()->GetNumberOfPolys(), 4 * coarseTriangles);

    // A changed shape (here a new solid) replaces the old display data entirely.
    source->SetShape(std::make_shared<CadShape>(Box123()));
    source->Update();
    ExpectBounds(source->GetOutput(), {0, 1, 0, 2, 0, 3}, 1e-6);
    // Six face ids, so nothing of the sphere's face has stayed behind.
    EXPECT_EQ(IdsOfType(source->GetOutput(), CadMeshType::Face).size(), 6u);
}

TEST(CadShapeSourceTest, EmptyShapesGiveEmptyData) {
    BRep_Builder builder;
    TopoDS_Compound empty;
    builder.MakeCompound(empty);
    // Records from before the first pipeline, so that a message from any of the three empty inputs
    // is caught.
    zeblin::test::LogRecorder log;
    // Two kinds of empty: a compound without children, and a null shape with nothing behind it.
    // The explicit conversion gives both list elements the same type.
    for (const TopoDS_Shape& shape : {TopoDS_Shape(empty), TopoDS_Shape()}) {
        Pipeline p(shape);
        EXPECT_EQ(p.Raw()->GetNumberOfPoints(), 0);
        EXPECT_EQ(p.Raw()->GetNumberOfCells(), 0);
        EXPECT_EQ(p.Shown()->GetNumberOfCells(), 0);
    }
    // A third kind: a source that was never given a shape still has to give an output that can be
    // read.
    vtkNew<CadShapeSource> noShape;
    noShape->Update();
    EXPECT_EQ(noShape->GetOutput()->GetNumberOfCells(), 0);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(CadShapeSourceTest, FaceThatFailsToMeshIsLeftOutAndReportedOnce) {
    // An unbounded plane cannot be meshed; the box beside it can.
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    builder.Add(compound, Box123());
    builder.Add(compound, BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(5, 0, 0), gp_Dir(1, 0, 0))).Face());

    zeblin::test::LogRecorder log;
    Pipeline p(compound);
    // Six faces of the box and the plane make 7. The face that failed is still counted in
    // faceCount.
    EXPECT_EQ(p.source->GetMeshReport().faceCount, 7);
    EXPECT_EQ(p.source->GetMeshReport().failedFaces, 1);
    EXPECT_EQ(IdsOfType(p.Shown(), CadMeshType::Face).size(), 6u);
    // The plane lies at x = 5, so an upper x bound of 1 shows that it left no points behind.
    ExpectBounds(p.Shown(), {0, 1, 0, 2, 0, 3}, 1e-6);

    // Modified forces the source to run again, and a second source then works on the same
    // CadShape. Neither may add a line to the log, so the failure is reported once for the shape,
    // not once for each run or source.
    p.source->Modified();
    p.source->Update();
    vtkNew<CadShapeSource> again;
    again->SetShape(p.shape);
    again->Update();
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.Find("1 of 7 faces"), wxNOT_FOUND) << log.Lines()[0].text;
}

TEST(CadSubShapeExtractorTest, FaceCellsLieOnTheirPlane) {
    Pipeline box(Box123());
    vtkNew<CadSubShapeExtractor> extractor;
    extractor->SetInputConnection(box.source->GetOutputPort());
    for (int64_t faceId : box.shape->GetIdsOfType(TopAbs_FACE)) {
        // A new selection replaces the last one. If the former face stayed selected, its points
        // would fail the distance check against the next plane.
        extractor->SetData({faceId});
        extractor->Update();
        vtkPolyData* cells = extractor->GetOutput();
        const gp_Pln plane = BRepAdaptor_Surface(TopoDS::Face(box.shape->GetSubShape(faceId))).Plane();
        EXPECT_GT(cells->GetNumberOfPolys(), 0);
        // The edges around the face have ids of their own and must not come along with it.
        EXPECT_EQ(cells->GetNumberOfCells(), cells->GetNumberOfPolys());
        for (vtkIdType i = 0; i < cells->GetNumberOfPoints(); ++i) {
            double* x = cells->GetPoint(i);
            EXPECT_LT(plane.Distance(gp_Pnt(x[0], x[1], x[2])), 1e-9) << "face " << faceId;
        }
    }

    const int64_t edgeId = box.shape->GetIdsOfType(TopAbs_EDGE).front();
    extractor->SetData({edgeId});
    extractor->Update();
    EXPECT_EQ(extractor->GetOutput()->GetNumberOfCells(), 1);
    EXPECT_EQ(extractor->GetOutput()->GetNumberOfLines(), 1);

    // The id of the solid stands for its faces and edges once the shape is known.
    const int64_t solidId = box.shape->GetIdsOfType(TopAbs_SOLID).front();
    // No cell carries the solid's id, so the extractor cannot resolve it from the input data alone
    // and gives nothing. With the shape set, the same selection expands to 6 faces and 12 edges;
    // SetShape therefore has to make the next Update run again.
    extractor->SetData({solidId});
    extractor->Update();
    EXPECT_EQ(extractor->GetOutput()->GetNumberOfCells(), 0);
    extractor->SetShape(box.shape);
    extractor->Update();
    EXPECT_EQ(IdsOfType(extractor->GetOutput(), CadMeshType::Face).size(), 6u);
    EXPECT_EQ(IdsOfType(extractor->GetOutput(), CadMeshType::Edge).size(), 12u);
}

namespace {

// A box rendered off screen, seen from the (+x, +y, +z) side, so that the faces x = 1, y = 2 and
// z = 3 face the camera.
struct PickScene {
    // The id 7 differs from the default of 1, so the picker's answer must come from this shape.
    Pipeline box{Box123(), 7};
    vtkNew<vtkRenderWindow> window;
    vtkNew<vtkRenderer> renderer;
    vtkNew<vtkPolyDataMapper> mapper;
    vtkNew<vtkActor> actor;
    vtkNew<CadShapePicker> picker;

    PickScene() {
        // Has to be set before the first Render, which creates the window.
        window->SetOffScreenRendering(1);
        window->SetSize(400, 400);
        window->AddRenderer(renderer);
        mapper->SetInputConnection(box.filter->GetOutputPort());
        actor->SetMapper(mapper);
        renderer->AddActor(actor);
        vtkCamera* camera = renderer->GetActiveCamera();
        camera->SetFocalPoint(0.5, 1.0, 1.5);
        // Position and focal point, the centre of the box, fix only the viewing direction (8, 10,
        // 12); ResetCamera then chooses the distance that brings the box into view.
        camera->SetPosition(0.5 + 8, 1.0 + 10, 1.5 + 12);
        camera->SetViewUp(0, 0, 1);
        renderer->ResetCamera();
        // Rendered once before any pick, so that the window exists and the camera is settled when
        // PixelOf converts points.
        window->Render();
        picker->SetRenderer(renderer);
    }
    std::pair<double, double> PixelOf(double x, double y, double z) {
        vtkNew<vtkCoordinate> c;
        c->SetCoordinateSystemToWorld();
        c->SetValue(x, y, z);
        // The array belongs to the vtkCoordinate and goes with it on return, so the two values are
        // copied into the pair. They stay fractional, not rounded to whole pixels.
        double* d = c->GetComputedDoubleDisplayValue(renderer);
        return {d[0], d[1]};
    }
    // Sub-shape ids picked at the pixel of a world point, shifted by (dx, dy) pixels.
    std::vector<int64_t> PickAt(CadSelectionMode mode, gp_Pnt p, double dx = 0, double dy = 0) {
        // Modes of an earlier call are removed first, so each pick runs with exactly one mode on.
        // That mode is still on after PickAt returns.
        picker->RemoveSelectionModes(box.shape);
        picker->SetSelectionMode(box.shape, mode);
        auto [x, y] = PixelOf(p.X(), p.Y(), p.Z());
        // A miss gives an empty list, and the expectations on shape id and actor apply only to a
        // hit.
        if (!picker->Pick(x + dx, y + dy)) return {};
        EXPECT_EQ(picker->GetPickedShapesIds(), std::vector<int64_t>{7});
        EXPECT_EQ(picker->GetActor(), actor.GetPointer());
        return picker->GetPickedSubShapesIds(7);
    }
};

// The ends are kept in a set, so two edges compare equal whichever way each of them runs.
std::set<std::pair<double, double>> EdgeEnds(const TopoDS_Shape& edge) {
    TopoDS_Vertex a, b;
    TopExp::Vertices(TopoDS::Edge(edge), a, b);
    gp_Pnt pa = BRep_Tool::Pnt(a), pb = BRep_Tool::Pnt(b);
    // x and y are folded into one number: the box's four upright edges give 0, 20, 100 and 120.
    // This is unique for the corners of this box but not in general, as (0, 10) and (1, 0) both
    // give 100. The comparison is exact, without a tolerance.
    auto key = [](const gp_Pnt& p) { return std::make_pair(p.X() * 100 + p.Y() * 10, p.Z()); };
    return {key(pa), key(pb)};
}

}  // namespace

TEST(CadShapePickerTest, PicksTheFaceEdgeAndVertexUnderTheCursor) {
    ZEBLIN_REQUIRE_DISPLAY();
    PickScene scene;

    struct FaceCase {
        gp_Pnt centre;
        gp_Dir normal;
    };
    const FaceCase faces[] = {
        {gp_Pnt(1.0, 1.0, 1.5), gp_Dir(1, 0, 0)},
        {gp_Pnt(0.5, 2.0, 1.5), gp_Dir(0, 1, 0)},
        {gp_Pnt(0.5, 1.0, 3.0), gp_Dir(0, 0, 1)},
    };
    for (const FaceCase& c : faces) {
        // The line of sight enters the convex box through one face and leaves through another,
        // hence two ids.
        std::vector<int64_t> ids = scene.PickAt(CadSelectionMode::Face, c.centre);
        // The face in front first, the one behind it second.
        ASSERT_EQ(ids.size(), 2u);
        TopoDS_Shape face = scene.box.shape->GetSubShape(ids[0]);
        ASSERT_EQ(face.ShapeType(), TopAbs_FACE);
        // The outward normal tells the front face from the opposite one: at x = 1 it is (1, 0, 0),
        // at x = 0 it would be (-1, 0, 0).
        EXPECT_TRUE(FaceNormalAtMiddle(TopoDS::Face(face)).IsEqual(c.normal, 1e-9));
        EXPECT_EQ(scene.picker->GetPickedShapes()[0].subShapes[0].subShape.ShapeType(), TopAbs_FACE);
        const double* at = scene.picker->GetPickPosition();
        EXPECT_LT(c.centre.Distance(gp_Pnt(at[0], at[1], at[2])), 0.01);
    }

    // Near the visible edge x = 1, y = 2; the hidden edge x = 0, y = 0 is never taken.
    std::vector<int64_t> edge = scene.PickAt(CadSelectionMode::Edge, gp_Pnt(1, 2, 1.5), 2, 1);
    ASSERT_FALSE(edge.empty());
    EXPECT_EQ(EdgeEnds(scene.box.shape->GetSubShape(edge[0])),
              EdgeEnds(BRepBuilderAPI_MakeEdge(gp_Pnt(1, 2, 0), gp_Pnt(1, 2, 3)).Edge()));
    // Either no edge at all or some other edge is accepted here; an empty list simply skips the
    // loop.
    for (int64_t id : scene.PickAt(CadSelectionMode::Edge, gp_Pnt(0, 0, 1.5), 1, 1))
        EXPECT_NE(EdgeEnds(scene.box.shape->GetSubShape(id)),
                  EdgeEnds(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 3)).Edge()));

    // Near the front corner; the hidden corner at the origin is not picked.
    std::vector<int64_t> vertex = scene.PickAt(CadSelectionMode::Vertex, gp_Pnt(1, 2, 3), 2, -2);
    ASSERT_EQ(vertex.size(), 1u);
    EXPECT_LT(
        BRep_Tool::Pnt(TopoDS::Vertex(scene.box.shape->GetSubShape(vertex[0]))).Distance(gp_Pnt(1, 2, 3)),
        1e-9);
    EXPECT_TRUE(scene.PickAt(CadSelectionMode::Vertex, gp_Pnt(0, 0, 0), 1, 1).empty());
}

TEST(CadShapePickerTest, WholeShapeShellsAndModesOff) {
    ZEBLIN_REQUIRE_DISPLAY();
    PickScene scene;
    const gp_Pnt centre(1.0, 1.0, 1.5);
    // The 1 is the sub-shape id of the whole box within its CadShape, not the shape's own id,
    // which PickAt has already checked to be 7.
    EXPECT_EQ(scene.PickAt(CadSelectionMode::Shape, centre), std::vector<int64_t>{1});
    std::vector<int64_t> shell = scene.PickAt(CadSelectionMode::Shell, centre);
    // The line of sight meets two faces of the same shell, yet the shell is listed once.
    ASSERT_EQ(shell.size(), 1u);
    EXPECT_EQ(scene.box.shape->GetSubShape(shell[0]).ShapeType(), TopAbs_SHELL);

    // Off the shape nothing is picked; with every mode off the shape is not pickable at all.
    EXPECT_TRUE(scene.PickAt(CadSelectionMode::Face, gp_Pnt(20, 20, -20)).empty());
    // Face is the only mode the last PickAt left on, so switching it off leaves the shape with
    // none.
    scene.picker->SetSelectionMode(CadSelectionMode::Face, false);
    auto [x, y] = scene.PixelOf(centre.X(), centre.Y(), centre.Z());
    // The same pixel gave a hit above, so the 0 comes from the missing mode and not from the
    // position.
    EXPECT_EQ(scene.picker->Pick(x, y), 0);
    EXPECT_TRUE(scene.picker->GetPickedShapesIds(true).empty());

    // An id given after the display data was made is what a pick reports.
    scene.box.shape->SetId(42);
    scene.picker->SetSelectionMode(scene.box.shape, CadSelectionMode::Face);
    // The pixel computed above is still right, as neither camera nor window has changed since.
    ASSERT_EQ(scene.picker->Pick(x, y), 1);
    EXPECT_EQ(scene.picker->GetPickedShapesIds(), std::vector<int64_t>{42});
}
