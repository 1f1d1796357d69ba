/*
 * Stores VTK's messages in the collector through Keep, up to a fixed number, and replays a list of
 * them through whatever output window is current where ShowChildVtkMessages runs.
 */
#include "import/ChildVtkMessages.h"

#include <vtkLogger.h>
#include <vtkObjectFactory.h>
#include <vtkSetGet.h>
#include <vtkSmartPointer.h>

vtkStandardNewMacro(ChildVtkMessageCollector);

void ChildVtkMessageCollector::Keep(ChildVtkMessage::Kind kind, const char* text) {
    // The first messages win and later ones are dropped; Take moves the list out, so counting
    // starts again at zero. Null text becomes an empty string, as std::string cannot be built from
    // null.
    if (messages_.size() < 100) messages_.push_back({kind, text ? text : ""});
}

ChildVtkMessageCollector* CollectChildVtkMessages() {
    vtkLogger::SetStderrVerbosity(vtkLogger::VERBOSITY_OFF);
    // The initialiser runs once, so later calls return the same collector without installing it
    // again.
    static vtkSmartPointer<ChildVtkMessageCollector> collector = [] {
        auto made = vtkSmartPointer<ChildVtkMessageCollector>::New();
        vtkOutputWindow::SetInstance(made);
        return made;
    }();
    return collector;
}

// Where the collector is itself the output window, the messages would only land in Keep again.
void ShowChildVtkMessages(const std::vector<ChildVtkMessage>& messages) {
    for (const ChildVtkMessage& message : messages) {
        switch (message.kind) {
            case ChildVtkMessage::Kind::Error:
                vtkOutputWindowDisplayErrorText(message.text.c_str());
                break;
            case ChildVtkMessage::Kind::Warning:
                vtkOutputWindowDisplayWarningText(message.text.c_str());
                break;
            case ChildVtkMessage::Kind::GenericWarning:
                vtkOutputWindowDisplayGenericWarningText(message.text.c_str());
                break;
            case ChildVtkMessage::Kind::Debug:
                vtkOutputWindowDisplayDebugText(message.text.c_str());
                break;
            case ChildVtkMessage::Kind::Text:
                vtkOutputWindowDisplayText(message.text.c_str());
                break;
        }
    }
}
