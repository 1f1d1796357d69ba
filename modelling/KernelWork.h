#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <Message_ProgressRange.hxx>
#include <TopoDS_Shape.hxx>
#include <wx/string.h>

class CadShape;
class ReaderReporter;

// Work of the CAD kernel on the parts of a scene (a Boolean of large parts runs for many seconds, on
// threads of the kernel's own): build makes the result shapes, giving the kernel's algorithms the range
// it is handed, and may stop once the range's UserBreak is true.
using KernelBuild = std::function<std::vector<TopoDS_Shape>(const Message_ProgressRange& range)>;

// What RunKernelWork gives: each shape of the build meshed as the display meshes it and numbered as a
// CadShape (null for a null shape); none when the user pressed Cancel.
struct KernelResults {
    bool cancelled = false;
    std::vector<std::shared_ptr<CadShape>> shapes;
};

// With a reporter: the build, the meshing and the numbering run beside the GUI thread, in a dialog
// titled title ("%d%% processed.") that opens once the work lasts (RunBesideInDialog); Cancel breaks
// the kernel's algorithm off at its next look at the user break. Without one (parts of no scene): all on
// the calling thread. An exception of the work comes back out of this call.
KernelResults RunKernelWork(ReaderReporter* reporter, const wxString& title, const KernelBuild& build);
