#pragma once

#include <optional>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "import/FileOptionsData.h"
#include "import/ReaderContext.h"
#include "scene/SceneKinds.h"

// The one table of the file types the program reads. Each row names the files it takes (lower-case
// extensions, or the beginning of a lower-cased file name without its extension), the conditions
// under which it is the reader (scene kind, Use Extended Reader, Create Lithophane), the reader, its
// flags, the Open dialog's entry that offers it and the fuzz targets that try its reader. The reader
// dispatch takes the first row that holds, in table order; the drop target takes what some row names;
// the fuzz campaigns run every row's targets. A new file type is one row here and its reader.

enum class ReaderRefusal {
    None,
    Vrml,         // "Sorry, VRML is not implemented at this time."
    Unsupported,  // "Unsupported file type '%s'."
};

struct ReaderFormat {
    enum class When { Any, Set, Clear };

    const char* key = "";                 // the row's name, for tests and diagnostics
    std::vector<const char*> extensions;  // lower case; empty for a row that goes by the name
    const char* namePrefix = nullptr;     // the lower-cased name without extension begins with it
    std::optional<SceneKind> sceneKind;   // the scene kind it needs: none for any, else only that kind
    std::optional<SceneKind> notSceneKind;  // the scene kind it does not take, if any
    When extendedReader = When::Any;      // options.useExtendedReader
    When lithophane = When::Any;          // options.createLithophane
    const char* readerName = "";          // the reader's function name; empty for a refusal
    ReaderFunction reader = nullptr;      // null for a refusal
    ReaderRefusal refusal = ReaderRefusal::None;
    bool usesRequestProfile = false;       // typed by the profile handed to the load, else the scene's
    bool typesFields = true;               // types its fields through a profile (false: builds its own)
    bool feWithResults = false;            // a finite-element mesh whose ".out" companion supplies the steps
    bool image = false;                    // a 2-D image: an image request with its own options dialog
    bool inAllDataEntry = false;           // offered by the first entry of the Open dialog's filter
    const char* kindText = nullptr;        // stamped on the objects; null: the file's lower-cased extension
    const char* filterLabel = nullptr;     // the label of the Open dialog's entry that offers it
    std::vector<const char*> fuzzTargets;  // the fuzz targets that run its reader

    // Whether the row names the file (by extension or name), whatever the conditions.
    bool Names(const wxString& extension, const wxString& name) const;
    // Whether the row's conditions hold.
    bool Holds(SceneKind kind, const FileOptionsData& options) const;
};

// Every row, in the order of the dispatch.
const std::vector<ReaderFormat>& ReaderFormats();

// The first row that names the file and whose conditions hold; null when none does (an unsupported
// file type).
const ReaderFormat* FindReaderFormat(const wxString& fileName, SceneKind sceneKind,
                                     const FileOptionsData& options);

// Whether some row names the file (a refused VRML file included), whatever the scene and the options.
bool HasReaderFormat(const wxString& fileName);

// Whether a row that goes by the name (LS-DYNA's "d3plot...") names the file, whatever its extension.
bool HasNamedReaderFormat(const wxString& fileName);

// Every extension of the table once, in table order.
wxArrayString ReaderExtensions();

// Whether an extension (any letter case) is one of the 2-D image rows'.
bool IsImageFileExtension(const wxString& extension);

// Every fuzz target the rows name once, in table order.
std::vector<const char*> ReaderFuzzTargetNames();
