#pragma once

#include <vtkCommand.h>

// Observer of a part's hover balloon: renders while the hover timer runs and hides the balloon when
// the interaction ends.
class vtkHoverCallback : public vtkCommand {
  public:
    static vtkHoverCallback* New() { return new vtkHoverCallback; }
    void Execute(vtkObject* caller, unsigned long eventId, void* callData) override;
};
