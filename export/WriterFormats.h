#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

class ReaderReporter;
class SceneData;
class vtkRenderWindow;

using SceneObjectList = std::vector<std::shared_ptr<SceneData>>;

// The one table of the file types the program writes objects to: each row's extensions, its writer,
// the commands that offer it and how those commands set the writer's flags. Save Assembly As, Save
// Point Data and Points to Surface choose their writer here by the lower-cased extension of the
// chosen path. A new file type is one row here and its writer.

// The commands that write through the table (a bit set).
enum SaveCommand : unsigned {
    kSaveAssembly = 1,         // File > Save Assembly As
    kSavePointData = 2,        // File > Export > Selected Point Data
    kSavePointsToSurface = 4,  // Tools > Points to Surface
};

// The options of the point text file (the Save Point Data dialog's).
struct PointTextOptions {
    char separator = ',';
    bool header = true;
    bool pointNumbers = false;
    int integerWidth = 0;
    std::string realFormat = "%g";
};

// What one write is asked to do.
struct WriteRequest {
    wxString path;                      // the chosen path
    SceneObjectList objects;            // what is written, in list order
    bool perPart = false;               // each object to a file named after its part (OBJ, PLY, STL)
    bool text = false;                  // the ASCII form of the format, else its binary form
    bool faces = false;                 // STEP: every face a shape of its own
    vtkRenderWindow* window = nullptr;  // X3D: the scene it exports
    const PointTextOptions* pointText = nullptr;  // the point text file's options
    std::vector<wxString>* written = nullptr;     // the mesh writers add the files they made
};

struct WriterFormat {
    const char* key = "";                 // the row's name, for tests and diagnostics
    const char* label = "";               // the format's name in the dialogs' notes ("STL")
    std::vector<const char*> extensions;  // lower case
    const char* writerName = "";          // the writer's function name
    // Writes the request, reporting its failure and progress to the reporter.
    bool (*write)(ReaderReporter& reporter, const WriteRequest& request) = nullptr;
    // The files the write would make or replace, in the order it writes them.
    std::vector<wxString> (*files)(const WriteRequest& request) = nullptr;
    unsigned commands = 0;      // the SaveCommand bits of the commands that offer it
    bool perPartFiles = false;  // several objects go to a file each, named after the part
    unsigned textBoxIn = 0;     // the commands whose "Save as Text" box sets the text flag
    bool fixedText = false;     // the text flag where the box does not set it
    bool fallback = false;      // takes every extension no other row of its commands takes
};

// Every row.
const std::vector<WriterFormat>& WriterFormats();

// The row of a command for an extension (any letter case), its fallback when no row names the
// extension; null when the command does not write that type.
const WriterFormat* FindWriterFormat(const wxString& extension, SaveCommand command);

// Every extension the command writes, in table order (the fallback's own included).
std::vector<wxString> WriterExtensions(SaveCommand command);

// The text flag of a row in a command, given the state of its "Save as Text" box.
bool WriterTextFlag(const WriterFormat& format, SaveCommand command, bool textBox);

// Whether the command writes the row in one form only although another command lets the box choose
// (PLY in Save Assembly As): the box does not apply there.
bool WriterIgnoresTextBox(const WriterFormat& format, SaveCommand command);

// The request of a command for the chosen path: the row's text flag from the box, and one file per
// object when the row writes parts to files of their own and there are several.
WriteRequest MakeWriteRequest(const WriterFormat& format, SaveCommand command, const wxString& path,
                              const SceneObjectList& objects, bool textBox);

// The files of the request that exist already, each once, in the order the write makes them.
std::vector<wxString> ExistingFiles(const WriterFormat& format, const WriteRequest& request);

// The labels of the rows of a command for which test holds, once each, joined by ", " ("OBJ, PLY, STL").
wxString WriterLabels(SaveCommand command, bool (*test)(const WriterFormat& format, SaveCommand command));
