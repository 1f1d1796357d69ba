// The mesh form of a finite-element model: its nodes as points, its elements as VTK cells, and the
// boundary faces of the solids by VTK's geometry filter.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkCellType.h>
#include <vtkFloatArray.h>
#include <vtkGeometryFilter.h>
#include <vtkIdTypeArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkUnsignedCharArray.h>
#include <vtkUnstructuredGrid.h>

#include "import/QRNReader.h"
#include "platform/LargeArrays.h"

namespace {

// A converted element type: its VTK cell and which node references (1-based positions among them)
// make the cell's corners, in VTK's order.
struct CellRule {
    const char* keyword;
    int cellType;
    int cornerCount;
    int corners[8];
};

// Quadrilaterals and hexahedra list their corners row by row; VTK goes round.
const CellRule kCellRules[] = {
    {"beam", VTK_LINE, 2, {1, 2}},          {"rod", VTK_LINE, 2, {1, 2}},
    {"tri3", VTK_TRIANGLE, 3, {1, 2, 3}},   {"shell3", VTK_TRIANGLE, 3, {1, 2, 3}},
    {"quad4", VTK_QUAD, 4, {1, 2, 4, 3}},   {"shell4", VTK_QUAD, 4, {1, 2, 4, 3}},
    {"quad9", VTK_QUAD, 4, {1, 3, 9, 7}},   {"shell9", VTK_QUAD, 4, {1, 3, 9, 7}},
    {"tetra4", VTK_TETRA, 4, {1, 2, 3, 4}}, {"hexa8", VTK_HEXAHEDRON, 8, {1, 2, 4, 3, 5, 6, 8, 7}},
};

const CellRule* FindCellRule(const std::string& type) {
    for (const CellRule& rule : kCellRules)
        if (type == rule.keyword) return &rule;
    return nullptr;
}

// A model too large for the memory fails its read with the library's own message.
void Allocate(bool done) {
    if (!done) throw std::bad_alloc();
}

// A node that is a corner of more cells than this belongs to no ordinary mesh (a hexahedron mesh has
// at most 8 cells at a node, a tetrahedron mesh a few dozen): the model repeats its elements.
constexpr int32_t kCrowdedNodeUses = 64;

bool IsSolid(const CellRule& rule) {
    return rule.cellType == VTK_TETRA || rule.cellType == VTK_HEXAHEDRON;
}

// Leaves out (its rule set to null) every solid whose type and corners, in their order, are those of
// two solids before it, and returns how many it left out. The geometry filter compares each face of
// a solid with the faces it found before at the same node, so n copies of one solid cost it n²
// comparisons (a minute for 14,000); and it shows only a face that belongs to one cell alone, so a
// face of two copies is hidden whatever further copies there are: what it shows stays the same.
// cornerAt(e, k) is the node position of corner k of element e.
template <class CornerAt>
size_t LeaveOutRepeatedSolids(std::vector<const CellRule*>& rules, const CornerAt& cornerAt) {
    size_t solids = 0;
    for (const CellRule* rule : rules) solids += rule && IsSolid(*rule);
    size_t capacity = 16;
    while (capacity < 2 * solids) capacity <<= 1;
    const size_t mask = capacity - 1;
    std::vector<int64_t> first(capacity, -1);  // element of a slot
    std::vector<uint8_t> copies(capacity, 0);  // of it so far, counted up to 2
    const auto same = [&](size_t a, size_t b) {
        if (rules[a] != rules[b]) return false;
        for (int k = 0; k < rules[a]->cornerCount; ++k)
            if (cornerAt(a, k) != cornerAt(b, k)) return false;
        return true;
    };
    size_t leftOut = 0;
    for (size_t e = 0; e < rules.size(); ++e) {
        const CellRule* rule = rules[e];
        if (!rule || !IsSolid(*rule)) continue;
        uint64_t hash = static_cast<uint64_t>(rule->cellType) * 0x9E3779B97F4A7C15ull;
        for (int k = 0; k < rule->cornerCount; ++k) {
            hash ^= static_cast<uint64_t>(cornerAt(e, k));
            hash *= 0xFF51AFD7ED558CCDull;
            hash ^= hash >> 32;
        }
        for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            if (first[slot] < 0) {
                first[slot] = static_cast<int64_t>(e);
                copies[slot] = 1;
                break;
            }
            if (!same(static_cast<size_t>(first[slot]), e)) continue;
            if (copies[slot] < 2) {
                ++copies[slot];
            } else {
                rules[e] = nullptr;
                ++leftOut;
            }
            break;
        }
    }
    return leftOut;
}

