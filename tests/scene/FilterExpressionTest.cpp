/*
 * Follows a textual data filter from typed text to filtered geometry. The first tests work on
 * strings alone: the text is split into tokens, and the tokens are parsed into clauses joined by
 * connectors or into an error with its token. The later tests go through the Filter helper, which
 * runs these stages, binds a field name to the x coordinate, a point array or a cell array, and
 * applies the clauses to small data sets whose survivors can be worked out by hand. Numbers are
 * read in the process-wide locale, so a test that switches it has to put it back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <random>

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkCellData.h>
#include <vtkFloatArray.h>
#include <vtkIntArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include "scene/FilterExpression.h"

using Tokens = std::vector<std::string>;

// Blanks separate tokens, and an operator ends a word even without them. "<=", ">=" and "!=" stay
// together, while "==" and "=>" fall into two tokens, so the parser later meets a stray "=" or ">"
// where it wants a number. A "!" without "=" after it is an ordinary character, which keeps "a!b"
// one word.
TEST(FilterTokenizer, SplitsWordsAndOperatorsAsTyped) {
    const struct {
        const char* text;
        Tokens tokens;
    } cases[] = {
        {"A<=5", {"A", "<=", "5"}},
        {"x!=-2", {"x", "!=", "-2"}},
        {"==", {"=", "="}},
        {"=>", {"=", ">"}},
        {"a!b", {"a!b"}},
        {"  Velocity>2 AND Pressure<=1e5 ", {"Velocity", ">", "2", "AND", "Pressure", "<=", "1e5"}},
        {"T >= 3 or\tB< -1", {"T", ">=", "3", "or", "B", "<", "-1"}},
        {"!", {"!"}},
        {"a<", {"a", "<"}},
        {"", {}},
        {" \t ", {}},
    };
    for (const auto& c : cases) {
        // Starting with a leftover token shows that the output is replaced: for "" the result has
        // to be empty, not {"stale"}.
        Tokens tokens{"stale"};
        TokenizeFilterExpression(c.text, tokens);
        EXPECT_EQ(tokens, c.tokens) << "'" << c.text << "'";
    }
}

// An unknown connector is reported in lower case ("XOR" gives "xor"), but an unknown field as it
// was typed ("Q"). An incomplete clause is reported at the token where it starts: "A > 1 and B"
// names "and", "A >" names "A".
TEST(FilterParser, ReportsTheOffendingTokenOfEachError) {
    // The parser learns which fields exist through this callback and needs no data set. The cast
    // to unsigned char is required because std::tolower is undefined for negative values other
    // than EOF.
    auto hasField = [](const std::string& name) {
        std::string lower;
        for (char ch : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return lower == "a" || lower == "b" || lower == "d" || lower == "velocity";
    };
    // The number cases pin some uneven behaviour: "inf" is refused while "-inf" passes, "1e999" is
    // refused because it exceeds the range of a double, and "3kg" passes with its trailing
    // letters.
    const struct {
        const char* text;
        FilterError error;
        const char* token;
    } cases[] = {
        {"A > 1 xor B > 2", FilterError::Connector, "xor"},
        {"A > 1 XOR B > 2", FilterError::Connector, "xor"},
        {"Q > 1", FilterError::Field, "Q"},
        {"A > 1 and q > 2", FilterError::Field, "q"},
        {"A >> 1", FilterError::Number, ">"},
        {"A == 1", FilterError::Number, "="},
        {"A => 1", FilterError::Number, ">"},
        {"A x 1", FilterError::Operator, "x"},
        {"A > abc", FilterError::Number, "abc"},
        {"A > 1e999", FilterError::Number, "1e999"},
        {"A > inf", FilterError::Number, "inf"},
        {"A >", FilterError::Subexpression, "A"},
        {"A > 1 and B", FilterError::Subexpression, "and"},
        {"A > 1 B > 2", FilterError::Subexpression, "B"},
        {"A", FilterError::Subexpression, "A"},
        {"A > -inf", FilterError::None, ""},
        {"A > 3kg", FilterError::None, ""},
        {"velocity > 2 And B <= 1e5 OR d != 0", FilterError::None, ""},
    };
    for (const auto& c : cases) {
        Tokens tokens;
        TokenizeFilterExpression(c.text, tokens);
        FilterParseResult r = ParseFilterTokens(tokens, hasField);
        EXPECT_EQ(r.error, c.error) << c.text;
        EXPECT_EQ(r.token, c.token) << c.text;
    }
}

// Connector i stands between clauses i and i + 1, so three clauses give two connectors. "3kg"
// yields 3, and "Or" is recognised in mixed case.
TEST(FilterParser, NumbersAndConnectorsParseAsTyped) {
    auto all = [](const std::string&) { return true; };
    Tokens tokens;
    TokenizeFilterExpression("A > 3kg and B < -inf Or C = 2.5", tokens);
    FilterParseResult r = ParseFilterTokens(tokens, all);
    // These two checks stop the test on failure, because the lines below index the clauses
    // directly.
    ASSERT_EQ(r.error, FilterError::None);
    ASSERT_EQ(r.filter.clauses.size(), 3u);
    EXPECT_EQ(r.filter.clauses[0].value, 3.0);
    EXPECT_EQ(r.filter.clauses[1].value, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(r.filter.clauses[2].value, 2.5);
    EXPECT_EQ(r.filter.connectors, (std::vector<FilterConnector>{FilterConnector::And, FilterConnector::Or}));
    EXPECT_EQ(r.filter.clauses[2].op, FilterOperator::Equal);
}

TEST(FilterParser, NumbersFollowTheUsersDecimalSeparator) {
    // With a null name setlocale only asks for the current locale. The returned text may be
    // overwritten by the next call, hence the copy into a string.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    // A failed setlocale leaves the locale as it was, so skipping here needs no restoring.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 not installed";
    double v = 0;
    EXPECT_TRUE(ParseFilterNumber("2,5", v));
    EXPECT_EQ(v, 2.5);
    // The locale belongs to the whole process. Without this line the check of "2.5" below and the
    // tests that run afterwards would read numbers with a decimal comma.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_TRUE(ParseFilterNumber("2.5", v));
    EXPECT_EQ(v, 2.5);
}

TEST(FilterErrorFormat, TextsAreTheUsersMessages) {
    // Both formats take two strings, and the order matters: the expression first, then the token.
    EXPECT_STREQ(FilterErrorFormat(FilterError::Number),
                 "Invalid expression '%s'.\n\nExpected a numeric value but found '%s'.");
    EXPECT_STREQ(FilterErrorFormat(FilterError::Subexpression),
                 "Invalid expression '%s'.\n\nExpected a subexpression beginning at '%s'.");
}

namespace {

// A cloud of points with vertex cells (or none) and fields A, B, D, T.
vtkSmartPointer<vtkPolyData> MakeCloud(const std::vector<std::array<double, 4>>& rows, bool withVerts) {
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> pts;
    vtkNew<vtkCellArray> verts;
    const char* names[] = {"A", "B", "D", "T"};
    vtkSmartPointer<vtkFloatArray> arrays[4];
    for (int k = 0; k < 4; ++k) {
        arrays[k] = vtkSmartPointer<vtkFloatArray>::New();
        arrays[k]->SetName(names[k]);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        // The x coordinate is the row index minus 2, so row 3 at x = 1 is the first one to pass "X
        // > 0".
        vtkIdType id = pts->InsertNextPoint(static_cast<double>(i) - 2.0, 0, 0);
        if (withVerts) verts->InsertNextCell(1, &id);
        // The arrays hold floats while the expectations are computed from the double rows. The two
        // agree because the tests use small whole numbers, and a NaN stays a NaN.
        for (int k = 0; k < 4; ++k) arrays[k]->InsertNextValue(static_cast<float>(rows[i][k]));
    }
    poly->SetPoints(pts);
    if (withVerts) poly->SetVerts(verts);
    for (auto& a : arrays) poly->GetPointData()->AddArray(a);
    return poly;
}

// Six points on x with A = x and one vertex per point, in point order or reversed; the cell array C
// holds 100 + the vertex's point.
vtkSmartPointer<vtkPolyData> VertexCloud(bool reversed) {
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> pts;
    vtkNew<vtkCellArray> verts;
    vtkNew<vtkFloatArray> a;
    vtkNew<vtkIntArray> cellValue;
    a->SetName("A");
    cellValue->SetName("C");
    for (int i = 0; i < 6; ++i) {
        pts->InsertNextPoint(i, 0, 0);
        a->InsertNextValue(static_cast<float>(i));
    }
    for (int c = 0; c < 6; ++c) {
        // Reversed, cell 0 sits on point 5 and carries 105. Cell and point indices then differ, so
        // mixing them up changes the result instead of going unnoticed.
        const vtkIdType id = reversed ? 5 - c : c;
        verts->InsertNextCell(1, &id);
        cellValue->InsertNextValue(static_cast<int>(id) + 100);
    }
    poly->SetPoints(pts);
    poly->SetVerts(verts);
    poly->GetPointData()->AddArray(a);
    poly->GetCellData()->AddArray(cellValue);
    return poly;
}

// Runs tokenizer, parser and filter in one go. A parse error is recorded as a test failure but
// doesn't stop the helper, which goes on with whatever clauses came back.
vtkSmartPointer<vtkPolyData> Filter(vtkPolyData* poly, const std::string& text) {
    Tokens tokens;
    TokenizeFilterExpression(text, tokens);
    // Accepts the same names that the loop below can resolve. If the two drifted apart, a clause
    // could reach the filter with a null array.
    FilterParseResult r = ParseFilterTokens(tokens, [&](const std::string& n) {
        return n == "X" || poly->GetPointData()->GetArray(n.c_str()) != nullptr ||
               poly->GetCellData()->GetArray(n.c_str()) != nullptr;
    });
    EXPECT_EQ(r.error, FilterError::None) << text;
    std::vector<FilterOperand> operands;
    for (const auto& c : r.filter.clauses) {
        FilterOperand op;
        if (c.field == "X") {
            // Coordinate 0 is x. This test is made before any array is looked up, so an array
            // named "X" would never be used here.
            op.coordinate = 0;
        } else {
            // Point arrays come first, so a name present in both kinds of data means the point
            // array.
            op.array = poly->GetPointData()->GetArray(c.field.c_str());
            if (!op.array) {
                op.array = poly->GetCellData()->GetArray(c.field.c_str());
                // Tells the filter that the array has one value per cell, not per point.
                op.cells = true;
            }
        }
        // One operand is added per clause in the same order, so operands[i] belongs to clauses[i].
        operands.push_back(op);
    }
    return ApplyParsedFilter(poly, r.filter, operands);
}

}  // namespace

// Row m = 1 shows the difference: A = 2 passes, B = 0 and D = 5 fail. Read left to right, "A > 1
// or B > 2 and D < 3" is (true or false) and false, so the row goes; with the usual precedence of
// "and" it would stay.
TEST(FilterSemantics, ClausesCombineLeftToRightWithoutPrecedence) {
    // Every combination of A>1, B>2, D<3, with T mixing zeros and a NaN.
    std::vector<std::array<double, 4>> rows;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Bits 0, 1 and 2 of m decide whether the clauses on A, B and D hold, and T is 0 for m = 0, 3
    // and 6. For m = 5 the row is {2, 0, 0, 5}.
    for (int m = 0; m < 8; ++m)
        rows.push_back({(m & 1) ? 2.0 : 0.0, (m & 2) ? 3.0 : 0.0, (m & 4) ? 0.0 : 5.0, m % 3 == 0 ? 0.0 : m});
    // A NaN is not equal to 0, so "T != 0" has to keep this row along with m = 1, 2, 4, 5 and 7.
    rows.push_back({0, 0, 0, nan});
    for (bool withVerts : {true, false}) {
        auto cloud = MakeCloud(rows, withVerts);
        const struct {
            const char* text;
            std::function<bool(const std::array<double, 4>&)> keep;
        } cases[] = {
            {"A > 1 or B > 2 and D < 3", [](auto& r) { return (r[0] > 1 || r[1] > 2) && r[2] < 3; }},
            {"A > 1 and B > 2 or D < 3", [](auto& r) { return (r[0] > 1 && r[1] > 2) || r[2] < 3; }},
            {"T != 0", [](auto& r) { return !(r[3] == 0); }},
            {"A >= 2 AND B <= 3", [](auto& r) { return r[0] >= 2 && r[1] <= 3; }},
            {"X > 0", [&](auto& r) { return (&r - rows.data()) - 2.0 > 0; }},
            {"A = 2", [](auto& r) { return r[0] == 2; }},
        };
        for (const auto& c : cases) {
            auto out = Filter(cloud, c.text);
            ASSERT_TRUE(out) << c.text;
            size_t expected = 0;
            // The rows must be passed by reference: the "X > 0" case finds the row's index from
            // its address within the vector, and a copy would have no such index.
            for (auto& r : rows) expected += c.keep(r) ? 1 : 0;
            EXPECT_EQ(static_cast<size_t>(out->GetNumberOfPoints()), expected) << c.text;
            // This is checked for the cloud without cells too, so the filter has to give each kept
            // point a vertex even when the input had none.
            EXPECT_EQ(static_cast<size_t>(out->GetNumberOfVerts()), expected) << c.text;
            // Kept points carry their own values.
            auto* a = out->GetPointData()->GetArray("A");
            ASSERT_TRUE(a);
            EXPECT_EQ(a->GetNumberOfTuples(), out->GetNumberOfPoints());
        }
    }
}

// No single point passes both clauses, so combining them per point would keep nothing. Triangle 0
// passes A > 1 through point 0 and D < 3 through point 2; triangle 1 has point 2 but no point with
// A > 1.
TEST(FilterSemantics, ACellPassesAClauseWhenAnyOfItsPointsDoes) {
    // Two triangles over four points; the clauses are tested per cell before they combine.
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> pts;
    for (int i = 0; i < 4; ++i) pts->InsertNextPoint(i, i % 2, 0);
    vtkNew<vtkCellArray> tris;
    vtkIdType t0[3] = {0, 1, 2}, t1[3] = {1, 2, 3};
    tris->InsertNextCell(3, t0);
    tris->InsertNextCell(3, t1);
    poly->SetPoints(pts);
    poly->SetPolys(tris);
    vtkNew<vtkFloatArray> a, d;
    a->SetName("A");
    d->SetName("D");
    float av[4] = {5, 0, 0, 0}, dv[4] = {9, 9, 1, 9};  // point 0 passes A>1 only, point 2 passes D<3 only
    for (int i = 0; i < 4; ++i) {
        a->InsertNextValue(av[i]);
        d->InsertNextValue(dv[i]);
    }
    poly->GetPointData()->AddArray(a);
    poly->GetPointData()->AddArray(d);
    vtkNew<vtkIntArray> cellId;
    cellId->SetName("CellId");
    cellId->InsertNextValue(10);
    cellId->InsertNextValue(11);
    poly->GetCellData()->AddArray(cellId);

    auto out = Filter(poly, "A > 1 and D < 3");
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumberOfPolys(), 1);  // only the first triangle has both kinds of point
    // A kept cell brings all its points, including point 1, which passes neither clause. Point 3
    // belongs to the dropped triangle and goes with it.
    EXPECT_EQ(out->GetNumberOfPoints(), 3);
    EXPECT_EQ(out->GetCellData()->GetArray("CellId")->GetTuple1(0), 10);
    // When nothing passes, the result is an empty data set and not a null pointer.
    auto none = Filter(poly, "A > 100");
    EXPECT_EQ(none->GetNumberOfCells(), 0);
    EXPECT_EQ(none->GetNumberOfPoints(), 0);
}

TEST(FilterSemantics, KeptVerticesKeepTheirPointAndCellValues) {
    // One vertex per point, in point order (as readers build clouds) and reversed; A doubles as the
    // point's identity and the cell array holds A + 100 of the cell's point.
    for (bool reversed : {false, true}) {
        auto poly = VertexCloud(reversed);
        auto out = Filter(poly, "A > 1 and A < 5");  // points 2, 3, 4
        ASSERT_TRUE(out);
        ASSERT_EQ(out->GetNumberOfPoints(), 3) << reversed;
        ASSERT_EQ(out->GetNumberOfVerts(), 3) << reversed;
        vtkDataArray* keptA = out->GetPointData()->GetArray("A");
        vtkDataArray* keptC = out->GetCellData()->GetArray("C");
        ASSERT_TRUE(keptA && keptC);
        vtkIdType c = 0;
        // NewIterator hands over a reference that the caller owns; TakeSmartPointer adopts it, so
        // it is released at the end of the scope.
        auto it = vtk::TakeSmartPointer(out->GetVerts()->NewIterator());
        for (it->GoToFirstCell(); !it->IsDoneWithTraversal(); it->GoToNextCell(), ++c) {
            vtkIdType n;
            const vtkIdType* ids;
            it->GetCurrentCell(n, ids);
            ASSERT_EQ(n, 1);
            // Output points are numbered anew, so the value of A tells which input point this was.
            // The checks below compare position and cell value with it.
            const double value = keptA->GetTuple1(ids[0]);
            EXPECT_EQ(out->GetPoint(ids[0])[0], value) << reversed;
            EXPECT_EQ(keptC->GetTuple1(c), value + 100) << reversed;
            // Kept cells stay in input order: A runs 2, 3, 4 in point order and 4, 3, 2 when
            // reversed.
            EXPECT_EQ(value, reversed ? 4 - c : 2 + c) << reversed;
        }
        EXPECT_EQ(c, 3);
    }
}

TEST(FilterSemantics, ACellValueDecidesForItsOwnCellBesidePointClauses) {
    // A vertex, then two triangles: cell ids run over the vertices before the polygons.
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> pts;
    for (int i = 0; i < 5; ++i) pts->InsertNextPoint(i, i % 2, 0);
    vtkNew<vtkCellArray> verts, tris;
    // Point 4 belongs to the vertex alone, so the vertex passes A > 5 without helping either
    // triangle.
    vtkIdType v0 = 4, t0[3] = {0, 1, 2}, t1[3] = {1, 2, 3};
    verts->InsertNextCell(1, &v0);
    tris->InsertNextCell(3, t0);
    tris->InsertNextCell(3, t1);
    poly->SetPoints(pts);
    poly->SetVerts(verts);
    poly->SetPolys(tris);
    vtkNew<vtkFloatArray> a, stress;
    a->SetName("A");
    stress->SetName("Stress");
    for (float v : {0.f, 0.f, 0.f, 7.f, 7.f}) a->InsertNextValue(v);  // only points 3 and 4 pass A > 5
    for (float v : {50.f, 400.f, 100.f}) stress->InsertNextValue(v);  // vertex, triangle 0, triangle 1
    poly->GetPointData()->AddArray(a);
    poly->GetCellData()->AddArray(stress);

    // In "Stress > 300 or A > 5" triangle 0 passes by its 400, while the vertex (50) and triangle
    // 1 (100) pass through points 4 and 3, so all three stay. The values are compared in order, so
    // kept cells must not be rearranged.
    const struct {
        const char* text;
        std::vector<float> keptStress;
    } cases[] = {
        {"Stress > -1", {50, 400, 100}},           {"Stress > 300", {400}},      {"Stress < 200", {50, 100}},
        {"Stress > 60 and A > 5", {100}},  // triangle 1 holds point 3
        {"Stress > 300 or A > 5", {50, 400, 100}}, {"Stress != 50", {400, 100}},
    };
    for (const auto& c : cases) {
        auto out = Filter(poly, c.text);
        ASSERT_TRUE(out) << c.text;
        vtkDataArray* kept = out->GetCellData()->GetArray("Stress");
        ASSERT_TRUE(kept) << c.text;
        std::vector<float> values;
        for (vtkIdType i = 0; i < kept->GetNumberOfTuples(); ++i) values.push_back(float(kept->GetTuple1(i)));
        EXPECT_EQ(values, c.keptStress) << c.text;
        EXPECT_EQ(out->GetNumberOfCells(), static_cast<vtkIdType>(c.keptStress.size())) << c.text;
    }
}

TEST(FilterSemantics, CellValuesOfCloudsFollowTheirVertices) {
    // One vertex per point in point order and reversed; the cell value is 100 + the vertex's point.
    for (bool reversed : {false, true}) {
        // C > 102 leaves points 3, 4 and 5, and A < 5 removes point 5. In the reversed cloud,
        // reading C by point index would find 105, 104 and 103 at points 0, 1 and 2 and keep the
        // wrong ones.
        auto out = Filter(VertexCloud(reversed), "C > 102 and A < 5");  // points 3 and 4
        ASSERT_TRUE(out);
        ASSERT_EQ(out->GetNumberOfVerts(), 2) << reversed;
        std::vector<double> kept;
        for (vtkIdType p = 0; p < out->GetNumberOfPoints(); ++p)
            kept.push_back(out->GetPointData()->GetArray("A")->GetTuple1(p));
        EXPECT_EQ(kept, (std::vector<double>{3, 4})) << reversed;
    }
    // Without cells there are no cell values: a clause on them holds nowhere.
    auto bare = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> pts;
    for (int i = 0; i < 3; ++i) pts->InsertNextPoint(i, 0, 0);
    bare->SetPoints(pts);
    // The array has a name but no values. It must exist, or the parser would refuse C as an
    // unknown field before the filter runs.
    vtkNew<vtkFloatArray> empty;
    empty->SetName("C");
    bare->GetCellData()->AddArray(empty);
    auto none = Filter(bare, "C > -1");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->GetNumberOfPoints(), 0);
}
