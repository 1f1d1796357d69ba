/*
 * Maps file extensions to writers through one table of rows, each holding function pointers of a
 * common signature. FindWriterFormat picks a row for a command, MakeWriteRequest turns that row
 * and the user's choices into a request, and the row's files and write functions both take this
 * request. Command bits filter every lookup, so the same extension can be known to one command and
 * not to another. The table is built on first use and not changed afterwards.
 */
#include "export/WriterFormats.h"

#include <algorithm>

#include <wx/arrstr.h>
#include <wx/filename.h>

#include "export/CadWriters.h"
#include "export/MeshWriters.h"
#include "export/PointTextWriter.h"
#include "export/X3dWriter.h"
#include "scene/SceneData.h"

namespace {

using Rep = ReaderReporter&;
using R = const WriteRequest&;

// These adapters give the writers one signature, and each passes on just the request fields its
// writer takes. STEP, IGES, X3D and point text are not given r.written, so that list gains nothing
// from them.
bool Step(Rep reporter, R r) {
    return WriteStepFile(reporter, r.faces, r.path, r.objects);
}
bool Iges(Rep reporter, R r) {
    return WriteIgesFile(reporter, r.path, r.objects);
}
bool Obj(Rep reporter, R r) {
    return WriteObjFile(reporter, r.path, r.perPart, r.objects, r.written);
}
bool Ply(Rep reporter, R r) {
    return WritePlyFile(reporter, r.path, r.perPart, r.text, r.objects, r.written);
}
bool Stl(Rep reporter, R r) {
    return WriteStlFile(reporter, r.path, r.perPart, r.text, r.objects, r.written);
}
bool Vtk(Rep reporter, R r) {
    return WriteVtkFile(reporter, r.path, r.text, r.objects, r.written);
}
bool Vtp(Rep reporter, R r) {
    return WriteVtpFile(reporter, r.path, r.text, r.objects, r.written);
}
// Exports from r.window rather than from r.objects. MakeWriteRequest leaves the window null, so it
// has to be set on the request before this row is run.
bool X3d(Rep reporter, R r) {
    return WriteX3dFile(reporter, r.path, r.text, r.window);
}
// One object's points; the command passes the one it writes.
bool PointText(Rep reporter, R r) {
    // Static so that the reference below can bind to it without a copy. Further objects in the
    // list are ignored; an empty list or a null first object returns false before the writer is
    // called, so the writer reports nothing.
    static const PointTextOptions defaults;
    const PointTextOptions& o = r.pointText ? *r.pointText : defaults;
    SceneData* object = r.objects.empty() ? nullptr : r.objects.front().get();
    return object && WritePointTextFile(reporter, object, r.path, o.separator, o.header, o.pointNumbers,
                                        o.integerWidth, o.realFormat.c_str());
}

// These functions name the files for ExistingFiles, so each must agree with what its row's writer
// really makes.
std::vector<wxString> OneFile(R r) {
    return {r.path};
}
std::vector<wxString> PartFiles(R r) {
    return PartFilePaths(r.path, r.perPart, r.objects);
}
std::vector<wxString> StlFiles(R r) {
    return StlFilePaths(r.path, r.perPart, r.objects);
}
// Takes no perPart: the path and the objects alone decide the names.
std::vector<wxString> SeriesFiles(R r) {
    return SeriesFilePaths(r.path, r.objects);
}

constexpr unsigned kAll = kSaveAssembly | kSavePointData | kSavePointsToSurface;

// Builds a row in one expression: the constructor takes what every row has, and the chained
// setters each change f and return the same Row. The chain ends in a reference to a temporary,
// which is copied into the array before the temporary goes.
struct Row {
    WriterFormat f;
    Row(const char* key, const char* label, std::vector<const char*> extensions, const char* writerName,
        bool (*write)(Rep, R), std::vector<wxString> (*files)(R), unsigned commands) {
        f.key = key;
        f.label = label;
        f.extensions = std::move(extensions);
        f.writerName = writerName;
        f.write = write;
        f.files = files;
        f.commands = commands;
    }
    Row& PerPart() { return f.perPartFiles = true, *this; }
    Row& TextBox(unsigned commands) { return f.textBoxIn = commands, *this; }
    Row& Text(bool text) { return f.fixedText = text, *this; }
    Row& Fallback() { return f.fallback = true, *this; }
};

// Row order shows outside: it is the search order of FindWriterFormat and the order of the
// extensions and labels listed for a command.
std::vector<WriterFormat> MakeFormats() {
    const Row rows[] = {
        Row("step", "STEP", {"step", "stp"}, "WriteStepFile", Step, OneFile, kSaveAssembly),
        Row("iges", "IGES", {"iges", "igs"}, "WriteIgesFile", Iges, OneFile, kSaveAssembly),
        Row("obj", "OBJ", {"obj"}, "WriteObjFile", Obj, PartFiles, kAll).PerPart(),
        // Save Assembly As always writes PLY binary.
        Row("ply", "PLY", {"ply"}, "WritePlyFile", Ply, PartFiles, kAll)
            .PerPart()
            .TextBox(kSavePointData | kSavePointsToSurface),
        Row("stl", "STL", {"stl"}, "WriteStlFile", Stl, StlFiles, kAll).PerPart().TextBox(kAll),
        Row("vtk", "VTK", {"vtk"}, "WriteVtkFile", Vtk, SeriesFiles, kAll).TextBox(kAll),
        Row("vtp", "VTP", {"vtp"}, "WriteVtpFile", Vtp, SeriesFiles, kAll).TextBox(kAll),
        Row("x3d", "X3D", {"x3d"}, "WriteX3dFile", X3d, OneFile, kSaveAssembly).Text(true),
        Row("x3db", "X3D", {"x3db"}, "WriteX3dFile", X3d, OneFile, kSaveAssembly).Text(false),
        Row("pointtext", "CSV", {"csv", "dat", "txt"}, "WritePointTextFile", PointText, OneFile,
            kSavePointData)
            .Fallback(),
    };
    std::vector<WriterFormat> formats;
    for (const Row& row : rows) formats.push_back(row.f);
    return formats;
}

}  // namespace

