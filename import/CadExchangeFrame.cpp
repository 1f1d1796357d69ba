/*
 * Wraps a CAD kernel read in a common start and end. RunCadExchangeRead builds a frame, which
 * empties the object list, starts the console capture and, outside a thread, opens the progress
 * dialog. The read callback then reports through that frame, and its result or exception ends in
 * Finish, which closes the dialog and reports a failure.
 */
#include "import/CadExchangeFrame.h"

#include <algorithm>
#include <exception>
#include <new>

#include <wx/filename.h>
#include <wx/intl.h>

#include "import/ReaderDispatch.h"
#include "scene/SceneData.h"

namespace {

// Kernel text is UTF-8 here; bytes of a file's own that are not come through one by one.
wxString KernelText(const std::string& text) {
    wxString converted = wxString::FromUTF8(text);
    // FromUTF8 gives an empty string for invalid input, so an empty result from non-empty text
    // means the bytes were not UTF-8.
    if (converted.empty() && !text.empty()) converted = wxString::From8BitData(text.data(), text.size());
    return converted;
}

}  // namespace

std::string KernelPath(const wxString& fileName) {
    return FileSystemPath(fileName);
}

CadExchangeFrame::CadExchangeFrame(ReaderContext& context, const wxString& fileName, SceneDataList& objects)
    : context_(context), fileName_(fileName) {
    objects.clear();
    capture_.emplace();
    Log(wxString::Format(_("Loading %s."), fileName));
    if (!context_.inThread) {
        context_.reporter.StartProgress(wxString::Format(_("Reading %s"), wxFileName(fileName).GetFullName()),
                                        wxString::Format(_("%d%% processed."), 0));
        dialog_ = true;
    }
}

CadExchangeFrame::~CadExchangeFrame() {
    // Finish has already ended the progress if it ran; this covers a frame destroyed without it.
    if (!finished_ && dialog_) context_.reporter.EndProgress();
}

void CadExchangeFrame::SetSteps(int total, int counter) {
    // At least 1, because Step divides by it.
    total_ = std::max(total, 1);
    counter_ = counter;
}

bool CadExchangeFrame::Step() {
    // Without a dialog nothing is counted and the read is told to go on.
    if (!dialog_) return true;
    ++counter_;
    // With 8 steps from 0 the first shows 12 (100 / 8 rounded down) and the last 99 instead of
    // 100.
    const int percent = std::min(counter_ * 100 / total_, 99);
    if (context_.reporter.UpdateProgress(percent, wxString::Format(_("%d%% processed."), percent)))
        return true;
    context_.Abort();
    return false;
}

std::shared_ptr<SceneData> CadExchangeFrame::NewObject(const wxString& groupName) const {
    auto object = std::make_shared<SceneData>(context_.scene);
    object->sourceFile = wxFileName(fileName_);
    object->groupName = groupName;
    return object;
}

void CadExchangeFrame::Log(const wxString& text) {
    context_.reporter.Log(text);
    context_.reporter.Yield();
}

bool CadExchangeFrame::Finish(bool success, const std::string& error, const wxString& message) {
    finished_ = true;
    return FinishKernelRead(context_, dialog_, capture_, fileName_, success, error, message);
}

// The capture must hold a value on entry and is empty afterwards, so this can run once per
// capture. Its lines are copied out before the reset destroys it, and are logged only on failure.
// An aborted read still logs them but shows no error. A non-empty message takes the place of the
// text built from error.
bool FinishKernelRead(ReaderContext& context, bool dialog, std::optional<KernelConsoleCapture>& capture,
                      const wxString& fileName, bool success, const std::string& error,
                      const wxString& message) {
    if (dialog) context.reporter.EndProgress();
    const std::vector<std::string> lines = capture->Lines();
    capture.reset();
    if (success) return true;
    for (const std::string& line : lines) {
        context.reporter.Log(KernelText(line));
        context.reporter.Yield();
    }
    if (!context.Aborted())
        context.reporter.Error(!message.empty() ? message
                                                : wxString::Format(_("Loading of '%s' failed: %s."), fileName,
                                                                   KernelText(error)));
    return false;
}

bool RunCadExchangeRead(ReaderContext& context, const wxString& fileName, SceneDataList& objects,
                        const std::function<bool(CadExchangeFrame& frame, std::string& error)>& read) {
    CadExchangeFrame frame(context, fileName, objects);
    std::string error;
    wxString message;
    bool ok = false;
    try {
        // Stays false if the read throws, so each handler below leads to a failed Finish.
        ok = read(frame, error);
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler has to come first for this message
        // to be used.
        message = ReadFailureMessage(fileName);
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "Exception";
    }
    return frame.Finish(ok, error, message);
}
