#include "scene/NeighborCount.h"

#include <utility>

#include <vtkDataSet.h>
#include <vtkIdList.h>
#include <vtkSMPThreadLocalObject.h>
#include <vtkSMPTools.h>
#include <vtkStaticPointLocator.h>

namespace {

// One worker's share of the points; each thread keeps its own id list.
struct CountRange {
    vtkDataSet* points;
    vtkStaticPointLocator* locator;
    double radius;
    int* counts;
    vtkSMPThreadLocalObject<vtkIdList> found;

    void Initialize() {}
    void operator()(vtkIdType begin, vtkIdType end) {
        vtkIdList* list = found.Local();
        double x[3];
        for (vtkIdType k = begin; k < end; ++k) {
            points->GetPoint(k, x);
            locator->FindPointsWithinRadius(radius, x, list);
            counts[k] = static_cast<int>(list->GetNumberOfIds());
        }
    }
    void Reduce() {}
};

NeighborCountPrompts& Prompts() {
    static NeighborCountPrompts prompts;
    return prompts;
}

}  // namespace

NeighborCounter::NeighborCounter(vtkDataSet* points, double radius) : points_(points), radius_(radius) {
    pointCount_ = points ? points->GetNumberOfPoints() : 0;
    if (pointCount_ == 0) return;
    locator_ = vtkSmartPointer<vtkStaticPointLocator>::New();
    locator_->SetDataSet(points);
    locator_->BuildLocator();
}

NeighborCounter::~NeighborCounter() = default;

void NeighborCounter::Count(vtkIdType begin, vtkIdType end, int* counts) const {
    if (!locator_ || begin >= end) return;
    CountRange range{points_, locator_, radius_, counts, {}};
    vtkSMPTools::For(begin, end, range);
}

NeighborCountPrompts SetNeighborCountPrompts(NeighborCountPrompts prompts) {
    NeighborCountPrompts previous = std::move(Prompts());
    Prompts() = std::move(prompts);
    return previous;
}

const NeighborCountPrompts& GetNeighborCountPrompts() {
    return Prompts();
}
