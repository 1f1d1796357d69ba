#pragma once

#include <functional>
#include <memory>

#include <wx/string.h>

class wxWindow;

// The progress of a long modelling operation (point-cloud files): a percentage and a message in, false
// once the user pressed Cancel. The operations open it through OpenOperationProgress; the program shows
// a wxProgressDialog, tests install a factory of their own so that the scans run headless and can be
// cancelled at a chosen update.
class OperationProgress {
  public:
    virtual ~OperationProgress() = default;
    // Shows the percentage (at most 99) and the message; false when the user asked to stop.
    virtual bool Update(int percent, const wxString& message) = 0;
};

using OperationProgressFactory = std::function<std::unique_ptr<OperationProgress>(
    wxWindow* parent, const wxString& title, const wxString& message)>;

// The installed factory's progress, else an application-modal wxProgressDialog (maximum 100, with
// Cancel and the application icon) titled and worded as given. Closed when the object goes.
std::unique_ptr<OperationProgress> OpenOperationProgress(wxWindow* parent, const wxString& title,
                                                         const wxString& message);

// Replaces the factory; an empty function restores the progress dialog. Returns the previous one.
OperationProgressFactory SetOperationProgressFactory(OperationProgressFactory factory);
