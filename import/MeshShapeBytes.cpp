/*
 * Turns a shape made of flat faces, straight edges and triangulations into a block of bytes and
 * back. Writer walks the shape and enters each surface, curve, mesh, polygon and sub-shape once in
 * a table, where records refer to each other by index; Finish writes a mark, the six tables, and
 * the index and orientation of the root. Reader takes the tables in the same order, because later
 * ones point into earlier ones. Values cross as raw memory, so both sides must agree on every type
 * and its order. MeshShapeWriter needs a successful Prepare before Write puts anything out, and a
 * shape with anything the format has no place for is refused as a whole.
 */
#include "import/MeshShapeBytes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <type_traits>
#include <vector>

#include <BRep_Curve3D.hxx>
#include <BRep_CurveOn2Surfaces.hxx>
#include <BRep_CurveOnSurface.hxx>
#include <BRep_PolygonOnTriangulation.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_TFace.hxx>
#include <BRep_TVertex.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_TCompound.hxx>
#include <TopoDS_TShell.hxx>
#include <TopoDS_TWire.hxx>

namespace {

// The axes of planes and lines cross as their own bytes (both ends run this build on this machine):
// made again from their numbers they would be normalised and orthogonalised anew, a last bit off.
static_assert(std::is_trivially_copyable_v<gp_Ax3> && std::is_trivially_copyable_v<gp_Ax1> &&
              std::is_trivially_copyable_v<gp_Ax2d> && std::is_trivially_copyable_v<gp_Pnt> &&
              std::is_trivially_copyable_v<gp_Pnt2d>);

// Stands at the start of each block; Reader::Read refuses bytes that begin otherwise.
constexpr char kMark[8] = {'Z', 'M', 'S', 'H', 'A', 'P', 'E', '1'};
// Limit for the recursion of Writer::Shape. The root has depth 0, so 65 levels pass and the next
// is refused.
constexpr int kMaxDepth = 64;

// Tags in front of the representations of an edge. The underlying type matters: Put writes the
// enumerator with its own size, and Reader takes it back as one byte.
enum Rep : uint8_t { Curve3D = 1, CurveOnSurface = 2, Regularity = 3, PolygonOnTriangulation = 4 };
enum Curve2dKind : uint8_t { Line2d = 1, Trimmed2d = 2 };

// The flags of a sub-shape, one bit each.
uint8_t FlagsOf(const TopoDS_TShape& shape) {
    return uint8_t(shape.Free()) | uint8_t(shape.Modified()) << 1 | uint8_t(shape.Checked()) << 2 |
           uint8_t(shape.Orientable()) << 3 | uint8_t(shape.Closed()) << 4 | uint8_t(shape.Infinite()) << 5 |
           uint8_t(shape.Convex()) << 6 | uint8_t(shape.Locked()) << 7;
}

// Takes the bits in the order FlagsOf gives them. All eight bits are in use, so no value of the
// byte is invalid.
void SetFlags(TopoDS_TShape& shape, uint8_t flags) {
    shape.Free(flags & 1);
    shape.Modified(flags & 2);  // clears Checked: set after it
    shape.Checked(flags & 4);
    shape.Orientable(flags & 8);
    shape.Closed(flags & 16);
    shape.Infinite(flags & 32);
    shape.Convex(flags & 64);
    shape.Locked(flags & 128);
}

// True for the class T itself, not for one derived from it, which could hold data the format has
// no place for. A null handle gives false, so callers may use the object after a true result.
template <class T, class Object>
bool IsExactly(const opencascade::handle<Object>& object) {
    return !object.IsNull() && object->DynamicType() == STANDARD_TYPE(T);
}

// Bytes appended in place, the room growing by doubling and never cleared first: the many small
// numbers of a large shape are copied in one instruction each.
class Buffer {
  public:
    template <class T>
    void Put(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(Grow(sizeof value), &value, sizeof value);
    }
    void Append(const Buffer& other) {
        // An empty buffer may have no storage at all, and memcpy must not be given a null pointer.
        if (other.size_ > 0) std::memcpy(Grow(other.size_), other.bytes_.get(), other.size_);
    }
    size_t Size() const { return size_; }
    // Keeps the storage, so that the next edge fills it again without allocating.
    void Clear() { size_ = 0; }
    const char* Data() const { return bytes_.get(); }

