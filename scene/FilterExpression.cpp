/*
 * Turns a typed filter expression into clauses and cuts a VTK data set down to the cells that
 * satisfy them. Text goes through TokenizeFilterExpression and ParseFilterTokens; the caller then
 * matches every clause with a FilterOperand and hands both to ApplyParsedFilter. There each clause
 * is evaluated once over the whole set into a byte mask, and Combine joins the mask entries cell
 * by cell. Clauses, operands, masks and the onCells flags share one index k, with connector k - 1
 * standing before clause k. Poly data is filtered here in two passes, other point sets through
 * VTK's extraction and surface filters.
 */
#include "scene/FilterExpression.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkExtractCells.h>
#include <vtkGeometryFilter.h>
#include <vtkIdList.h>
#include <vtkIdTypeArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPointSet.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkUnstructuredGrid.h>

#include "platform/LargeArrays.h"

// Collects a word until whitespace or an operator ends it, then emits the operator as a token of
// its own, so spaces around operators don't matter: "T!=0" gives "T", "!=", "0". A "!" without "="
// after it stays part of the word, and "==" comes out as two "=" tokens. A field name with a space
// in it arrives as two words.
void TokenizeFilterExpression(std::string expression, std::vector<std::string>& tokens) {
    tokens.clear();
    const size_t len = expression.size();
    size_t p = 0;
    auto space = [&](size_t i) { return std::isspace(static_cast<unsigned char>(expression[i])) != 0; };
    while (p < len) {
        while (p < len && space(p)) ++p;
        if (p >= len) break;
        const size_t s = p;
        size_t opLen = 0;
        while (p < len) {
            const char c = expression[p];
            if (space(p)) break;
            // Two-character operators are tried first, otherwise "<=" would split into "<" and
            // "=".
            if (p + 1 < len && (c == '<' || c == '!' || c == '>') && expression[p + 1] == '=') {
                opLen = 2;
                break;
            }
            if (c == '<' || c == '=' || c == '>') {
                opLen = 1;
                break;
            }
            ++p;
        }
        // p equals s when an operator starts the token; no empty word is stored then. Either the
        // word or the operator moves p forward, so the outer loop ends.
        if (p > s) tokens.push_back(expression.substr(s, p - s));
        if (opLen) {
            tokens.push_back(expression.substr(p, opLen));
            p += opLen;
        }
    }
}

bool IsFilterOperator(const std::string& token, FilterOperator* op) {
    static const struct {
        const char* text;
        FilterOperator op;
    } kOperators[] = {{"<", FilterOperator::Less},          {"<=", FilterOperator::LessEqual},
                      {"=", FilterOperator::Equal},         {"!=", FilterOperator::NotEqual},
                      {">=", FilterOperator::GreaterEqual}, {">", FilterOperator::Greater}};
    for (const auto& entry : kOperators) {
        if (token == entry.text) {
            if (op) *op = entry.op;
            return true;
        }
    }
    return false;
}

// Accepts the separator of the current C locale as well as ".": under a comma locale "2,5" and
// "2.5" both give 2.5, while under a "." locale "2,5" stops at the comma and gives 2. value is
// written only on success.
bool ParseFilterNumber(const std::string& token, double& value) {
    // Users type the decimal separator of their language; parse in the C locale after mapping it to ".".
    std::string text = token;
    const char* sep = std::localeconv()->decimal_point;
    if (sep && *sep && std::strcmp(sep, ".") != 0) {
        size_t at = text.find(sep);
        if (at != std::string::npos) text.replace(at, std::strlen(sep), ".");
    }
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    char* end = nullptr;
    const double v = strtod_l(text.c_str(), &end, cLocale);
    if (end == text.c_str()) return false;
    if (std::isinf(v) && v > 0) return false;
    value = v;
    return true;
}

