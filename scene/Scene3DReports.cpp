// Reports on the objects of a page: the mesh report in the message log and the neighbour count of
// point clouds.
#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <vtkCell.h>
#include <vtkGenericCell.h>
#include <vtkIntArray.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPointData.h>
#include <vtkPointSet.h>
#include <vtkTriangle.h>
#include <wx/intl.h>

#include "base/AppBase.h"
#include "base/Helpers.h"
#include "base/LogMessages.h"
#include "base/ReaderReporter.h"
#include "scene/FieldInfo.h"
#include "scene/NeighborCount.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Cell categories by number of points; 7 stands for 7 or more.
const char* const CategoryNames[8] = {"Vertex", "Line",   "2 Edge", "Triangle",
                                      "Quad",   "5 Edge", "6 Edge", "Other"};

// Each minimum starts at the largest double and each maximum at 0, so the first measured value
// replaces both. Squares are kept so that the root is taken only once per category, in the report.
struct CellCategory {
    long long count = 0;
    double minEdge2 = std::numeric_limits<double>::max();  // squared lengths
    double maxEdge2 = 0;
    double minArea = std::numeric_limits<double>::max();
    double maxArea = 0;
};

// Counts visits, not distinct sub-shapes: an edge shared by two faces is visited once under each,
// so a plain box gives 6 faces but 24 edges.
int CountSubShapes(const TopoDS_Shape& shape, TopAbs_ShapeEnum type) {
    int count = 0;
    for (TopExp_Explorer explorer(shape, type); explorer.More(); explorer.Next()) ++count;
    return count;
}

// Gathers the figures of all cells in one pass and posts the log lines afterwards. An object
// without a data set is reported with 0 points and no polygons, and its CAD shape, if it has one,
// is still listed.
void ReportObject(SceneData& object) {
    std::array<CellCategory, 8> categories;
    bool counted = false;
    vtkPointSet* data = object.dataSet;
    const vtkIdType cellCount = data ? data->GetNumberOfCells() : 0;
    // One generic cell is refilled for every id, which avoids creating a cell object per step of
    // the loop.
    vtkNew<vtkGenericCell> cell;
    for (vtkIdType id = 0; id < cellCount; ++id) {
        data->GetCell(id, cell);
        const int edges = cell->GetNumberOfEdges();
        if (edges == 0) continue;  // vertices, lines and poly-lines
        // The category follows the number of points, not the cell type: a cell of 4 points goes to
        // index 4, and one of 8 points is held to index 7 so it stays inside the array.
        const int c = std::min(static_cast<int>(cell->GetNumberOfPoints()), 7);
        CellCategory& category = categories[c];
        ++category.count;
        counted = true;
        for (int e = 0; e < std::min(edges, 7); ++e) {
            vtkCell* edge = cell->GetEdge(e);
            vtkPoints* points = edge->GetPoints();
            double a[3], b[3];
            // Points 0 and 1 are the two ends of an edge; a curved edge stores its middle points
            // after them, so the length is that of the straight chord.
            points->GetPoint(0, a);
            points->GetPoint(1, b);
            const double length2 = vtkMath::Distance2BetweenPoints(a, b);
            category.minEdge2 = std::min(category.minEdge2, length2);
            category.maxEdge2 = std::max(category.maxEdge2, length2);
        }
        if (edges == 3 && cell->GetCellType() == VTK_TRIANGLE) {
            double p0[3], p1[3], p2[3];
            cell->GetPoints()->GetPoint(0, p0);
            cell->GetPoints()->GetPoint(1, p1);
            cell->GetPoints()->GetPoint(2, p2);
            const double area = vtkTriangle::TriangleArea(p0, p1, p2);
            category.minArea = std::min(category.minArea, area);
            category.maxArea = std::max(category.maxArea, area);
        }
    }

    const wxString name = object.sourceFile.GetName();
    const wxString points =
        wxString::FromUTF8(FormatCount(static_cast<long long>(data ? data->GetNumberOfPoints() : 0)));
    if (counted) {
        PostLogMessage(wxString::Format(wxT("Object '%s': %s points."), name, points));
        for (int c = 1; c <= 7; ++c) {
            const CellCategory& category = categories[c];
            // A category without cells still holds its starting extremes, which must not be
            // printed.
            if (category.count == 0) continue;
            const wxString count = wxString::FromUTF8(FormatCount(category.count));
            // Back from squares to lengths: an edge from (0,0,0) to (3,4,0) was stored as 25 and
            // is printed as 5.
            const double shortest = std::sqrt(category.minEdge2), longest = std::sqrt(category.maxEdge2);
            if (c == 3)
                PostLogMessage(wxString::Format(wxT("   Type=%s, Count=%s, Min Edge Length=%g, Max Edge "
                                                    "Length=%g, Min Area=%g, Max Area=%g., "),
                                                CategoryNames[c], count, shortest, longest, category.minArea,
                                                category.maxArea));
            else
                PostLogMessage(
                    wxString::Format(wxT("   Type=%s, Count=%s, Min Edge Length=%g, Max Edge Length=%g."),
                                     CategoryNames[c], count, shortest, longest));
        }
    } else {
        PostLogMessage(wxString::Format(wxT("Object '%s': %s points, no polygons."), name, points));
    }

    if (!object.shape.IsNull()) {
        const TopoDS_Shape& shape = object.shape;
        PostLogMessage(wxString::Format(
            wxT("   CAD Shape:  Shells: %d, Compound Solids: %d, Solids: %d, Faces: %d Wires: %d, Edges: %d, "
                "Vertices: %d."),
            CountSubShapes(shape, TopAbs_SHELL), CountSubShapes(shape, TopAbs_COMPSOLID),
            CountSubShapes(shape, TopAbs_SOLID), CountSubShapes(shape, TopAbs_FACE),
            CountSubShapes(shape, TopAbs_WIRE), CountSubShapes(shape, TopAbs_EDGE),
            CountSubShapes(shape, TopAbs_VERTEX)));
    }
}