// VTK's geometry filter extracts on several threads and joins what they made in whatever order they
// finish, so one model would give its lines and faces in another order on each read: a saved mesh
// or a picked cell would differ from one run to the next. Each of the mesh's cell arrays is put back
// in the order of the elements its cells came from (the order the filter gives on one thread); the
// faces of one solid, made by one thread, keep their order. `ids` holds every cell's element, below
// `elementCount`; it leaves the mesh with the sort, which has no cell data of its own.
void PutCellsInElementOrder(vtkPolyData* mesh, const char* idsName, vtkIdType elementCount) {
    auto* ids = vtkIdTypeArray::SafeDownCast(mesh->GetCellData()->GetArray(idsName));
    if (!ids || ids->GetNumberOfTuples() != mesh->GetNumberOfCells())
        throw std::runtime_error("the mesh lost the order of its cells");
    using Setter = void (vtkPolyData::*)(vtkCellArray*);
    const std::pair<vtkCellArray*, Setter> arrays[] = {{mesh->GetVerts(), &vtkPolyData::SetVerts},
                                                       {mesh->GetLines(), &vtkPolyData::SetLines},
                                                       {mesh->GetPolys(), &vtkPolyData::SetPolys},
                                                       {mesh->GetStrips(), &vtkPolyData::SetStrips}};
    vtkIdType first = 0;  // a mesh's cells are numbered through its arrays in this order
    for (const auto& [cells, set] : arrays) {
        const vtkIdType count = cells->GetNumberOfCells();
        const vtkIdType* element = ids->GetPointer(first);
        first += count;
        if (std::is_sorted(element, element + count)) continue;
        // A counting sort by element keeps the cells of one element in their order.
        std::vector<vtkIdType, platform::LargeAllocator<vtkIdType>> next(
            static_cast<size_t>(elementCount) + 1, 0);
        for (vtkIdType c = 0; c < count; ++c) {
            if (element[c] < 0 || element[c] >= elementCount)
                throw std::runtime_error("the mesh lost the order of its cells");
            ++next[static_cast<size_t>(element[c]) + 1];
        }
        for (vtkIdType e = 0; e < elementCount; ++e) next[e + 1] += next[e];
        std::vector<vtkIdType, platform::LargeAllocator<vtkIdType>> order(static_cast<size_t>(count));
        for (vtkIdType c = 0; c < count; ++c) order[next[element[c]]++] = c;

        auto offsets = vtkSmartPointer<vtkIdTypeArray>::New();
        auto connectivity = vtkSmartPointer<vtkIdTypeArray>::New();
        Allocate(platform::SetLargeTupleCount(offsets, count + 1));
        Allocate(platform::SetLargeTupleCount(connectivity, cells->GetNumberOfConnectivityIds()));
        vtkIdType* off = offsets->GetPointer(0);
        vtkIdType* con = connectivity->GetPointer(0);
        vtkIdType at = 0;
        for (vtkIdType c = 0; c < count; ++c) {
            vtkIdType size = 0;
            const vtkIdType* points = nullptr;
            cells->GetCellAtId(order[c], size, points);
            off[c] = at;
            std::copy(points, points + size, con + at);
            at += size;
        }
        off[count] = at;
        vtkNew<vtkCellArray> sorted;
        sorted->SetData(offsets, connectivity);
        (mesh->*set)(sorted);
    }
    mesh->GetCellData()->RemoveArray(idsName);
}

}  // namespace

int64_t QRNReader::NodePosition(const QRNElement& element, int reference) const {
    // The node references begin with the element's third number.
    const size_t at = 2 + static_cast<size_t>(reference) - 1;
    if (reference < 1 || at >= element.numbers.size()) return -1;
    const int64_t number = element.numbers[at];
    if (number < 1 || number > static_cast<int64_t>(nodes.size())) return -1;
    return number - 1;
}

