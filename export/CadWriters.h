#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <wx/string.h>

class ReaderReporter;
class SceneData;

// The writers of the CAD parts of scene objects as one STEP or IGES file, through Open CASCADE.
// Objects without a CAD shape (point clouds, meshes) are passed over without a message; a list with no
// CAD part at all is refused as "Incompatible object(s)". What the kernel prints while it works is
// captured on the calling thread (KernelConsoleCapture) and goes to the reporter's log, line by line,
// when the write fails; a success logs nothing. A failure, a kernel exception included, is reported as
// the error "Unable to write '%s': %s." and gives false. The kernel's lines are logged with a yield
// after each.

using SceneObjectList = std::vector<std::shared_ptr<SceneData>>;

// STEP with the part names: every part one named free shape of an XCAF document (its part name), or,
// with faces set, every face of a part one shape named "<part name>_face_<n>" (n from 0 in the order
// a TopExp_Explorer meets the faces); a part that is itself one face keeps its part name.
bool WriteStepFile(ReaderReporter& reporter, bool faces, const wxString& path,
                   const SceneObjectList& objects);

// IGES with the shapes as BRep entities (solids, shells and faces), never as loose trimmed surfaces.
bool WriteIgesFile(ReaderReporter& reporter, const wxString& path, const SceneObjectList& objects);

// Called by both writers after the shapes are handed to the kernel and before the file is written,
// while the kernel's output is captured; tests make it raise a kernel failure. Empty: nothing is
// called. Returns the previous one.
using CadWriteSeam = std::function<void()>;
CadWriteSeam SetCadWriteSeam(CadWriteSeam seam);