  private:
    // Counts n more bytes as used and returns where they start. The caller must fill them at once:
    // the next call may move the storage and leave the pointer dangling.
    char* Grow(size_t n) {
        if (size_ + n > capacity_) {
            // The first 8 bytes make room for 0 + 8 + 4096 = 4104. Once the buffer is larger than
            // that, doubling gives the greater value, so the copying stays in proportion to the
            // final size.
            const size_t capacity = std::max(2 * capacity_, size_ + n + 4096);
            std::unique_ptr<char[]> bigger(new char[capacity]);
            if (size_ > 0) std::memcpy(bigger.get(), bytes_.get(), size_);
            bytes_ = std::move(bigger);
            capacity_ = capacity;
        }
        char* at = bytes_.get() + size_;
        size_ += n;
        return at;
    }
    std::unique_ptr<char[]> bytes_;
    size_t size_ = 0, capacity_ = 0;
};

// Collects the tables for one shape. When one of its methods returns false, records may already be
// half written, so the whole Writer has to be dropped, as MeshShapeWriter::Prepare does.
class Writer {
  public:
    bool Shape(const TopoDS_Shape& shape, int32_t& id, int depth = 0);
    void Finish(int32_t root, TopAbs_Orientation orientation, std::ostream& out) const;

  private:
    // The index of an object in its table, adding it the first time; -1 for none; false for an
    // object of another kind.
    bool Surface(const Handle(Geom_Surface) & surface, int32_t& id);
    bool Curve3d(const Handle(Geom_Curve) & curve, int32_t& id);
    bool Curve2d(const Handle(Geom2d_Curve) & curve, int32_t& id);
    bool Triangulation(const Handle(Poly_Triangulation) & mesh, int32_t& id);
    bool Polygon(const Handle(Poly_PolygonOnTriangulation) & polygon, int32_t& id);
    bool Edge(const BRep_TEdge& edge);

    // Objects to their ids, by open addressing: a map of nodes would allocate one for each of the
    // hundreds of thousands of parts of a large mesh.
    class Ids {
      public:
        // The id of object, or -1; with add, a new object gets next.
        int32_t Find(const void* object, bool add, int32_t next) {
            // At most half of the slots are ever taken, so the search below is sure to meet an
            // empty one and end. With 64 slots the 33rd object brings 2 * 33 = 66 and a larger
            // table. This comes before a plain look-up too, as a new table has no slots. A null
            // pointer marks an empty slot, so object must not be null.
            if (2 * (count_ + 1) > slots_.size()) Rehash();
            for (size_t slot = Hash(object);; slot = (slot + 1) & mask_) {
                if (slots_[slot].first == object) return slots_[slot].second;
                if (slots_[slot].first) continue;
                if (!add) return -1;
                slots_[slot] = {object, next};
                ++count_;
                return next;
            }
        }

      private:
        // The low four bits, mostly alike in aligned addresses, are dropped and the multiplication
        // spreads the rest. Masking in place of a division needs a slot count that is a power of
        // two.
        size_t Hash(const void* object) const {
            return static_cast<size_t>((reinterpret_cast<uintptr_t>(object) >> 4) * 0x9E3779B97F4A7C15ull) &
                   mask_;
        }
        // Goes from no slots to 64, then 128 and so on, always a power of two. The entries are
        // placed anew because their slots depend on the mask; as no object occurs twice, the first
        // empty slot will do.
        void Rehash() {
            std::vector<std::pair<const void*, int32_t>> old(std::max<size_t>(64, 2 * slots_.size()));
            old.swap(slots_);
            mask_ = slots_.size() - 1;
            for (const auto& entry : old)
                if (entry.first)
                    for (size_t slot = Hash(entry.first);; slot = (slot + 1) & mask_)
                        if (!slots_[slot].first) {
                            slots_[slot] = entry;
                            break;
                        }
        }
        std::vector<std::pair<const void*, int32_t>> slots_;
        size_t mask_ = 0, count_ = 0;
    };