vtkSmartPointer<vtkPolyData> QRNReader::CreateMesh() {
    conversionErrors = 0;
    const vtkIdType nodeCount = static_cast<vtkIdType>(nodes.size());
    auto points = vtkSmartPointer<vtkPoints>::New();
    points->SetDataTypeToFloat();
    Allocate(platform::ResizeLarge(points->GetData(), nodeCount));
    points->SetNumberOfPoints(nodeCount);
    float* xyz = static_cast<float*>(points->GetData()->GetVoidPointer(0));
    for (vtkIdType i = 0; i < nodeCount; ++i) {
        const QRNNode& node = nodes[static_cast<size_t>(i)];
        xyz[3 * i] = static_cast<float>(node.X());
        xyz[3 * i + 1] = static_cast<float>(node.Y());
        xyz[3 * i + 2] = static_cast<float>(node.Z());
    }
    points->Modified();

    // One pass to size the cell arrays exactly (and count the nodes' uses), one to fill them.
    vtkIdType cellCount = 0;
    vtkIdType cornerCount = 0;
    int32_t busiest = 0;  // the most uses of one node
    std::vector<const CellRule*> rules(elements.size(), nullptr);
    for (size_t e = 0; e < elements.size(); ++e) {
        const QRNElement& element = elements[e];
        const CellRule* rule = FindCellRule(element.type);
        if (!rule) continue;  // other types are no cells
        bool usable = true;
        for (int k = 0; k < rule->cornerCount && usable; ++k)
            usable = NodePosition(element, rule->corners[k]) >= 0;
        if (!usable) {
            ++conversionErrors;
            continue;
        }
        rules[e] = rule;
        ++cellCount;
        cornerCount += rule->cornerCount;
        for (int k = 0; k < rule->cornerCount; ++k) {
            int32_t& uses = nodes[static_cast<size_t>(NodePosition(element, rule->corners[k]))].useCount;
            if (uses < INT32_MAX) ++uses;
            busiest = std::max(busiest, uses);
        }
    }
    // Only a model that repeats elements has a node this crowded; ordinary ones are not searched.
    if (busiest > kCrowdedNodeUses && LeaveOutRepeatedSolids(rules, [this, &rules](size_t e, int k) {
                                          return NodePosition(elements[e], rules[e]->corners[k]);
                                      }) > 0) {
        cellCount = 0;
        cornerCount = 0;
        for (const CellRule* rule : rules)
            if (rule) {
                ++cellCount;
                cornerCount += rule->cornerCount;
            }
    }

    auto offsets = vtkSmartPointer<vtkIdTypeArray>::New();
    auto connectivity = vtkSmartPointer<vtkIdTypeArray>::New();
    auto types = vtkSmartPointer<vtkUnsignedCharArray>::New();
    Allocate(platform::SetLargeTupleCount(offsets, cellCount + 1));
    Allocate(platform::SetLargeTupleCount(connectivity, cornerCount));
    Allocate(platform::SetLargeTupleCount(types, cellCount));
    vtkIdType* off = offsets->GetPointer(0);
    vtkIdType* con = connectivity->GetPointer(0);
    unsigned char* type = types->GetPointer(0);
    vtkIdType cell = 0;
    vtkIdType corner = 0;
    for (size_t e = 0; e < elements.size(); ++e) {
        const CellRule* rule = rules[e];
        if (!rule) continue;
        off[cell] = corner;
        type[cell] = static_cast<unsigned char>(rule->cellType);
        for (int k = 0; k < rule->cornerCount; ++k)
            con[corner++] = static_cast<vtkIdType>(NodePosition(elements[e], rule->corners[k]));
        ++cell;
    }
    off[cellCount] = corner;
    vtkNew<vtkCellArray> cells;
    cells->SetData(offsets, connectivity);

    vtkNew<vtkUnstructuredGrid> grid;
    grid->SetPoints(points);
    grid->SetCells(types, cells);

    if (cellCount == 0) {
        // The filter gives no points for a grid without cells; the nodes stay points all the same.
        auto mesh = vtkSmartPointer<vtkPolyData>::New();
        mesh->SetPoints(points);
        return mesh;
    }
    // Without merging the filter hands the grid's points on unchanged and in order, so mesh point i
    // stays node i + 1, which the nodal results address.
    vtkNew<vtkGeometryFilter> filter;
    filter->SetInputData(grid);
    filter->SetMerging(false);
    filter->SetPassThroughCellIds(true);
    filter->Update();
    vtkSmartPointer<vtkPolyData> mesh = filter->GetOutput();
    PutCellsInElementOrder(mesh, filter->GetOriginalCellIdsName(), cellCount);
    // What the results rely on, checked rather than assumed of the filter.
    if (mesh->GetNumberOfPoints() != nodeCount) throw std::runtime_error("the mesh lost nodes");
    return mesh;
}