// The progress of a count in the reporter's dialog with Cancel, opened once the count has run for a
// moment so that quick counts do not flash a window. Every update reaches the reporter, which answers
// true while no dialog is open.
class CountProgress {
  public:
    explicit CountProgress(ReaderReporter& reporter)
        : reporter_(reporter), start_(std::chrono::steady_clock::now()) {}
    // Closes the dialog on every way out of the count, including Cancel and a refused warning, but
    // only if it was opened.
    ~CountProgress() {
        if (opened_) reporter_.EndProgress();
    }
    CountProgress(const CountProgress&) = delete;
    CountProgress& operator=(const CountProgress&) = delete;

    // False when the user cancelled.
    bool Update(double fraction) {
        // Held to 99 at most: a fraction of 0.5 shows 50 percent and 1.0 shows 99, since the
        // arrays are still to be attached when the last chunk is counted.
        const int percent = std::clamp(static_cast<int>(fraction * 100.0), 0, 99);
        if (!opened_ && std::chrono::steady_clock::now() - start_ >= std::chrono::milliseconds(300)) {
            reporter_.StartProgress(_("Point Density"), wxString::Format(_("%d%% processed."), 0));
            opened_ = true;
        }
        return reporter_.UpdateProgress(percent, wxString::Format(_("%d%% processed."), percent));
    }

  private:
    ReaderReporter& reporter_;
    std::chrono::steady_clock::time_point start_;
    bool opened_ = false;
};

}  // namespace

// The list is copied under the lock and reported after it is released. The shared pointers keep
// the objects alive meanwhile. A time series reports its current step only, other scenes all their
// objects.
void Scene3D::ReportObjectInfo() {
    std::vector<std::shared_ptr<SceneData>> list;
    {
        Lock lock(AppBase::AppLock());
        if (sceneKind == SceneKind::TimeSeries) {
            if (currentIndex >= 0 && currentIndex < static_cast<int>(objects.size()))
                list.push_back(objects[currentIndex]);
        } else {
            list = objects;
        }
    }
    for (const auto& object : list)
        if (object) ReportObject(*object);
}