    // One section of the block: the records one after another in bytes, with the index of a record
    // as the id of its object.
    struct Table {
        Ids ids;
        Buffer bytes;
        int32_t count = 0;
        // True with id when known; else the next id, to be written.
        bool Known(const void* object, int32_t& id) {
            // With count at 5, a known object comes back with an id from 0 to 4. A new one gets 5
            // and raises count to 6, and its one record must then be in bytes, or all later ids
            // would point to the wrong records.
            id = ids.Find(object, true, count);
            if (id < count) return true;
            ++count;
            return false;
        }
    };
    Table surfaces_, curves3d_, curves2d_, triangulations_, polygons_, shapes_;
    Buffer reps_;  // of the edge being written
};

// Planes only. A face or curve without a surface is refused as well, since the null handle fails
// the type test.
bool Writer::Surface(const Handle(Geom_Surface) & surface, int32_t& id) {
    if (!IsExactly<Geom_Plane>(surface)) return false;
    if (!surfaces_.Known(surface.get(), id))
        surfaces_.bytes.Put(Handle(Geom_Plane)::DownCast(surface)->Position());
    return true;
}

bool Writer::Curve3d(const Handle(Geom_Curve) & curve, int32_t& id) {
    if (curve.IsNull()) {
        // An edge may have a 3D curve representation without a curve; -1 stands for it, and the
        // reader accepts -1 at this place.
        id = -1;
        return true;
    }
    if (!IsExactly<Geom_Line>(curve)) return false;
    if (!curves3d_.Known(curve.get(), id))
        curves3d_.bytes.Put(Handle(Geom_Line)::DownCast(curve)->Position());
    return true;
}

// Takes lines and trimmed lines. A trimmed curve over anything but a line is refused, so the
// method calls itself once at most. Unlike a 3D curve, a null 2D curve is refused.
bool Writer::Curve2d(const Handle(Geom2d_Curve) & curve, int32_t& id) {
    if (IsExactly<Geom2d_Line>(curve)) {
        if (!curves2d_.Known(curve.get(), id)) {
            curves2d_.bytes.Put(Line2d);
            curves2d_.bytes.Put(Handle(Geom2d_Line)::DownCast(curve)->Position());
        }
        return true;
    }
    if (!IsExactly<Geom2d_TrimmedCurve>(curve)) return false;
    const auto trimmed = Handle(Geom2d_TrimmedCurve)::DownCast(curve);
    int32_t basis = -1;
    // The basis first, so that it comes before the curve trimming it.
    if (!IsExactly<Geom2d_Line>(trimmed->BasisCurve()) || !Curve2d(trimmed->BasisCurve(), basis))
        return false;
    if (!curves2d_.Known(curve.get(), id)) {
        curves2d_.bytes.Put(Trimmed2d);
        curves2d_.bytes.Put(basis);
        curves2d_.bytes.Put(trimmed->FirstParameter());
        curves2d_.bytes.Put(trimmed->LastParameter());
    }
    return true;
}

bool Writer::Triangulation(const Handle(Poly_Triangulation) & mesh, int32_t& id) {
    if (mesh.IsNull()) {
        id = -1;
        return true;
    }
    // An empty mesh is refused before it gets an id, so that no id is left without a record.
    if (mesh->NbNodes() < 1 || mesh->NbTriangles() < 1) return false;
    if (triangulations_.Known(mesh.get(), id)) return true;
    Buffer& out = triangulations_.bytes;
    const int32_t nodes = mesh->NbNodes(), triangles = mesh->NbTriangles();
    out.Put(nodes);
    out.Put(triangles);
    // Bit 0 for UV nodes and bit 1 for normals, so the values go from 0 to 3. The reader sizes its
    // arrays by them and refuses anything higher.
    out.Put(static_cast<uint8_t>(mesh->HasUVNodes() | mesh->HasNormals() << 1));
    out.Put(mesh->Deflection());
    out.Put(static_cast<int32_t>(mesh->MeshPurpose()));
    // Nodes and triangles count from 1 in Open CASCADE. The reader expects nodes, UV nodes,
    // normals and triangles in just this order.
    for (int i = 1; i <= nodes; ++i) out.Put(mesh->Node(i));
    if (mesh->HasUVNodes())
        for (int i = 1; i <= nodes; ++i) out.Put(mesh->UVNode(i));
    if (mesh->HasNormals())
        for (int i = 1; i <= nodes; ++i) {
            // Fetched as three floats, the way the mesh stores them, rather than as a gp_Dir,
            // which would normalise them again.
            gp_Vec3f normal;
            mesh->Normal(i, normal);
            for (int k = 0; k < 3; ++k) out.Put(normal[k]);
        }
    for (int i = 1; i <= triangles; ++i) {
        int32_t corners[3];
        mesh->Triangle(i).Get(corners[0], corners[1], corners[2]);
        out.Put(corners);
    }
    return true;
}

// A null or empty polygon is refused rather than written as -1, because the reader needs one for
// each such representation.
bool Writer::Polygon(const Handle(Poly_PolygonOnTriangulation) & polygon, int32_t& id) {
    if (polygon.IsNull() || polygon->NbNodes() < 1) return false;
    if (polygons_.Known(polygon.get(), id)) return true;
    Buffer& out = polygons_.bytes;
    const int32_t nodes = polygon->NbNodes();
    out.Put(nodes);
    out.Put(uint8_t(polygon->HasParameters()));
    out.Put(polygon->Deflection());
    for (int i = 1; i <= nodes; ++i) out.Put(static_cast<int32_t>(polygon->Node(i)));
    if (polygon->HasParameters())
        for (int i = 1; i <= nodes; ++i) out.Put(polygon->Parameter(i));
    return true;
}

bool Writer::Edge(const BRep_TEdge& edge) {
    // The representations go to a buffer of their own: writing them adds to the tables of curves,
    // surfaces and meshes.
    reps_.Clear();
    // Known only after the loop, though it stands in front of the representations in the record,
    // which is one more use of the separate buffer.
    int32_t count = 0;
    for (BRep_ListIteratorOfListOfCurveRepresentation it(edge.Curves()); it.More(); it.Next(), ++count) {
        const Handle(BRep_CurveRepresentation)& rep = it.Value();
        // The format has no place for locations, and the reader puts the identity everywhere, so a
        // moved representation would end up in the wrong position.
        if (!rep->Location().IsIdentity()) return false;
        if (IsExactly<BRep_Curve3D>(rep)) {
            const auto curve = Handle(BRep_Curve3D)::DownCast(rep);
            int32_t id;
            if (!Curve3d(curve->Curve3D(), id)) return false;
            reps_.Put(Curve3D);
            reps_.Put(id);
            reps_.Put(curve->First());
            reps_.Put(curve->Last());
        } else if (IsExactly<BRep_CurveOnSurface>(rep)) {
            // The exact type keeps out BRep_CurveOnClosedSurface, which derives from this class
            // and has a second curve that would be lost.
            const auto curve = Handle(BRep_CurveOnSurface)::DownCast(rep);
            int32_t pcurve, surface;
            if (!Curve2d(curve->PCurve(), pcurve) || !Surface(curve->Surface(), surface)) return false;
            // The end points are stored beside the range, so that they come back as they were
            // instead of being computed from the curve.
            gp_Pnt2d uv[2];
            curve->UVPoints(uv[0], uv[1]);
            reps_.Put(CurveOnSurface);
            reps_.Put(pcurve);
            reps_.Put(surface);
            reps_.Put(curve->First());
            reps_.Put(curve->Last());
            reps_.Put(uv);
        } else if (IsExactly<BRep_CurveOn2Surfaces>(rep)) {
            int32_t first, second;
            if (!rep->Location2().IsIdentity() || !Surface(rep->Surface(), first) ||
                !Surface(rep->Surface2(), second))
                return false;
            reps_.Put(Regularity);
            reps_.Put(first);
            reps_.Put(second);
            reps_.Put(static_cast<int32_t>(rep->Continuity()));
        } else if (IsExactly<BRep_PolygonOnTriangulation>(rep)) {
            // The null test is needed here because Triangulation accepts a null mesh and gives -1,
            // which is valid for a face but not for an edge.
            int32_t polygon, mesh;
            if (!Polygon(rep->PolygonOnTriangulation(), polygon) || rep->Triangulation().IsNull() ||
                !Triangulation(rep->Triangulation(), mesh))
                return false;
            reps_.Put(PolygonOnTriangulation);
            reps_.Put(polygon);
            reps_.Put(mesh);
        } else {
            return false;
        }
    }
    // The record goes on behind the type and flags that Shape has just written for this edge.
    Buffer& out = shapes_.bytes;
    out.Put(edge.Tolerance());
    out.Put(static_cast<uint8_t>(edge.SameParameter() | edge.SameRange() << 1 | edge.Degenerated() << 2));
    out.Put(count);
    out.Append(reps_);
    return true;
}

// Writes sub-shapes before the shape holding them, so each id in a record is lower than the
// record's own. An edge with two vertices gives them 0 and 1 and gets 2; a second edge sharing
// vertex 1 adds its other vertex as 3 and gets 4 itself. A location at any level, or a part that
// cannot be written, makes the whole call fail.
bool Writer::Shape(const TopoDS_Shape& shape, int32_t& id, int depth) {
    if (shape.IsNull() || !shape.Location().IsIdentity() || depth > kMaxDepth) return false;
    const Handle(TopoDS_TShape)& tshape = shape.TShape();
    // Looked up by the TShape, which has no orientation: a shape used forward and reversed has one
    // record, and its holder stores the orientation. It is not added yet, because an id given now
    // would come before those of its sub-shapes.
    id = shapes_.ids.Find(tshape.get(), false, 0);
    if (id >= 0) return true;
    // The sub-shapes first, as they are stored (their orientations relative to this one).
    std::vector<std::pair<int32_t, uint8_t>> children;
    for (TopoDS_Iterator it(shape, /*cumulate orientation*/ false, /*cumulate location*/ false); it.More();
         it.Next()) {
        int32_t child;
        if (!Shape(it.Value(), child, depth + 1)) return false;
        children.emplace_back(child, static_cast<uint8_t>(it.Value().Orientation()));
    }
    // The record of this shape follows those of its sub-shapes.
    Buffer& out = shapes_.bytes;
    const TopAbs_ShapeEnum type = shape.ShapeType();
    out.Put(static_cast<uint8_t>(type));
    out.Put(FlagsOf(*tshape));
    switch (type) {
        case TopAbs_VERTEX: {
            if (!IsExactly<BRep_TVertex>(tshape)) return false;
            const auto vertex = Handle(BRep_TVertex)::DownCast(tshape);
            // Points on curves or surfaces kept in a vertex have no place in the record.
            if (!vertex->Points().IsEmpty()) return false;
            out.Put(vertex->Pnt());
            out.Put(vertex->Tolerance());
            break;
        }
        case TopAbs_EDGE:
            if (!IsExactly<BRep_TEdge>(tshape) || !Edge(*Handle(BRep_TEdge)::DownCast(tshape))) return false;
            break;
        case TopAbs_FACE: {
            if (!IsExactly<BRep_TFace>(tshape)) return false;
            const auto face = Handle(BRep_TFace)::DownCast(tshape);
            // The mesh may be missing, which gives -1. Several triangulations are refused, as the
            // record holds just one.
            int32_t surface, mesh;
            if (!face->Location().IsIdentity() || face->NbTriangulations() > 1 ||
                !Surface(face->Surface(), surface) || !Triangulation(face->Triangulation(), mesh))
                return false;
            out.Put(surface);
            out.Put(face->Tolerance());
            out.Put(uint8_t(face->NaturalRestriction()));
            out.Put(mesh);
            break;
        }
        // Wires, shells and compounds have no data of their own, so only the type is checked and
        // the list of sub-shapes follows directly.
        case TopAbs_WIRE:
            if (!IsExactly<TopoDS_TWire>(tshape)) return false;
            break;
        case TopAbs_SHELL:
            if (!IsExactly<TopoDS_TShell>(tshape)) return false;
            break;
        case TopAbs_COMPOUND:
            if (!IsExactly<TopoDS_TCompound>(tshape)) return false;
            break;
        // Solids and the remaining kinds are refused.
        default:
            return false;
    }
    // Each sub-shape takes five bytes, four for its id and one for its orientation. A shape
    // without any has a count of 0.
    out.Put(static_cast<int32_t>(children.size()));
    for (const auto& [child, orientation] : children) {
        out.Put(child);
        out.Put(orientation);
    }
    // Sub-shapes met again on the way down were written then; this one is new.
    shapes_.Known(tshape.get(), id);
    return true;
}

// The order here has to match Reader::Read. Mark, table heads and tail alone take 8 + 6 * (4 + 8)
// + 4 + 1 = 85 bytes.
void Writer::Finish(int32_t root, TopAbs_Orientation orientation, std::ostream& out) const {
    const auto put = [&out](const auto& value) {
        out.write(reinterpret_cast<const char*>(&value), sizeof value);
    };
    out.write(kMark, sizeof kMark);
    for (const Table* table : {&surfaces_, &curves3d_, &curves2d_, &triangulations_, &polygons_, &shapes_}) {
        put(table->count);
        // The length in bytes lets the reader check that the records of a table end exactly where
        // they should.
        put(static_cast<uint64_t>(table->bytes.Size()));
        out.write(table->bytes.Data(), static_cast<std::streamsize>(table->bytes.Size()));
    }
    put(root);
    put(static_cast<uint8_t>(orientation));
}

// Reads the sections back, every count, index and length checked against what is there.
class Reader {
  public:
    // Keeps pointers into bytes, which must outlive the reader. The range is not checked here;
    // ReadMeshShapeBytes does that first.
    Reader(const std::string& bytes, size_t at, size_t size) : p_(bytes.data() + at), end_(p_ + size) {}