// Consumes three tokens for the first clause and four for each later one, whose connector comes
// first. i is the next token and n the number left, so i + n stays equal to tokens.size(). For "a
// > 1 and b < 2", n goes 7, 4, 3, 0. Checks run in token order, and the first one that fails
// decides the error.
FilterParseResult ParseFilterTokens(const std::vector<std::string>& tokens,
                                    const std::function<bool(const std::string&)>& hasField) {
    FilterParseResult result;
    size_t i = 0;
    size_t n = tokens.size();
    bool first = true;
    // Drops the clauses gathered so far, so a failed parse never carries a partial filter.
    auto fail = [&](FilterError error, const std::string& token) {
        result.error = error;
        result.token = token;
        result.filter = ParsedFilter();
        return result;
    };
    while (n >= (first ? 3u : 4u)) {
        if (!first) {
            std::string lower = tokens[i];
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lower == "and")
                result.filter.connectors.push_back(FilterConnector::And);
            else if (lower == "or")
                result.filter.connectors.push_back(FilterConnector::Or);
            else
                return fail(FilterError::Connector, lower);
            ++i;
            --n;
        }
        FilterClause clause;
        clause.field = tokens[i];
        if (!hasField(clause.field)) return fail(FilterError::Field, tokens[i]);
        if (!IsFilterOperator(tokens[i + 1], &clause.op)) return fail(FilterError::Operator, tokens[i + 1]);
        if (!ParseFilterNumber(tokens[i + 2], clause.value)) return fail(FilterError::Number, tokens[i + 2]);
        result.filter.clauses.push_back(clause);
        i += 3;
        n -= 3;
        first = false;
    }
    // Left-over tokens are too few for another clause: "a > 1 and b" leaves two, and the error
    // points at "and".
    if (n != 0) return fail(FilterError::Subexpression, tokens[i]);
    return result;
}

const char* FilterErrorFormat(FilterError error) {
    switch (error) {
        case FilterError::Connector:
            return "Invalid expression '%s'.\n\nFound '%s' where 'and' or 'or' was expected.";
        case FilterError::Field:
            return "Invalid expression '%s'.\n\nUnknown field name '%s'.";
        case FilterError::Operator:
            return "Invalid expression '%s'.\n\nExpected relational operator but found '%s'.";
        case FilterError::Number:
            return "Invalid expression '%s'.\n\nExpected a numeric value but found '%s'.";
        case FilterError::Subexpression:
            return "Invalid expression '%s'.\n\nExpected a subexpression beginning at '%s'.";
        case FilterError::None:
            break;
    }
    return "";
}

