/*
 * Reacts to two events of a balloon widget, drawing the scene on timer ticks and switching the
 * widget off when the interaction ends; other callers are ignored.
 */
#include "scene/vtkHoverCallback.h"

#include <vtkBalloonRepresentation.h>
#include <vtkBalloonWidget.h>
#include <vtkRenderWindowInteractor.h>

void vtkHoverCallback::Execute(vtkObject* caller, unsigned long eventId, void*) {
    auto* widget = vtkBalloonWidget::SafeDownCast(caller);
    if (!widget) return;
    if (eventId == vtkCommand::TimerEvent) {
        if (vtkRenderWindowInteractor* interactor = widget->GetInteractor()) interactor->Render();
    } else if (eventId == vtkCommand::EndInteractionEvent) {
        // The next line dereferences the representation, so one must exist.
        if (!widget->GetRepresentation()) widget->CreateDefaultRepresentation();
        widget->GetRepresentation()->VisibilityOff();
        widget->EnabledOff();
    }
}
