#pragma once

// Helpers for tests of the 3-D view: running the toolkit's events for a while and recording the VTK
// events an interactor sends.

#include <chrono>
#include <functional>
#include <vector>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkNew.h>
#include <vtkRenderWindowInteractor.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

namespace zeblin::test {

// Dispatches the toolkit's events until done() holds or the time is up; returns done().
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    wxEventLoopBase* active = wxEventLoopBase::GetActive();
    wxEventLoop temporary;
    wxEventLoopActivator activator(active ? active : &temporary);
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done() && std::chrono::steady_clock::now() < end) {
        while (loop->Pending()) loop->Dispatch();
        wxTheApp->ProcessPendingEvents();
        if (!done()) wxMilliSleep(1);
    }
    return done();
}

// Runs the toolkit's events for a while, for things that must NOT happen.
inline void PumpFor(int ms) {
    PumpUntil([] { return false; }, ms);
}

struct RecordedVtkEvent {
    unsigned long id;
    int x, y, ctrl, shift;
    int keyCode;
    int timerId;  // for TimerEvent: the id in the call data
};

// Records the listed VTK events of an interactor while it lives.
class VtkEventRecorder {
  public:
    VtkEventRecorder(vtkRenderWindowInteractor* interactor, std::vector<unsigned long> ids)
        : interactor_(interactor) {
        command_->SetClientData(this);
        command_->SetCallback([](vtkObject* caller, unsigned long id, void* clientData, void* callData) {
            auto* self = static_cast<VtkEventRecorder*>(clientData);
            auto* iren = static_cast<vtkRenderWindowInteractor*>(caller);
            const int* pos = iren->GetEventPosition();
            int timerId = (id == vtkCommand::TimerEvent && callData) ? *static_cast<int*>(callData) : -1;
            self->events.push_back({id, pos[0], pos[1], iren->GetControlKey(), iren->GetShiftKey(),
                                    static_cast<unsigned char>(iren->GetKeyCode()), timerId});
        });
        for (unsigned long id : ids) tags_.push_back(interactor_->AddObserver(id, command_));
    }
    ~VtkEventRecorder() {
        for (unsigned long tag : tags_) interactor_->RemoveObserver(tag);
    }
    VtkEventRecorder(const VtkEventRecorder&) = delete;
    VtkEventRecorder& operator=(const VtkEventRecorder&) = delete;

    std::vector<unsigned long> Ids() const {
        std::vector<unsigned long> ids;
        for (const auto& e : events) ids.push_back(e.id);
        return ids;
    }
    int Count(unsigned long id, int timerId = -1) const {
        int n = 0;
        for (const auto& e : events) n += e.id == id && (timerId < 0 || e.timerId == timerId);
        return n;
    }

    std::vector<RecordedVtkEvent> events;

  private:
    vtkRenderWindowInteractor* interactor_;
    vtkNew<vtkCallbackCommand> command_;
    std::vector<unsigned long> tags_;
};

}  // namespace zeblin::test
