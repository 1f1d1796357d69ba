/*
 * Decides whether the cells of a VTK data object can be followed without reading outside its
 * arrays. The entry point hands the object to a check for its concrete type: poly data has its
 * four cell arrays tested, an unstructured grid also has its cell types and polyhedron faces
 * tested, and a composite is walked recursively. Offsets are proved sound before any cell size is
 * computed from them, so the order of the tests matters. Nothing is repaired: the first bad array
 * ends the check with one shared reason.
 */
#include "import/VtkOutputChecks.h"

#include <algorithm>
#include <cstdint>

#include <vtkCellArray.h>
#include <vtkCellType.h>
#include <vtkCompositeDataIterator.h>
#include <vtkCompositeDataSet.h>
#include <vtkDataArray.h>
#include <vtkIdTypeArray.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkUnsignedCharArray.h>
#include <vtkUnstructuredGrid.h>

// The extern declaration in the header gives this pointer external linkage; a const at namespace
// scope would otherwise be private to this file and users elsewhere would not link.
const char* const kMissingPointReason = "a cell refers to a point that does not exist";

namespace {

// All values of [values, values + count) in 0..limit-1. Minimum and maximum in one branch-free pass,
// which the compiler vectorises: on millions of ids this costs a few milliseconds.
template <class T>
bool IdsInRange(const T* values, int64_t count, int64_t limit) {
    // An empty list passes before the pointer is looked at, so an array without storage is only
    // refused when it claims values.
    if (count <= 0) return true;
    if (!values) return false;
    T low = values[0], high = values[0];
    for (int64_t i = 1; i < count; ++i) {
        low = std::min(low, values[i]);
        high = std::max(high, values[i]);
    }
    // With a limit of 8, ids {0, 7} pass while {0, 8} and {-1, 3} fail. A limit of 0 refuses every
    // non-empty list. The cast compares 32-bit ids in 64 bits.
    return low >= 0 && static_cast<int64_t>(high) < limit;
}

// Offsets start at 0, never decrease and end at the size of the connectivity.
template <class T>
bool OffsetsValid(const T* offsets, int64_t count, int64_t connectivitySize) {
    // n cells have n + 1 offsets, so a list without even the leading 0 can only go with an empty
    // connectivity.
    if (count <= 0) return connectivitySize == 0;
    // Fixed ends plus the ordering below confine every offset in between to 0..connectivitySize.
    // Offsets {0, 3, 7} over 7 ids give cells of 3 and 4 points; {0, 5, 3, 7} has the right ends
    // but would give its second cell a size of -2.
    if (!offsets || offsets[0] != 0 || static_cast<int64_t>(offsets[count - 1]) != connectivitySize)
        return false;
    bool ordered = true;
    for (int64_t i = 1; i < count; ++i) ordered &= offsets[i - 1] <= offsets[i];
    return ordered;
}

template <class Array>
bool CellArrayStorageValid(Array* offsets, Array* connectivity, int64_t points) {
    if (!offsets || !connectivity) return false;
    const int64_t size = connectivity->GetNumberOfValues();
    return OffsetsValid(offsets->GetPointer(0), offsets->GetNumberOfValues(), size) &&
           IdsInRange(connectivity->GetPointer(0), size, points);
}

// A missing array counts as having no cells and passes. Otherwise the storage width selects the
// accessors, since only the arrays of the width in use hold the cells.
bool CellArrayValid(vtkCellArray* cells, int64_t points) {
    if (!cells) return true;
    if (cells->IsStorage64Bit())
        return CellArrayStorageValid(cells->GetOffsetsArray64(), cells->GetConnectivityArray64(), points);
    return CellArrayStorageValid(cells->GetOffsetsArray32(), cells->GetConnectivityArray32(), points);
}

// The number of points of the cell kinds that have a fixed one; 0 for kinds of any size. VTK's filters
// take as many ids as the kind has from a cell of any length, reading past it into the next cell or
// past the connectivity.
int FixedPointCount(int type) {
    switch (type) {
        case VTK_VERTEX:
            return 1;
        case VTK_LINE:
            return 2;
        case VTK_TRIANGLE:
            return 3;
        case VTK_PIXEL:
        case VTK_QUAD:
        case VTK_TETRA:
            return 4;
        case VTK_PYRAMID:
            return 5;
        case VTK_WEDGE:
            return 6;
        case VTK_VOXEL:
        case VTK_HEXAHEDRON:
            return 8;
        case VTK_PENTAGONAL_PRISM:
            return 10;
        case VTK_HEXAGONAL_PRISM:
            return 12;
        case VTK_QUADRATIC_EDGE:
            return 3;
        case VTK_QUADRATIC_TRIANGLE:
            return 6;
        case VTK_QUADRATIC_QUAD:
            return 8;
        case VTK_QUADRATIC_TETRA:
            return 10;
        case VTK_QUADRATIC_PYRAMID:
            return 13;
        case VTK_QUADRATIC_WEDGE:
            return 15;
        case VTK_QUADRATIC_HEXAHEDRON:
            return 20;
        case VTK_CUBIC_LINE:
            return 4;
        case VTK_QUADRATIC_LINEAR_QUAD:
            return 6;
        case VTK_BIQUADRATIC_TRIANGLE:
            return 7;
        case VTK_BIQUADRATIC_QUAD:
            return 9;
        case VTK_QUADRATIC_LINEAR_WEDGE:
            return 12;
        case VTK_BIQUADRATIC_QUADRATIC_WEDGE:
            return 18;
        case VTK_TRIQUADRATIC_PYRAMID:
            return 19;
        case VTK_BIQUADRATIC_QUADRATIC_HEXAHEDRON:
            return 24;
        case VTK_TRIQUADRATIC_HEXAHEDRON:
            return 27;
        // Polygons, polylines and polyhedra end here, and so do type numbers not listed above. The
        // caller then skips the length test, though their ids have already been range-checked.
        default:
            return 0;
    }
}

// A polyhedron's stream at faces[location]: the face count, then per face its point count and ids.
bool PolyhedronValid(const vtkIdType* faces, int64_t faceSize, int64_t location, int64_t points) {
    // Without a face array faceSize is 0, so any location is refused here before the null pointer
    // is read.
    if (location < 0 || location >= faceSize) return false;
    int64_t p = location;
    const int64_t faceCount = faces[p++];
    if (faceCount <= 0) return false;
    for (int64_t f = 0; f < faceCount; ++f) {
        // The previous face may have ended exactly at the end of the array, leaving no count to
        // read.
        if (p >= faceSize) return false;
        const int64_t n = faces[p++];
        // Comparing n with the space left, rather than p + n with faceSize, cannot overflow on a
        // huge count. It must come before the id scan, which reads n values. A tetrahedron written
        // as a polyhedron takes 1 + 4 * (1 + 3) = 17 values.
        if (n <= 0 || n > faceSize - p || !IdsInRange(faces + p, n, points)) return false;
        p += n;
    }
    return true;
}

bool UnstructuredGridValid(vtkUnstructuredGrid* grid) {
    const int64_t points = grid->GetNumberOfPoints();
    vtkCellArray* cells = grid->GetCells();
    if (!cells) return true;
    // This has to precede the loop below, where GetCellSize subtracts neighbouring offsets.
    if (!CellArrayValid(cells, points)) return false;
    const int64_t cellCount = cells->GetNumberOfCells();
    vtkUnsignedCharArray* types = grid->GetCellTypesArray();
    if (cellCount == 0) return true;
    // The loop reads one type per cell, so a shorter type array would be overrun.
    if (!types || types->GetNumberOfValues() < cellCount) return false;
    const unsigned char* type = types->GetPointer(0);
    vtkIdTypeArray* faces = grid->GetFaces();
    vtkIdTypeArray* locations = grid->GetFaceLocations();
    const vtkIdType* faceData = faces ? faces->GetPointer(0) : nullptr;
    const int64_t faceSize = faces ? faces->GetNumberOfValues() : 0;
    for (int64_t c = 0; c < cellCount; ++c) {
        const int fixed = FixedPointCount(type[c]);
        // A hexahedron listing 4 ids is refused even if all 4 exist, because filters would take 8.
        if (fixed && cells->GetCellSize(c) != fixed) return false;
        if (type[c] != VTK_POLYHEDRON) continue;
        // Locations are indexed by cell number, not by polyhedron number, so the array must reach
        // at least c.
        if (!locations || locations->GetNumberOfValues() <= c) return false;
        if (!PolyhedronValid(faceData, faceSize, locations->GetValue(c), points)) return false;
    }
    return true;
}

bool DataSetValid(vtkDataObject* data) {
    if (auto* polyData = vtkPolyData::SafeDownCast(data)) {
        const int64_t points = polyData->GetNumberOfPoints();
        return CellArrayValid(polyData->GetVerts(), points) && CellArrayValid(polyData->GetLines(), points) &&
               CellArrayValid(polyData->GetPolys(), points) && CellArrayValid(polyData->GetStrips(), points);
    }
    if (auto* grid = vtkUnstructuredGrid::SafeDownCast(data)) return UnstructuredGridValid(grid);
    if (auto* composite = vtkCompositeDataSet::SafeDownCast(data)) {
        vtkSmartPointer<vtkCompositeDataIterator> it;
        // NewIterator returns a reference the caller owns. TakeReference adopts it; a plain
        // assignment would add a second one and leak the iterator.
        it.TakeReference(composite->NewIterator());
        for (it->InitTraversal(); !it->IsDoneWithTraversal(); it->GoToNextItem())
            if (!DataSetValid(it->GetCurrentDataObject())) return false;
    }
    // Image data, rectilinear and structured grids have implicit cells; tables and graphs have none.
    return true;
}

}  // namespace

// A null object passes, and reason is left untouched on success.
bool CheckCellPointIds(vtkDataObject* data, std::string& reason) {
    if (!data || DataSetValid(data)) return true;
    reason = kMissingPointReason;
    return false;
}