    bool Read(TopoDS_Shape& shape);

  private:
    template <class T>
    bool Get(T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        // Too few bytes left gives false with value and position unchanged. The copy by memcpy is
        // needed because values in the block are not aligned.
        if (static_cast<size_t>(end_ - p_) < sizeof value) return false;
        std::memcpy(&value, p_, sizeof value);
        p_ += sizeof value;
        return true;
    }
    // The next table: its count and where its bytes end.
    bool Section(int32_t& count, const char*& end) {
        uint64_t size = 0;
        // The length is compared with what is left before it is added to the pointer, so end
        // cannot lie outside the block. Get itself stops only at the end of the block; a record
        // running past its table is found by the comparison with end after each loop.
        if (!Get(count) || !Get(size) || count < 0 || size > static_cast<uint64_t>(end_ - p_)) return false;
        end = p_ + size;
        return true;
    }
    // Directions arrive as raw bytes without the normalising of their constructors, so their
    // length is tested here. A NaN fails the comparison and is refused too.
    static bool IsUnit(const gp_Dir& d) { return std::abs(d.XYZ().Modulus() - 1.0) < 1e-9; }
    static bool IsUnit(const gp_Dir2d& d) { return std::abs(d.XY().Modulus() - 1.0) < 1e-9; }
    template <class T>
    static bool In(const std::vector<T>& table, int32_t id, bool nullAllowed = false) {
        // -1 passes only where the caller allows a missing object; other negative ids never do.
        return (nullAllowed && id == -1) || (id >= 0 && static_cast<size_t>(id) < table.size());
    }