// Works in two passes: counts for all steps are first collected in local arrays, then attached
// under the lock. Each false return comes before the second pass, so it leaves the data sets and
// field tables as they were.
bool Scene3D::CountNeighbors(double radius) {
    // Written as !(radius > 0) so that a NaN is refused too; infinity is caught by the last test.
    if (sceneKind != SceneKind::TimeSeries || !(radius > 0) || !std::isfinite(radius)) return false;
    std::vector<std::shared_ptr<SceneData>> steps;
    {
        Lock lock(AppBase::AppLock());
        steps = objects;
    }
    double total = 0;
    // The total in points is the denominator of the progress; steps without data add 0.
    for (const auto& step : steps) total += step && step->dataSet ? step->dataSet->GetNumberOfPoints() : 0;

    // Every step is counted before any gets its array: a Cancel leaves all steps with the same fields.
    constexpr vtkIdType ChunkSize = 1 << 16;
    CountProgress progress(*reporter);
    // Indexed like steps. An entry stays null for a step without data, and the second pass skips
    // it.
    std::vector<vtkSmartPointer<vtkIntArray>> counts(steps.size());
    double done = 0;
    int crowded = 0;
    bool asked = false;
    for (size_t s = 0; s < steps.size(); ++s) {
        vtkPointSet* data = steps[s] ? steps[s]->dataSet.GetPointer() : nullptr;
        if (!data) continue;
        const NeighborGrid grid(data->GetPoints(), radius);
        auto array = vtkSmartPointer<vtkIntArray>::New();
        array->SetName("Neighbors");
        array->SetNumberOfValues(grid.PointCount());
        int* values = array->GetPointer(0);
        // A point with a coordinate that is not finite has no neighbours.
        std::fill_n(values, grid.PointCount(), 0);
        // Points left out of the grid need no counting and are booked as done at once; otherwise
        // the fraction would never reach 1 for a step with such points.
        done += static_cast<double>(grid.PointCount() - grid.GridPointCount());
        // The grid counts cell by cell; a chunk of its order at a time, for the progress and Cancel.
        for (vtkIdType begin = 0; begin < grid.GridPointCount(); begin += ChunkSize) {
            // The last chunk is cut to what is left: 100000 grid points are counted as 65536 and
            // then 34464.
            const vtkIdType end = std::min(grid.GridPointCount(), begin + ChunkSize);
            grid.Count(begin, end, INT_MAX, values);
            // The first step's tenth point counted with more than 1000 neighbours asks once.
            for (vtkIdType place = begin; s == 0 && !asked && place < end; ++place) {
                // Places follow the order of the grid while values follows the point ids, so
                // PointAt has to translate between them.
                const int found = values[grid.PointAt(place)];
                // The increment runs only for points above 1000, so nine crowded points pass and
                // the tenth brings up the question. A point with exactly 1000 neighbours does not
                // count.
                if (found <= 1000 || ++crowded < 10) continue;
                asked = true;
                const wxString message = wxString::Format(
                    wxT("%s\n\n%s"),
                    wxString::Format(_("With Search Radius=%g there are cases of %d neighbor particles."),
                                     radius, found),
                    _("Select OK to continue or Cancel to abort."));
                if (!reporter->AskToContinue(message, _("Warning"))) return false;
            }
            done += static_cast<double>(end - begin);
            if (!progress.Update(total > 0 ? done / total : 1.0)) return false;
        }
        counts[s] = array;
    }

    // Taken only now, so the long count does not block other users of the lock. Being declared
    // after progress, it is released before the dialog is closed.
    Lock lock(AppBase::AppLock());
    FieldInfo* definition = profile ? profile->FindField("Neighbors") : nullptr;
    if (!definition && profile)
        definition = profile->AddField("Neighbors", "int", false, "_defaultScalarColors", "Other");
    for (size_t s = 0; s < steps.size(); ++s) {
        // An array exists only for a step that had a data set in the first pass, so the step is
        // used below without a null test.
        if (!counts[s]) continue;
        SceneData& step = *steps[s];
        vtkPointData* pointData = step.dataSet->GetPointData();
        // A repeated count, for example with another radius, replaces the earlier array.
        pointData->RemoveArray("Neighbors");
        pointData->AddArray(counts[s]);
        // An entry already in the table is kept. A new one is the step's own copy of the profile's
        // definition, or a plain definition when there is no profile.
        if (step.fieldTable && step.fieldTable->find("Neighbors") == step.fieldTable->end())
            (*step.fieldTable)["Neighbors"] =
                definition ? std::make_unique<FieldInfo>(*definition)
                           : std::make_unique<FieldInfo>("Neighbors", "int", false, "", "Other");
    }
    return true;
}
