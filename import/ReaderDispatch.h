#pragma once

#include <memory>
#include <string>

#include <wx/string.h>

#include "import/FileOptionsData.h"
#include "import/ReaderContext.h"
#include "import/ReaderFormats.h"

class Profile;

// The reader a file goes to, chosen by its lower-cased extension (and, for LS-DYNA results, by its
// name), the scene kind and the options: the first row of the readers' table (import/ReaderFormats.h)
// that holds.
struct ReaderChoice {
    using Refusal = ReaderRefusal;

    Refusal refusal = Refusal::None;
    const char* readerName = "";  // the reader's function name, for tests and diagnostics
    ReaderFunction reader = nullptr;
    bool usesRequestProfile = false;  // typed by the profile handed to the load, else the scene's
    bool typesFields = true;          // types its fields through the profile
    bool feWithResults = false;       // a finite-element mesh whose ".out" companion supplies the steps
    wxString extension;               // lower-cased
    wxString kindText;                // stamped on every object of a successful file
};

ReaderChoice ChooseReader(const wxString& fileName, SceneKind sceneKind, const FileOptionsData& options);

// Runs the chosen reader with the contract's failure handling: refusals and exceptions become the
// reader's error message (ReadFailureMessage). For a finite-element mesh with a companion
// ".out" file, the nodal results replace the mesh in objects and *feMesh holds the mesh; a failing
// companion fails the file and clears *feMesh. The results are typed by resultsProfile when one is
// given (a file appended with another profile), else by the context's. True when the reader
// succeeded and the abort flag is clear; then every object carries the kind text.
bool RunReader(ReaderContext& context, const ReaderChoice& choice, const wxString& fileName,
               const FileOptionsData& options, SceneDataList& objects, std::shared_ptr<SceneData>* feMesh,
               const std::shared_ptr<Profile>& resultsProfile = nullptr);

// The message of an exception caught while a reader read fileName: for a failed allocation "Not
// enough memory to read '%s'.", with "It needs %s of memory." where the size is known
// (platform::OutOfMemory); for any other standard exception "Loading of '%s' failed: %s." with its
// text; "Exception" as that text for any other type. Call it from a catch block.
wxString ReadFailureMessage(const wxString& fileName);

class wxMBConv;

// How file names map between the bytes the file system holds and wxString: UTF-8, with every byte
// that is not part of valid UTF-8 kept as a private-use character, so that any name round-trips.
const wxMBConv& FileNameConversion();

// The bytes of the file a name stands for, as the readers open it. A name that wx decoded byte by
// byte as Latin-1 (its fallback for names that are not UTF-8) is found under those bytes when its
// UTF-8 form names no file.
std::string FileSystemPath(const wxString& fileName);

// Refuses at once, without opening it, what is no regular file (a FIFO would block the open, a folder
// or a device would read as an empty or endless file): "Unable to read '%s': not a regular file.";
// and a file that cannot be opened for another reason than its absence, with the system's reason
// ("Unable to read '%s': Permission denied."). A missing file passes: each reader reports it in its
// own words. Empty when the file may go to its reader.
wxString CheckDataFile(const wxString& fileName);