    // Each fills the table of its name. They must run in this order, as a record may refer only to
    // what has been read before it.
    bool Surfaces();
    bool Curves3d();
    bool Curves2d();
    bool Triangulations();
    bool Polygons();
    bool Shapes();
    bool Edge(const Handle(BRep_TEdge) & edge);

    const char* p_;
    const char* end_;
    std::vector<Handle(Geom_Plane)> surfaces_;
    std::vector<Handle(Geom_Line)> curves3d_;
    std::vector<Handle(Geom2d_Curve)> curves2d_;
    std::vector<Handle(Poly_Triangulation)> triangulations_;
    std::vector<Handle(Poly_PolygonOnTriangulation)> polygons_;
    // Held in forward orientation; each use sets its own.
    std::vector<TopoDS_Shape> shapes_;
};

bool Reader::Surfaces() {
    int32_t count;
    const char* end;
    if (!Section(count, end)) return false;
    // No room is reserved from count: a number far too high simply fails at the first record that
    // is not there.
    for (int32_t i = 0; i < count; ++i) {
        gp_Ax3 position;
        if (!Get(position) || !IsUnit(position.Direction()) || !IsUnit(position.XDirection()) ||
            !IsUnit(position.YDirection()))
            return false;
        surfaces_.push_back(new Geom_Plane(position));
    }
    return p_ == end;
}

bool Reader::Curves3d() {
    int32_t count;
    const char* end;
    if (!Section(count, end)) return false;
    for (int32_t i = 0; i < count; ++i) {
        gp_Ax1 position;
        if (!Get(position) || !IsUnit(position.Direction())) return false;
        curves3d_.push_back(new Geom_Line(position));
    }
    return p_ == end;
}

bool Reader::Curves2d() {
    int32_t count;
    const char* end;
    if (!Section(count, end)) return false;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t kind;
        if (!Get(kind)) return false;
        if (kind == Line2d) {
            gp_Ax2d position;
            if (!Get(position) || !IsUnit(position.Direction())) return false;
            curves2d_.push_back(new Geom2d_Line(position));
        } else if (kind == Trimmed2d) {
            int32_t basis;
            double first, last;
            // In goes before the access to the table, and only curves read earlier are in it, so a
            // curve cannot trim itself or a later one. A NaN in the range fails first < last.
            if (!Get(basis) || !Get(first) || !Get(last) || !In(curves2d_, basis) ||
                !IsExactly<Geom2d_Line>(curves2d_[basis]) || !(first < last))
                return false;
            curves2d_.push_back(new Geom2d_TrimmedCurve(curves2d_[basis], first, last));
        } else {
            return false;
        }
    }
    return p_ == end;
}