const std::vector<WriterFormat>& WriterFormats() {
    // Built once, at the first call, and kept until the program ends, so the row pointers
    // FindWriterFormat hands out stay valid.
    static const std::vector<WriterFormat> formats = MakeFormats();
    return formats;
}

const WriterFormat* FindWriterFormat(const wxString& extension, SaveCommand command) {
    const wxString lower = extension.Lower();
    const WriterFormat* fallback = nullptr;
    for (const WriterFormat& format : WriterFormats()) {
        if (!(format.commands & command)) continue;
        for (const char* e : format.extensions)
            if (lower == e) return &format;
        // Only remembered, since a later row may still name the extension exactly. "step" under
        // kSavePointData skips the STEP row (1 & 2 is 0), matches no other and ends at the point
        // text row; an unknown extension under kSaveAssembly meets no fallback and gives null.
        if (format.fallback && !fallback) fallback = &format;
    }
    return fallback;
}

std::vector<wxString> WriterExtensions(SaveCommand command) {
    std::vector<wxString> extensions;
    for (const WriterFormat& format : WriterFormats())
        if (format.commands & command)
            for (const char* e : format.extensions) extensions.emplace_back(e);
    return extensions;
}

bool WriterTextFlag(const WriterFormat& format, SaveCommand command, bool textBox) {
    // PLY has textBoxIn 2 | 4 = 6: for kSaveAssembly 6 & 1 is 0, so fixedText (false, binary)
    // counts, while for kSavePointData the box decides. The two X3D rows have no box bits, so the
    // extension alone settles their form.
    return format.textBoxIn & command ? textBox : format.fixedText;
}

bool WriterIgnoresTextBox(const WriterFormat& format, SaveCommand command) {
    // The first test leaves out rows such as STEP that no command offers the box for.
    return format.textBoxIn != 0 && !(format.textBoxIn & command);
}

WriteRequest MakeWriteRequest(const WriterFormat& format, SaveCommand command, const wxString& path,
                              const SceneObjectList& objects, bool textBox) {
    WriteRequest request;
    request.path = path;
    request.objects = objects;
    // A single object keeps this false even for OBJ, PLY and STL. The fields not set here (faces,
    // window, pointText, written) keep their defaults and are the caller's to fill in.
    request.perPart = format.perPartFiles && objects.size() > 1;
    request.text = WriterTextFlag(format, command, textBox);
    return request;
}

// The request must already have its final path, objects and perPart, since the names are derived
// from them. wxFileName::Exists is also true for a folder of that name. A repeated name is kept at
// its first place.
std::vector<wxString> ExistingFiles(const WriterFormat& format, const WriteRequest& request) {
    std::vector<wxString> existing;
    if (!format.files) return existing;
    for (const wxString& file : format.files(request))
        if (wxFileName::Exists(file) && std::find(existing.begin(), existing.end(), file) == existing.end())
            existing.push_back(file);
    return existing;
}

// Labels are compared, not rows, so x3d and x3db give a single "X3D". WriterIgnoresTextBox fits as
// the test: with kSaveAssembly it yields "PLY".
wxString WriterLabels(SaveCommand command, bool (*test)(const WriterFormat& format, SaveCommand command)) {
    wxArrayString labels;
    for (const WriterFormat& format : WriterFormats())
        if ((format.commands & command) && test(format, command) && labels.Index(format.label) == wxNOT_FOUND)
            labels.Add(format.label);
    wxString joined;
    for (const wxString& label : labels) joined += (joined.empty() ? "" : ", ") + label;
    return joined;
}
