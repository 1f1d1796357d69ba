#pragma once

#include <functional>
#include <memory>

#include <wx/string.h>

#include "import/ReaderContext.h"

class QRNReader;

// The frame both finite-element model readers run in: the start message, the progress dialog
// ("%d%% processed."), QRNReader::Read, and the finish, which closes the dialog and reports a failure
// ("Loading of '%s' failed: %s.", after "Unable to read '%s': %lu." for a file that cannot be read)
// unless the load was cancelled. A large file's parse moves the dialog up to 33 % and sees a cancel
// of the dialog or of the load within one block.
//
// build turns the read model into objects; it calls step(P) at its progress steps (false: the user
// cancelled, the read ends without a message) and may throw: the exception's text becomes the reason.
// On failure objects is left empty.
using FeModelStep = std::function<bool(int percent)>;
using FeModelBuild = std::function<bool(QRNReader& reader, const FeModelStep& step, SceneDataList& objects)>;

bool ReadFeModel(ReaderContext& context, const wxString& fileName, SceneDataList& objects,
                 const FeModelBuild& build);