bool Reader::Triangulations() {
    int32_t count;
    const char* end;
    if (!Section(count, end)) return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t nodes, triangles, purpose;
        uint8_t flags;
        double deflection;
        if (!Get(nodes) || !Get(triangles) || !Get(flags) || !Get(deflection) || !Get(purpose) || nodes < 0 ||
            triangles < 0 || flags > 3)
            return false;
        const bool uv = flags & 1, normals = flags & 2;
        // The arrays must be there before they are made.
        const uint64_t needed = uint64_t(nodes) * (sizeof(gp_Pnt) + (uv ? sizeof(gp_Pnt2d) : 0) +
                                                   (normals ? 3 * sizeof(float) : 0)) +
                                uint64_t(triangles) * 3 * sizeof(int32_t);
        // For 4 nodes and 2 triangles without UV nodes or normals, 4 * 24 + 2 * 12 = 120 bytes
        // must be left in the table. The sum is made in 64 bits, where the largest counts cannot
        // overflow, so false counts do not lead to a huge allocation.
        if (needed > static_cast<uint64_t>(end - p_)) return false;
        Handle(Poly_Triangulation) mesh = new Poly_Triangulation(nodes, triangles, uv, normals);
        mesh->Deflection(deflection);
        mesh->SetMeshPurpose(static_cast<Poly_MeshPurpose>(purpose));
        gp_Pnt node;
        // The size check has made sure of these bytes, so Get does not end the loops early.
        for (int k = 1; k <= nodes && Get(node); ++k) mesh->SetNode(k, node);
        gp_Pnt2d uvNode;
        for (int k = 1; uv && k <= nodes && Get(uvNode); ++k) mesh->SetUVNode(k, uvNode);
        float normal[3];
        for (int k = 1; normals && k <= nodes && Get(normal); ++k)
            mesh->SetNormal(k, gp_Vec3f(normal[0], normal[1], normal[2]));
        int32_t corners[3];
        for (int k = 1; k <= triangles; ++k) {
            if (!Get(corners)) return false;
            // Corners count from 1 and index the nodes, so one out of range would make later users
            // of the mesh read past its array.
            for (int32_t corner : corners)
                if (corner < 1 || corner > nodes) return false;
            mesh->SetTriangle(k, Poly_Triangle(corners[0], corners[1], corners[2]));
        }
        triangulations_.push_back(mesh);
    }
    return p_ == end;
}

