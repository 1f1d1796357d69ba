#pragma once

#include <functional>

#include <vtkSmartPointer.h>
#include <vtkType.h>
#include <wx/string.h>

class vtkDataSet;
class vtkStaticPointLocator;
class wxWindow;

// Numbers of points within a radius of each point of one point set (the point itself included),
// over one static point locator built once and queried in parallel.
class NeighborCounter {
  public:
    NeighborCounter(vtkDataSet* points, double radius);
    ~NeighborCounter();
    NeighborCounter(const NeighborCounter&) = delete;
    NeighborCounter& operator=(const NeighborCounter&) = delete;

    vtkIdType PointCount() const { return pointCount_; }
    // Writes the counts of the points begin to end - 1 into counts[begin .. end - 1].
    void Count(vtkIdType begin, vtkIdType end, int* counts) const;

  private:
    vtkDataSet* points_;
    double radius_;
    vtkIdType pointCount_ = 0;
    vtkSmartPointer<vtkStaticPointLocator> locator_;
};

// What the neighbour count asks of the user; tests replace it. askContinue gets the warning about
// crowded points and answers true for OK; progress gets the fraction counted so far (0 to 1) and
// answers false for Cancel. An empty member keeps the standard box or progress dialog.
struct NeighborCountPrompts {
    std::function<bool(wxWindow* parent, const wxString& message)> askContinue;
    std::function<bool(double fraction)> progress;
};

// Replaces the prompts; returns the previous ones.
NeighborCountPrompts SetNeighborCountPrompts(NeighborCountPrompts prompts);
const NeighborCountPrompts& GetNeighborCountPrompts();
