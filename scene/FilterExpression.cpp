#include "scene/FilterExpression.h"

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

FilterParseResult ParseFilterTokens(const std::vector<std::string>& tokens,
                                    const std::function<bool(const std::string&)>& hasField) {
    FilterParseResult result;
    size_t i = 0;
    size_t n = tokens.size();
    bool first = true;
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
            return "Invalid expression '%s'.\n\n.  Expected a numeric value but found '%s'.";
        case FilterError::Subexpression:
            return "Invalid expression '%s'.\n\nExpected a subexpression beginning at '%s'.";
        case FilterError::None:
            break;
    }
    return "";
}

namespace {

// One byte per point: whether the point satisfies the clause.
template <class Get>
void FillMask(vtkIdType count, const FilterClause& c, Get get, std::vector<unsigned char>& mask) {
    mask.resize(static_cast<size_t>(count));
    const double v = c.value;
    unsigned char* m = mask.data();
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

template <class T>
void FillMaskTyped(const T* values, int stride, vtkIdType count, const FilterClause& c,
                   std::vector<unsigned char>& mask) {
    FillMask(
        count, c, [=](vtkIdType i) { return static_cast<double>(values[i * stride]); }, mask);
}

void PointMask(vtkPointSet* data, const FilterClause& clause, const FilterOperand& operand,
               std::vector<unsigned char>& mask) {
    const vtkIdType count = data->GetNumberOfPoints();
    vtkDataArray* array = operand.array;
    int stride = 1, offset = 0;
    if (operand.coordinate >= 0) {
        array = data->GetPoints() ? data->GetPoints()->GetData() : nullptr;
        stride = 3;
        offset = operand.coordinate;
    } else if (array) {
        stride = array->GetNumberOfComponents();
    }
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
        default:
            FillMask(
                count, clause, [=](vtkIdType i) { return array->GetComponent(i, offset); }, mask);
            return;
    }
}

// Left-to-right combination of the clause results of one cell; pass(k) says whether clause k holds.
template <class Pass>
bool Combine(const ParsedFilter& f, Pass pass) {
    bool r = pass(0);
    for (size_t k = 1; k < f.clauses.size(); ++k) {
        const bool b = pass(k);
        r = f.connectors[k - 1] == FilterConnector::And ? (r && b) : (r || b);
    }
    return r;
}

void CopySelectedTuples(vtkFieldData* from, vtkFieldData* to, vtkIdList* ids) {
    for (int a = 0; a < from->GetNumberOfArrays(); ++a) {
        vtkAbstractArray* src = from->GetAbstractArray(a);
        vtkSmartPointer<vtkAbstractArray> dst = vtkSmartPointer<vtkAbstractArray>::Take(src->NewInstance());
        dst->SetName(src->GetName());
        dst->SetNumberOfComponents(src->GetNumberOfComponents());
        dst->SetNumberOfTuples(ids->GetNumberOfIds());
        src->GetTuples(ids, dst);
        to->AddArray(dst);
    }
}

void CopyAttributes(vtkDataSetAttributes* from, vtkDataSetAttributes* to, vtkIdList* ids) {
    CopySelectedTuples(from, to, ids);
    for (int attr = 0; attr < vtkDataSetAttributes::NUM_ATTRIBUTES; ++attr) {
        vtkAbstractArray* active = from->GetAbstractAttribute(attr);
        if (active && active->GetName()) to->SetActiveAttribute(active->GetName(), attr);
    }
}

vtkSmartPointer<vtkPolyData> FilterPolyData(vtkPolyData* poly, const ParsedFilter& f,
                                            const std::vector<std::vector<unsigned char>>& masks) {
    const vtkIdType nPoints = poly->GetNumberOfPoints();
    const size_t nClauses = f.clauses.size();
    std::vector<vtkIdType> pointMap(static_cast<size_t>(nPoints), -1);
    vtkNew<vtkIdList> keptPoints;
    vtkNew<vtkIdList> keptCells;
    auto out = vtkSmartPointer<vtkPolyData>::New();
    const bool noCells = poly->GetNumberOfCells() == 0;

    auto keepPoint = [&](vtkIdType id) {
        vtkIdType& m = pointMap[static_cast<size_t>(id)];
        if (m < 0) {
            m = keptPoints->GetNumberOfIds();
            keptPoints->InsertNextId(id);
        }
        return m;
    };

    if (noCells) {
        vtkNew<vtkCellArray> verts;
        for (vtkIdType p = 0; p < nPoints; ++p) {
            if (!Combine(f, [&](size_t k) { return masks[k][p] != 0; })) continue;
            vtkIdType id = keepPoint(p);
            verts->InsertNextCell(1, &id);
        }
        out->SetVerts(verts);
    } else {
        vtkCellArray* in[4] = {poly->GetVerts(), poly->GetLines(), poly->GetPolys(), poly->GetStrips()};
        vtkIdType cellId = 0;
        std::vector<unsigned char> any(nClauses);
        std::vector<vtkIdType> mapped;
        for (int kind = 0; kind < 4; ++kind) {
            vtkNew<vtkCellArray> kept;
            if (in[kind]) {
                const vtkIdType nc = in[kind]->GetNumberOfCells();
                vtkIdType npts;
                const vtkIdType* pts;
                for (vtkIdType c = 0; c < nc; ++c, ++cellId) {
                    in[kind]->GetCellAtId(c, npts, pts);
                    for (size_t k = 0; k < nClauses; ++k) {
                        unsigned char a = 0;
                        for (vtkIdType j = 0; j < npts && !a; ++j) a = masks[k][pts[j]];
                        any[k] = a;
                    }
                    if (!Combine(f, [&](size_t k) { return any[k] != 0; })) continue;
                    mapped.resize(static_cast<size_t>(npts));
                    for (vtkIdType j = 0; j < npts; ++j) mapped[j] = keepPoint(pts[j]);
                    kept->InsertNextCell(npts, mapped.data());
                    keptCells->InsertNextId(cellId);
                }
            }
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
        CopyAttributes(poly->GetCellData(), out->GetCellData(), keptCells);
    }

    vtkNew<vtkPoints> points;
    points->SetDataType(poly->GetPoints() ? poly->GetPoints()->GetDataType() : VTK_FLOAT);
    points->SetNumberOfPoints(keptPoints->GetNumberOfIds());
    if (poly->GetPoints()) poly->GetPoints()->GetData()->GetTuples(keptPoints, points->GetData());
    out->SetPoints(points);
    CopyAttributes(poly->GetPointData(), out->GetPointData(), keptPoints);
    return out;
}

}  // namespace

vtkSmartPointer<vtkPolyData> ApplyParsedFilter(vtkPointSet* data, const ParsedFilter& filter,
                                               const std::vector<FilterOperand>& operands) {
    if (!data || filter.clauses.empty() || operands.size() != filter.clauses.size()) return nullptr;
    std::vector<std::vector<unsigned char>> masks(filter.clauses.size());
    for (size_t k = 0; k < filter.clauses.size(); ++k)
        PointMask(data, filter.clauses[k], operands[k], masks[k]);

    if (auto* poly = vtkPolyData::SafeDownCast(data)) return FilterPolyData(poly, filter, masks);

    // Other point sets (unstructured grids): choose the cells, then take their outer surface.
    const vtkIdType nCells = data->GetNumberOfCells();
    vtkNew<vtkIdList> keptCells;
    vtkNew<vtkIdList> cellPoints;
    std::vector<unsigned char> any(filter.clauses.size());
    for (vtkIdType c = 0; c < nCells; ++c) {
        data->GetCellPoints(c, cellPoints);
        for (size_t k = 0; k < filter.clauses.size(); ++k) {
            unsigned char a = 0;
            for (vtkIdType j = 0; j < cellPoints->GetNumberOfIds() && !a; ++j)
                a = masks[k][cellPoints->GetId(j)];
            any[k] = a;
        }
        if (Combine(filter, [&](size_t k) { return any[k] != 0; })) keptCells->InsertNextId(c);
    }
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