bool Reader::Polygons() {
    int32_t count;
    const char* end;
    if (!Section(count, end)) return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t nodes;
        uint8_t hasParameters;
        double deflection;
        // hasParameters is 0 or 1 by the time it is multiplied, so a node takes 4 or 12 bytes: 10
        // nodes with parameters need 120. The count is known to be positive before it is cast.
        if (!Get(nodes) || !Get(hasParameters) || !Get(deflection) || nodes < 1 || hasParameters > 1 ||
            uint64_t(nodes) * (sizeof(int32_t) + hasParameters * sizeof(double)) >
                static_cast<uint64_t>(end - p_))
            return false;
        // The bytes are there (checked above).
        TColStd_Array1OfInteger ids(1, nodes);
        // The node numbers cannot be checked yet, because the polygon does not say which mesh it
        // belongs to; Edge does it when the two are joined.
        for (int k = 1; k <= nodes; ++k) {
            int32_t id = 0;
            Get(id);
            ids(k) = id;
        }
        Handle(Poly_PolygonOnTriangulation) polygon;
        if (hasParameters) {
            TColStd_Array1OfReal parameters(1, nodes);
            for (int k = 1; k <= nodes; ++k) Get(parameters(k));
            polygon = new Poly_PolygonOnTriangulation(ids, parameters);
        } else {
            polygon = new Poly_PolygonOnTriangulation(ids);
        }
        polygon->Deflection(deflection);
        polygons_.push_back(polygon);
    }
    return p_ == end;
}

// Reads what Writer::Edge wrote into an edge that is still new. On false the edge may be partly
// filled, and the caller drops it.
bool Reader::Edge(const Handle(BRep_TEdge) & edge) {
    double tolerance;
    uint8_t flags;
    int32_t count;
    if (!Get(tolerance) || !Get(flags) || !Get(count) || flags > 7 || count < 0) return false;
    edge->Tolerance(tolerance);
    edge->SameParameter(flags & 1);
    edge->SameRange(flags & 2);
    edge->Degenerated(flags & 4);
    // The identity, the one location Writer lets through.
    const TopLoc_Location here;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t kind;
        if (!Get(kind)) return false;
        if (kind == Curve3D) {
            int32_t curve;
            double first, last;
            if (!Get(curve) || !Get(first) || !Get(last) || !In(curves3d_, curve, true)) return false;
            // An id of -1 becomes a null curve; the test also keeps it from being used as an
            // index.
            Handle(BRep_Curve3D) rep =
                new BRep_Curve3D(curve < 0 ? Handle(Geom_Line)() : curves3d_[curve], here);
            rep->SetRange(first, last);
            edge->ChangeCurves().Append(rep);
        } else if (kind == CurveOnSurface) {
            int32_t pcurve, surface;
            double first, last;
            gp_Pnt2d uv[2];
            if (!Get(pcurve) || !Get(surface) || !Get(first) || !Get(last) || !Get(uv) ||
                !In(curves2d_, pcurve) || !In(surfaces_, surface))
                return false;
            Handle(BRep_CurveOnSurface) rep =
                new BRep_CurveOnSurface(curves2d_[pcurve], surfaces_[surface], here);
            // The range brings the end points of the curve along; then they are set as they were.
            rep->SetRange(first, last);
            rep->SetUVPoints(uv[0], uv[1]);
            edge->ChangeCurves().Append(rep);
        } else if (kind == Regularity) {
            int32_t first, second, continuity;
            // The continuity is held within the enumeration before it is cast to it.
            if (!Get(first) || !Get(second) || !Get(continuity) || !In(surfaces_, first) ||
                !In(surfaces_, second) || continuity < GeomAbs_C0 || continuity > GeomAbs_CN)
                return false;
            edge->ChangeCurves().Append(new BRep_CurveOn2Surfaces(
                surfaces_[first], surfaces_[second], here, here, static_cast<GeomAbs_Shape>(continuity)));
        } else if (kind == PolygonOnTriangulation) {
            int32_t polygon, mesh;
            if (!Get(polygon) || !Get(mesh) || !In(polygons_, polygon) || !In(triangulations_, mesh))
                return false;
            // Its nodes are nodes of that mesh.
            const TColStd_Array1OfInteger& ids = polygons_[polygon]->Nodes();
            for (int k = ids.Lower(); k <= ids.Upper(); ++k)
                if (ids(k) < 1 || ids(k) > triangulations_[mesh]->NbNodes()) return false;
            edge->ChangeCurves().Append(
                new BRep_PolygonOnTriangulation(polygons_[polygon], triangulations_[mesh], here));
        } else {
            return false;
        }
    }
    return true;
}