namespace {

// Buffers with one entry per point or cell of a step: tens of megabytes each on large clouds.
template <class T>
using Buffer = std::vector<T, platform::LargeAllocator<T>>;
using Mask = Buffer<unsigned char>;
using IdBuffer = Buffer<vtkIdType>;

// One byte per point: whether the point satisfies the clause.
template <class Get>
void FillMask(vtkIdType count, const FilterClause& c, Get get, Mask& mask) {
    mask.resize(static_cast<size_t>(count));
    const double v = c.value;
    unsigned char* m = mask.data();
    // The operator is chosen once, outside the loops, which keeps each loop a plain comparison
    // over all values. NaN compares false in IEEE arithmetic, so it fails the five operators other
    // than NotEqual.
    switch (c.op) {
        case FilterOperator::Less:
            for (vtkIdType i = 0; i < count; ++i) m[i] = get(i) < v;
            break;
        case FilterOperator::LessEqual:
            for (vtkIdType i = 0; i < count; ++i) m[i] = get(i) <= v;
            break;
        case FilterOperator::Equal:
            for (vtkIdType i = 0; i < count; ++i) m[i] = get(i) == v;
            break;
        case FilterOperator::NotEqual:
            // The complement of the closed interval [v, v], so NaN passes.
            for (vtkIdType i = 0; i < count; ++i) m[i] = !(get(i) == v);
            break;
        case FilterOperator::GreaterEqual:
            for (vtkIdType i = 0; i < count; ++i) m[i] = get(i) >= v;
            break;
        case FilterOperator::Greater:
            for (vtkIdType i = 0; i < count; ++i) m[i] = get(i) > v;
            break;
    }
}

// values already points at the wanted component of the first tuple, and stride is the number of
// components per tuple. For the y coordinate, with offset 1 and stride 3, entry 2 reads raw
// element 1 + 2 * 3 = 7.
template <class T>
void FillMaskTyped(const T* values, int stride, vtkIdType count, const FilterClause& c, Mask& mask) {
    FillMask(
        count, c, [=](vtkIdType i) { return static_cast<double>(values[i * stride]); }, mask);
}

// One byte per point (one per cell for a clause on cell values): whether the clause holds there.
void ClauseMask(vtkPointSet* data, const FilterClause& clause, const FilterOperand& operand, Mask& mask) {
    const vtkIdType cells = data->GetNumberOfCells();
    // Without cells every point stands for a vertex of its own, and none has a cell value.
    if (operand.cells && cells == 0) {
        mask.assign(static_cast<size_t>(data->GetNumberOfPoints()), 0);
        return;
    }
    // The mask length follows the operand: one entry per cell or one per point. Readers of the
    // mask must index it the same way, which is what onCells records.
    const vtkIdType count = operand.cells ? cells : data->GetNumberOfPoints();
    vtkDataArray* array = operand.array;
    int stride = 1, offset = 0;
    if (operand.coordinate >= 0) {
        array = data->GetPoints() ? data->GetPoints()->GetData() : nullptr;
        stride = 3;
        offset = operand.coordinate;
    } else if (array) {
        stride = array->GetNumberOfComponents();
    }
    // Without an array, or with one shorter than count, the clause holds nowhere; the check also
    // keeps the raw loops below within the array.
    if (!array || array->GetNumberOfTuples() < count) {
        mask.assign(static_cast<size_t>(count), 0);
        return;
    }
    void* raw = array->GetVoidPointer(0);
    switch (array->GetDataType()) {
        case VTK_FLOAT:
            FillMaskTyped(static_cast<const float*>(raw) + offset, stride, count, clause, mask);
            return;
        case VTK_DOUBLE:
            FillMaskTyped(static_cast<const double*>(raw) + offset, stride, count, clause, mask);
            return;
        case VTK_INT:
            FillMaskTyped(static_cast<const int*>(raw) + offset, stride, count, clause, mask);
            return;
        case VTK_UNSIGNED_INT:
            FillMaskTyped(static_cast<const unsigned*>(raw) + offset, stride, count, clause, mask);
            return;
        case VTK_LONG:
            FillMaskTyped(static_cast<const long*>(raw) + offset, stride, count, clause, mask);
            return;
        case VTK_LONG_LONG:
            FillMaskTyped(static_cast<const long long*>(raw) + offset, stride, count, clause, mask);
            return;
        case VTK_UNSIGNED_LONG:
            FillMaskTyped(static_cast<const unsigned long*>(raw) + offset, stride, count, clause, mask);
            return;
        case VTK_SHORT:
            FillMaskTyped(static_cast<const short*>(raw) + offset, stride, count, clause, mask);
            return;
        case VTK_UNSIGNED_SHORT:
            FillMaskTyped(static_cast<const unsigned short*>(raw) + offset, stride, count, clause, mask);
            return;
        case VTK_UNSIGNED_CHAR:
            FillMaskTyped(static_cast<const unsigned char*>(raw) + offset, stride, count, clause, mask);
            return;
        case VTK_CHAR:
        case VTK_SIGNED_CHAR:
            FillMaskTyped(static_cast<const signed char*>(raw) + offset, stride, count, clause, mask);
            return;
        // Types without a case, bit arrays among them, are read through the virtual GetComponent,
        // which is slower but needs no element pointer.
        default:
            FillMask(
                count, clause, [=](vtkIdType i) { return array->GetComponent(i, offset); }, mask);
            return;
    }
}

// Left-to-right combination of the clause results of one cell; pass(k) says whether clause k holds.
template <class Pass>
bool Combine(const ParsedFilter& f, Pass pass) {
    // Needs at least one clause, and one connector fewer than clauses. "and" does not bind tighter
    // than "or": for "a or b and c" with a true and c false, (a or b) and c gives false.
    bool r = pass(0);
    for (size_t k = 1; k < f.clauses.size(); ++k) {
        const bool b = pass(k);
        r = f.connectors[k - 1] == FilterConnector::And ? (r && b) : (r || b);
    }
    return r;
}

// New arrays of the same types holding the tuples with the given ids, in order. Numeric arrays are
// copied straight through their memory; other kinds go through the array's own tuple copy.
template <class T>
void GatherTyped(const T* src, T* dst, int comps, const IdBuffer& ids) {
    const size_t n = ids.size();
    if (comps == 1) {
        for (size_t i = 0; i < n; ++i) dst[i] = src[ids[i]];
    } else if (comps == 3) {
        for (size_t i = 0; i < n; ++i) {
            const T* s = src + 3 * ids[i];
            dst[3 * i] = s[0];
            dst[3 * i + 1] = s[1];
            dst[3 * i + 2] = s[2];
        }
    } else {
        for (size_t i = 0; i < n; ++i) std::copy_n(src + comps * ids[i], comps, dst + comps * i);
    }
}

// dst must be of the same data type as src, because both raw pointers are cast to the type of src.
// The component count is set before the tuple count, since the allocation is their product.
void GatherArray(vtkAbstractArray* src, vtkAbstractArray* dst, const IdBuffer& ids) {
    const int comps = src->GetNumberOfComponents();
    dst->SetNumberOfComponents(comps);
    auto* in = vtkDataArray::SafeDownCast(src);
    auto* out = vtkDataArray::SafeDownCast(dst);
    if (out)
        platform::SetLargeTupleCount(out, static_cast<vtkIdType>(ids.size()));
    else
        dst->SetNumberOfTuples(static_cast<vtkIdType>(ids.size()));
    // Copying starts only when dst reports the requested tuple count; with fewer tuples the loops
    // would write past its memory.
    if (ids.empty() || dst->GetNumberOfTuples() != static_cast<vtkIdType>(ids.size())) return;
    // Bit arrays pack eight values into a byte and arrays of other layouts have no single run of
    // tuples, so neither can be indexed through a typed pointer.
    if (in && in->HasStandardMemoryLayout() && in->GetDataType() != VTK_BIT) {
        switch (in->GetDataType()) {
            vtkTemplateMacro(GatherTyped(static_cast<const VTK_TT*>(src->GetVoidPointer(0)),
                                         static_cast<VTK_TT*>(dst->GetVoidPointer(0)), comps, ids));
        }
        return;
    }
    vtkNew<vtkIdList> list;
    list->SetNumberOfIds(static_cast<vtkIdType>(ids.size()));
    std::copy(ids.begin(), ids.end(), list->GetPointer(0));
    src->GetTuples(list, dst);
}

void GatherAttributes(vtkDataSetAttributes* from, vtkDataSetAttributes* to, const IdBuffer& ids) {
    for (int a = 0; a < from->GetNumberOfArrays(); ++a) {
        vtkAbstractArray* src = from->GetAbstractArray(a);
        auto dst = vtkSmartPointer<vtkAbstractArray>::Take(src->NewInstance());
        dst->SetName(src->GetName());
        GatherArray(src, dst, ids);
        to->AddArray(dst);
    }
    // Adding an array does not make it the active scalars, vectors and so on; those roles are
    // restored by name, so only named arrays get them back.
    for (int attr = 0; attr < vtkDataSetAttributes::NUM_ATTRIBUTES; ++attr) {
        vtkAbstractArray* active = from->GetAbstractAttribute(attr);
        if (active && active->GetName()) to->SetActiveAttribute(active->GetName(), attr);
    }
}

// The offsets and connectivity of one cell array as 64-bit ids, without copying when they already are.
struct CellArrayView {
    IdBuffer offsetsCopy, connCopy;
    const vtkIdType* offsets = nullptr;
    const vtkIdType* conn = nullptr;
    vtkIdType cells = 0;
};

// For a null or empty array the pointers stay null, so callers must look at cells before reading
// offsets.
void ViewCells(vtkCellArray* cells, CellArrayView& v) {
    v.cells = cells ? cells->GetNumberOfCells() : 0;
    if (!v.cells) return;
    if (cells->IsStorage64Bit() && sizeof(vtkIdType) == 8) {
        v.offsets = reinterpret_cast<const vtkIdType*>(cells->GetOffsetsArray64()->GetPointer(0));
        v.conn = reinterpret_cast<const vtkIdType*>(cells->GetConnectivityArray64()->GetPointer(0));
        return;
    }
    vtkDataArray* off = cells->GetOffsetsArray();
    vtkDataArray* con = cells->GetConnectivityArray();
    v.offsetsCopy.resize(static_cast<size_t>(off->GetNumberOfTuples()));
    v.connCopy.resize(static_cast<size_t>(con->GetNumberOfTuples()));
    for (size_t i = 0; i < v.offsetsCopy.size(); ++i)
        v.offsetsCopy[i] = static_cast<vtkIdType>(off->GetTuple1(i));
    for (size_t i = 0; i < v.connCopy.size(); ++i) v.connCopy[i] = static_cast<vtkIdType>(con->GetTuple1(i));
    v.offsets = v.offsetsCopy.data();
    v.conn = v.connCopy.data();
}

// The vertex cells of a set with nPoints points and nCells cells in all are the cloud the readers
// build: one vertex per point in point order, cell p being point p.
bool VertsInPointOrder(const CellArrayView& verts, vtkIdType nPoints, vtkIdType nCells) {
    // Equality with nCells rules out lines, polygons and strips beside the vertices. Zero cells
    // must be refused first, as offsets is null then.
    if (verts.cells == 0 || verts.cells != nPoints || verts.cells != nCells) return false;
    for (vtkIdType c = 0; c < verts.cells; ++c)
        if (verts.offsets[c] != c || verts.conn[c] != c) return false;
    // With every earlier offset equal to its index, this last one proves that the final cell too
    // has a single point; three points give offsets 0, 1, 2, 3 and connectivity 0, 1, 2.
    return verts.offsets[verts.cells] == verts.cells;
}

// onCells[k]: masks[k] holds one entry per cell, else one per point.
vtkSmartPointer<vtkPolyData> FilterPolyData(vtkPolyData* poly, const ParsedFilter& f,
                                            const std::vector<Mask>& masks,
                                            const std::vector<unsigned char>& onCells) {
    const vtkIdType nPoints = poly->GetNumberOfPoints();
    const size_t nClauses = f.clauses.size();
    auto out = vtkSmartPointer<vtkPolyData>::New();
    // Holds exactly 0 or 1 per point, because the entries are summed later to count the kept
    // points.
    Mask used(static_cast<size_t>(nPoints), 0);
    IdBuffer keptCells;

    // First pass: which cells pass, and which points they use. Sizes are known before anything is
    // allocated, so large outputs are written once.
    struct Kind {
        // State of one of the four cell kinds between the passes: pass has a byte per cell, while
        // keptCells and keptConn size the output offsets and connectivity.
        CellArrayView view;
        Mask pass;
        vtkIdType keptCells = 0, keptConn = 0;
    };
    Kind kinds[4];
    const bool bare = poly->GetNumberOfCells() == 0;
    // Cell ids are kept only where cell arrays need them: on large clouds every byte written counts.
    const bool cellArrays = poly->GetCellData()->GetNumberOfArrays() > 0;
    // A cloud as the readers build it, one vertex per point in point order, keeps point p as cell p:
    // the kept cells are the kept points and their new ids are their ranks, so no id map is needed.
    // There (and without cells) point p and cell p are one, so every mask is read at p.
    bool identity = bare;
    if (bare) {
        Kind& k0 = kinds[0];
        for (vtkIdType p = 0; p < nPoints; ++p) {
            const bool pass = Combine(f, [&](size_t k) { return masks[k][p] != 0; });
            used[p] = pass;
            k0.keptCells += pass;
        }
        k0.keptConn = k0.keptCells;
    } else {
        // vtkPolyData numbers its cells through vertices, lines, polygons and strips in this
        // order. cellId therefore runs on across the four arrays and indexes cell masks and cell
        // data, while c restarts for each kind.
        vtkCellArray* in[4] = {poly->GetVerts(), poly->GetLines(), poly->GetPolys(), poly->GetStrips()};
        std::vector<unsigned char> any(nClauses);
        vtkIdType cellId = 0;
        for (int kind = 0; kind < 4; ++kind) {
            Kind& K = kinds[kind];
            ViewCells(in[kind], K.view);
            // The test needs the vertex view just filled, and a positive result means the other
            // three kinds are empty, so the break below skips nothing.
            if (kind == 0) identity = VertsInPointOrder(K.view, nPoints, poly->GetNumberOfCells());
            if (kind == 0 && identity) {
                for (vtkIdType p = 0; p < nPoints; ++p) {
                    const bool pass = Combine(f, [&](size_t k) { return masks[k][p] != 0; });
                    used[p] = pass;
                    K.keptCells += pass;
                }
                K.keptConn = K.keptCells;
                break;
            }
            K.pass.resize(static_cast<size_t>(K.view.cells));
            for (vtkIdType c = 0; c < K.view.cells; ++c, ++cellId) {
                const vtkIdType b = K.view.offsets[c], e = K.view.offsets[c + 1];
                bool pass;
                if (e - b == 1) {
                    const vtkIdType pt = K.view.conn[b];
                    pass = Combine(f, [&](size_t k) { return masks[k][onCells[k] ? cellId : pt] != 0; });
                } else {
                    // Each clause is settled over the whole cell before the clauses are combined,
                    // so different points may satisfy different clauses. A line with T values 1
                    // and 5 passes "T<2 and T>4", although neither point meets both. A cell with
                    // no points fails every point clause.
                    for (size_t k = 0; k < nClauses; ++k) {
                        unsigned char a = 0;
                        if (onCells[k])
                            a = masks[k][cellId];
                        else
                            for (vtkIdType j = b; j < e && !a; ++j) a = masks[k][K.view.conn[j]];
                        any[k] = a;
                    }
                    pass = Combine(f, [&](size_t k) { return any[k] != 0; });
                }
                K.pass[c] = pass;
                if (!pass) continue;
                ++K.keptCells;
                K.keptConn += e - b;
                for (vtkIdType j = b; j < e; ++j) used[K.view.conn[j]] = 1;
                if (cellArrays) keptCells.push_back(cellId);
            }
        }
    }

    // New point ids in the order of the old ones.
    IdBuffer keptPoints;
    IdBuffer newId(identity ? 0 : static_cast<size_t>(nPoints));
    {
        vtkIdType count = 0;
        for (vtkIdType p = 0; p < nPoints; ++p) count += used[p];
        keptPoints.resize(static_cast<size_t>(count));
        vtkIdType next = 0;
        // With used 1, 0, 1, 1 the result is keptPoints 0, 2, 3, and newId maps 0 to 0, 2 to 1 and
        // 3 to 2.
        for (vtkIdType p = 0; p < nPoints; ++p) {
            if (!used[p]) continue;
            if (!identity) newId[p] = next;
            keptPoints[next++] = p;
        }
    }
    if (identity && cellArrays) keptCells = keptPoints;

    // Second pass: the kept cells with their points renumbered.
    for (int kind = 0; kind < 4; ++kind) {
        Kind& K = kinds[kind];
        // Without cells the vertex view is empty too, yet vertices must still be written, hence
        // the identity test.
        if (!identity && !K.view.cells) continue;
        if (identity && kind > 0) break;
        vtkNew<vtkIdTypeArray> offsets, conn;
        platform::SetLargeTupleCount(offsets, K.keptCells + 1);
        platform::SetLargeTupleCount(conn, K.keptConn);
        vtkIdType* o = offsets->GetPointer(0);
        vtkIdType* cn = conn->GetPointer(0);
        vtkIdType oc = 0, cc = 0;
        o[0] = 0;
        if (identity) {
            // Kept cell i is the vertex on new point i; two kept points give connectivity 0, 1 and
            // offsets 0, 1, 2.
            for (vtkIdType i = 0; i < K.keptCells; ++i) cn[i] = o[i] = i;
            o[K.keptCells] = K.keptCells;
        } else {
            for (vtkIdType c = 0; c < K.view.cells; ++c) {
                if (!K.pass[c]) continue;
                // Cells keep their relative order, which must match keptCells so that cell data
                // stays with its cell.
                for (vtkIdType j = K.view.offsets[c]; j < K.view.offsets[c + 1]; ++j)
                    cn[cc++] = newId[K.view.conn[j]];
                o[++oc] = cc;
            }
        }
        vtkNew<vtkCellArray> kept;
        kept->SetData(offsets, conn);
        switch (kind) {
            case 0:
                out->SetVerts(kept);
                break;
            case 1:
                out->SetLines(kept);
                break;
            case 2:
                out->SetPolys(kept);
                break;
            default:
                out->SetStrips(kept);
                break;
        }
    }
    if (!bare) GatherAttributes(poly->GetCellData(), out->GetCellData(), keptCells);

    vtkNew<vtkPoints> points;
    // The type must be set before GatherArray runs, which copies the coordinates as elements of
    // the source type.
    points->SetDataType(poly->GetPoints() ? poly->GetPoints()->GetDataType() : VTK_FLOAT);
    if (poly->GetPoints()) GatherArray(poly->GetPoints()->GetData(), points->GetData(), keptPoints);
    out->SetPoints(points);
    GatherAttributes(poly->GetPointData(), out->GetPointData(), keptPoints);
    return out;
}

}  // namespace

