#pragma once

#include <functional>
#include <string>
#include <vector>

#include <vtkSmartPointer.h>

class vtkDataArray;
class vtkPointSet;
class vtkPolyData;

// Splits a filter expression such as "Velocity>2 and T != 0" into words and relational operators.
void TokenizeFilterExpression(std::string expression, std::vector<std::string>& tokens);

enum class FilterOperator { Less, LessEqual, Equal, NotEqual, GreaterEqual, Greater };
enum class FilterConnector { And, Or };

struct FilterClause {
    std::string field;  // as typed
    FilterOperator op = FilterOperator::Equal;
    double value = 0;
};

// Clauses combine strictly from left to right: connectors[i] joins everything before clause i + 1
// with clause i + 1.
struct ParsedFilter {
    std::vector<FilterClause> clauses;
    std::vector<FilterConnector> connectors;
};

enum class FilterError { None, Connector, Field, Operator, Number, Subexpression };

struct FilterParseResult {
    FilterError error = FilterError::None;
    std::string token;  // the offending token (a connector lower-cased)
    ParsedFilter filter;
};

// Parses the tokens; hasField says whether a name (as typed) names a field of the object.
// No tokens parse to no clause and no error: the caller decides what that means.
FilterParseResult ParseFilterTokens(const std::vector<std::string>& tokens,
                                    const std::function<bool(const std::string&)>& hasField);

// Reads a number token as the filter box does: the longest numeric prefix counts ("3kg" is 3); no prefix
// or positive infinity (an overflow or "inf") is refused, negative infinity and NaN pass. The decimal
// separator is always ".", whatever the interface language.
bool ParseFilterNumber(const std::string& token, double& value);

bool IsFilterOperator(const std::string& token, FilterOperator* op = nullptr);

// The untranslated message format of a parse error: the whole expression first, the token second.
const char* FilterErrorFormat(FilterError error);

// What one clause tests: a point array (component 0), a cell array (cells set; component 0), or a
// coordinate (0 x, 1 y, 2 z).
struct FilterOperand {
    vtkDataArray* array = nullptr;
    int coordinate = -1;
    bool cells = false;
};

// Keeps the cells of the data set that pass the filter: a clause on point values holds for a cell when
// any of its points satisfies it, a clause on cell values when the cell's own value does, and the
// clauses' results combine per cell from left to right. A data set without cells counts as one vertex
// per point (with no cell values, so cell clauses hold for none). The result holds the passing cells and only
// the points they use, with their point and cell data. operands[i] belongs to filter.clauses[i].
vtkSmartPointer<vtkPolyData> ApplyParsedFilter(vtkPointSet* data, const ParsedFilter& filter,
                                               const std::vector<FilterOperand>& operands);

// Whether the set's cells are one vertex per point in point order (cell p is point p), as the readers
// build point clouds. False for a set without cells.
bool IsPointOrderVertexCloud(vtkPointSet* data);