// Rebuilds the sub-shapes in the order Writer::Shape finished them, each record being type, flags,
// data of the kind, then the list of sub-shapes.
bool Reader::Shapes() {
    int32_t count;
    const char* end;
    if (!Section(count, end)) return false;
    TopoDS_Builder builder;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t type, flags;
        if (!Get(type) || !Get(flags)) return false;
        Handle(TopoDS_TShape) tshape;
        // The byte is the TopAbs_ShapeEnum value itself; kinds that Writer does not write end in
        // the default branch.
        switch (type) {
            case TopAbs_VERTEX: {
                Handle(BRep_TVertex) vertex = new BRep_TVertex();
                gp_Pnt point;
                double tolerance;
                if (!Get(point) || !Get(tolerance)) return false;
                vertex->Pnt(point);
                vertex->Tolerance(tolerance);
                tshape = vertex;
                break;
            }
            case TopAbs_EDGE: {
                Handle(BRep_TEdge) edge = new BRep_TEdge();
                if (!Edge(edge)) return false;
                tshape = edge;
                break;
            }
            case TopAbs_FACE: {
                Handle(BRep_TFace) face = new BRep_TFace();
                int32_t surface, mesh;
                double tolerance;
                uint8_t natural;
                if (!Get(surface) || !Get(tolerance) || !Get(natural) || !Get(mesh) ||
                    !In(surfaces_, surface) || natural > 1 || !In(triangulations_, mesh, true))
                    return false;
                face->Surface(surfaces_[surface]);
                face->Tolerance(tolerance);
                face->NaturalRestriction(natural);
                // A face written without a mesh stays without one.
                if (mesh >= 0) face->Triangulation(triangulations_[mesh]);
                tshape = face;
                break;
            }
            case TopAbs_WIRE:
                tshape = new TopoDS_TWire();
                break;
            case TopAbs_SHELL:
                tshape = new TopoDS_TShell();
                break;
            case TopAbs_COMPOUND:
                tshape = new TopoDS_TCompound();
                break;
            default:
                return false;
        }
        // Builder.Add stores a sub-shape relative to the orientation and location of its holder.
        // With a forward holder at the identity, the stored orientations go in unchanged.
        TopoDS_Shape shape;
        shape.TShape(tshape);
        shape.Orientation(TopAbs_FORWARD);
        int32_t children;
        if (!Get(children) || children < 0) return false;
        for (int32_t c = 0; c < children; ++c) {
            int32_t child;
            uint8_t orientation;
            // Sub-shapes come before the shapes that hold them.
            if (!Get(child) || !Get(orientation) || !In(shapes_, child) || orientation > TopAbs_EXTERNAL)
                return false;
            // Refuses a sub-shape of a kind its holder cannot hold.
            builder.Add(shape, shapes_[child].Oriented(static_cast<TopAbs_Orientation>(orientation)));
        }
        // The flags come after the sub-shapes: Add refuses a holder that is not free and marks it
        // as modified, so flags set earlier could block it or be changed by it.
        SetFlags(*tshape, flags);
        shapes_.push_back(shape);
    }
    return p_ == end;
}

// The chain stops at the first part that fails, and bytes left over behind the orientation are
// refused too. shape is set only when everything has been read.
bool Reader::Read(TopoDS_Shape& shape) {
    char mark[sizeof kMark];
    int32_t root;
    uint8_t orientation;
    if (!Get(mark) || std::memcmp(mark, kMark, sizeof kMark) != 0 || !Surfaces() || !Curves3d() ||
        !Curves2d() || !Triangulations() || !Polygons() || !Shapes() || !Get(root) || !Get(orientation) ||
        !In(shapes_, root) || orientation > TopAbs_EXTERNAL || p_ != end_)
        return false;
    shape = shapes_[root].Oriented(static_cast<TopAbs_Orientation>(orientation));
    return true;
}

}  // namespace

// Keeps what Prepare found until Write: the filled tables with the index and orientation of the
// root, which no record of a holder stores.
class MeshShapeWriter::Tables : public Writer {
  public:
    int32_t root = -1;
    TopAbs_Orientation orientation = TopAbs_FORWARD;
};

MeshShapeWriter::MeshShapeWriter() = default;
// Defined below Tables because a unique_ptr can delete its object only where the type is complete.
MeshShapeWriter::~MeshShapeWriter() = default;

// Starts with new tables each time. Objects are told apart by address, which holds as long as the
// shape keeps them alive during the walk; tables used for a second shape could take a new object
// at an old address for a known one. After a refusal no tables are left.
bool MeshShapeWriter::Prepare(const TopoDS_Shape& shape) {
    tables_ = std::make_unique<Tables>();
    if (tables_->Shape(shape, tables_->root)) {
        tables_->orientation = shape.Orientation();
        return true;
    }
    tables_.reset();
    return false;
}

// Writes nothing when there was no successful Prepare. The tables are not used up, so it can be
// called again.
void MeshShapeWriter::Write(std::ostream& out) const {
    if (tables_) tables_->Finish(tables_->root, tables_->orientation, out);
}

// Reads size bytes starting at at. On false shape is null, whatever it held before.
bool ReadMeshShapeBytes(const std::string& bytes, size_t at, size_t size, TopoDS_Shape& shape) {
    shape.Nullify();
    // The subtraction comes after the test of at and cannot wrap, whereas the sum at + size could.
    if (at > bytes.size() || size > bytes.size() - at) return false;
    // Open CASCADE reports misuse by exceptions derived from Standard_Failure, for example when
    // builder.Add is given a face to put into an edge; these become false. Others, such as
    // std::bad_alloc, go on to the caller.
    try {
        Reader reader(bytes, at, size);
        TopoDS_Shape read;
        if (!reader.Read(read)) return false;
        shape = read;
        return true;
    } catch (const Standard_Failure&) {
        return false;
    }
}