vtkSmartPointer<vtkPolyData> ApplyParsedFilter(vtkPointSet* data, const ParsedFilter& filter,
                                               const std::vector<FilterOperand>& operands) {
    // Null tells the caller that nothing was filtered, unlike an empty poly data, which means that
    // no cell passed.
    if (!data || filter.clauses.empty() || operands.size() != filter.clauses.size()) return nullptr;
    std::vector<Mask> masks(filter.clauses.size());
    std::vector<unsigned char> onCells(filter.clauses.size());
    for (size_t k = 0; k < filter.clauses.size(); ++k) {
        ClauseMask(data, filter.clauses[k], operands[k], masks[k]);
        // Mirrors ClauseMask: without cells even a cell clause gets a mask with one entry per
        // point, so the flag must be off.
        onCells[k] = operands[k].cells && data->GetNumberOfCells() > 0;
    }

    if (auto* poly = vtkPolyData::SafeDownCast(data)) return FilterPolyData(poly, filter, masks, onCells);

    // Other point sets (unstructured grids): choose the cells, then take their outer surface.
    const vtkIdType nCells = data->GetNumberOfCells();
    vtkNew<vtkIdList> keptCells;
    vtkNew<vtkIdList> cellPoints;
    std::vector<unsigned char> any(filter.clauses.size());
    // Same rule as for poly data: a point clause holds once one of the cell's points meets it, and
    // the inner loop stops there.
    for (vtkIdType c = 0; c < nCells; ++c) {
        data->GetCellPoints(c, cellPoints);
        for (size_t k = 0; k < filter.clauses.size(); ++k) {
            unsigned char a = 0;
            if (onCells[k])
                a = masks[k][c];
            else
                for (vtkIdType j = 0; j < cellPoints->GetNumberOfIds() && !a; ++j)
                    a = masks[k][cellPoints->GetId(j)];
            any[k] = a;
        }
        if (Combine(filter, [&](size_t k) { return any[k] != 0; })) keptCells->InsertNextId(c);
    }
    // Extraction comes first so that the surface is that of the kept cells: faces shared by two of
    // them disappear, and those that bordered a dropped cell become part of it.
    vtkNew<vtkExtractCells> extract;
    extract->SetInputData(data);
    extract->SetCellList(keptCells);
    vtkNew<vtkGeometryFilter> surface;
    surface->SetInputConnection(extract->GetOutputPort());
    surface->Update();
    auto out = vtkSmartPointer<vtkPolyData>::New();
    out->ShallowCopy(surface->GetOutput());
    return out;
}

// Runs the very test that picks the short path in FilterPolyData. Null and other kinds of point
// sets give false, and a positive answer takes a scan of all vertices.
bool IsPointOrderVertexCloud(vtkPointSet* data) {
    auto* poly = vtkPolyData::SafeDownCast(data);
    if (!poly) return false;
    CellArrayView verts;
    ViewCells(poly->GetVerts(), verts);
    return VertsInPointOrder(verts, poly->GetNumberOfPoints(), poly->GetNumberOfCells());
}
