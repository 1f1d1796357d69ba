#pragma once

#include <memory>

#include <wx/string.h>

#include "import/FileOptionsData.h"
#include "import/ReaderContext.h"

// The reader a file goes to, chosen by its lower-cased extension (and, for LS-DYNA results, by its
// name), the scene kind and the options.
struct ReaderChoice {
    enum class Refusal { None, Vrml, Unsupported };

    Refusal refusal = Refusal::None;
    const char* readerName = "";  // the reader's function name, for tests and diagnostics
    ReaderFunction reader = nullptr;
    bool usesRequestProfile = false;  // typed by the profile handed to the load, else the scene's
    bool feWithResults = false;       // a finite-element mesh whose ".out" companion supplies the steps
    wxString extension;               // lower-cased
    wxString kindText;                // stamped on every object of a successful file
};

ReaderChoice ChooseReader(const wxString& fileName, int sceneKind, const FileOptionsData& options);

// Runs the chosen reader with the contract's failure handling: refusals and exceptions become the
// reader's error message ("Loading of '%s' failed: %s."). For a finite-element mesh with a companion
// ".out" file, the nodal results replace the mesh in objects and *feMesh holds the mesh; a failing
// companion fails the file and clears *feMesh. True when the reader succeeded and the abort flag is
// clear; then every object carries the kind text.
bool RunReader(ReaderContext& context, const ReaderChoice& choice, const wxString& fileName,
               const FileOptionsData& options, SceneDataList& objects, std::shared_ptr<SceneData>* feMesh);
