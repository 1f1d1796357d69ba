#include "import/ReaderDispatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/strconv.h>

#include "import/Readers.h"
#include "platform/MachineMemory.h"
#include "scene/SceneData.h"

namespace {

using O = FileOptionsData;
using F = const wxString&;
using L = SceneDataList&;
using C = ReaderContext&;

bool Csv(C c, F f, const O& o, L l) {
    return ReadDelimitedTextFile(c, true, f, o.groupName, o.generatePointIds, o.everyNth, l);
}
bool Text(C c, F f, const O& o, L l) {
    return ReadDelimitedTextFile(c, false, f, o.groupName, o.generatePointIds, o.everyNth, l);
}
bool Lithophane(C c, F f, const O& o, L l) {
    return ReadImageAsLithophane(c, f, o.groupName, o.invertLithophane, o.lithophaneScale, l);
}
bool ImageStack(C c, F f, const O& o, L l) {
    return ReadImageAsImageStack(c, f, o.groupName, l);
}
bool D3plot(C c, F f, const O& o, L l) {
    return ReadLsDynaD3plot(c, f, o.groupName, o.generatePointIds, l);
}
bool FeShapes(C c, F f, const O& o, L l) {
    return ReadFeFileAsShapes(c, !o.loadIndividualObjects, f, o.groupName, l);
}
bool FeMesh(C c, F f, const O& o, L l) {
    return ReadFeFileAsMesh(c, !o.loadIndividualObjects, f, o.groupName, l);
}
bool Iges(C c, F f, const O& o, L l) {
    return ReadIgesFile(c, !o.loadIndividualObjects, f, o.groupName, o.generatePointIds, l);
}
bool ObjMesh(C c, F f, const O& o, L l) {
    return ReadObjFileAsMesh(c, f, o.groupName, l);
}
bool ObjShape(C c, F f, const O& o, L l) {
    return ReadObjFileAsShape(c, f, o.groupName, o.generatePointIds, l);
}
bool Ply(C c, F f, const O& o, L l) {
    return ReadPlyFile(c, f, o.groupName, l);
}
bool Step(C c, F f, const O& o, L l) {
    return ReadStepFile(c, !o.loadIndividualObjects, f, o.groupName, o.generatePointIds, l);
}
bool StepNames(C c, F f, const O& o, L l) {
    return ReadStepFileWithNames(c, !o.loadIndividualObjects, f, o.groupName, o.generatePointIds, l);
}
bool StlShape(C c, F f, const O& o, L l) {
    return ReadStlFileAsShape(c, f, o.groupName, o.generatePointIds, l);
}
bool StlMesh(C c, F f, const O& o, L l) {
    return ReadStlFileAsMesh(c, f, o.groupName, l);
}
bool Vtk(C c, F f, const O& o, L l) {
    return ReadVtkFile(c, f, o.groupName, o.generatePointIds, l);
}
bool Vtp(C c, F f, const O& o, L l) {
    return ReadVtpFile(c, f, o.groupName, o.generatePointIds, l);
}
bool Dicom(C c, F f, const O& o, L l) {
    return ReadDicomFile(c, !o.loadIndividualObjects, f, o.groupName, o.generatePointIds, l);
}
bool Dem(C c, F f, const O&, L l) {
    return ReadDemFile(c, f, l);
}

bool Is(const wxString& ext, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (ext == n) return true;
    return false;
}

}  // namespace

const wxMBConv& FileNameConversion() {
    static const wxMBConvUTF8 conversion(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    return conversion;
}

std::string FileSystemPath(const wxString& fileName) {
    const wxCharBuffer bytes = fileName.mb_str(FileNameConversion());
    std::string path(bytes.data(), bytes.length());
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 || errno != ENOENT) return path;
    const wxCharBuffer latin1 = fileName.mb_str(wxConvISO8859_1);
    if (latin1.length() == 0) return path;
    std::string other(latin1.data(), latin1.length());
    return ::stat(other.c_str(), &st) == 0 ? other : path;
}

wxString CheckDataFile(const wxString& fileName) {
    const std::string path = FileSystemPath(fileName);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return wxString();
        return wxString::Format(
            _("Unable to read '%s': %s."), fileName,
            wxString::FromUTF8(std::error_code(errno, std::generic_category()).message()));
    }
    if (!S_ISREG(st.st_mode))
        return wxString::Format(_("Unable to read '%s': not a regular file."), fileName);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return wxString::Format(
            _("Unable to read '%s': %s."), fileName,
            wxString::FromUTF8(std::error_code(errno, std::generic_category()).message()));
    }
    ::close(fd);
    return wxString();
}

ReaderChoice ChooseReader(const wxString& fileName, int sceneKind, const FileOptionsData& options) {
    wxFileName file(fileName);
    ReaderChoice c;
    c.extension = file.GetExt().Lower();
    const wxString name = file.GetName().Lower();
    const wxString& ext = c.extension;
    const bool extended = options.useExtendedReader;
    auto pick = [&](const char* readerName, ReaderFunction reader) {
        c.readerName = readerName;
        c.reader = reader;
    };

    if (ext == "csv") {
        pick("ReadDelimitedTextFile", Csv);
        c.usesRequestProfile = true;
    } else if (Is(ext, {"dat", "txt"})) {
        pick("ReadDelimitedTextFile", Text);
        c.usesRequestProfile = true;
    } else if (Is(ext, {"bmp", "jpg", "jpeg", "png", "tif", "tiff"})) {
        if (options.createLithophane)
            pick("ReadImageAsLithophane", Lithophane);
        else
            pick("ReadImageAsImageStack", ImageStack);
    } else if (name.StartsWith("d3plot")) {
        pick("ReadLsDynaD3plot", D3plot);
    } else if (ext == "fe") {
        if (sceneKind == 1) {
            pick("ReadFeFileAsShapes", FeShapes);
        } else {
            pick("ReadFeFileAsMesh", FeMesh);
            c.feWithResults = true;
        }
    } else if (Is(ext, {"igs", "iges"})) {
        pick("ReadIgesFile", Iges);
    } else if (ext == "obj") {
        if (extended)
            pick("ReadObjFileAsShape", ObjShape);
        else
            pick("ReadObjFileAsMesh", ObjMesh);
    } else if (ext == "ply") {
        pick("ReadPlyFile", Ply);
    } else if (Is(ext, {"stp", "step"})) {
        if (extended)
            pick("ReadStepFile", Step);
        else
            pick("ReadStepFileWithNames", StepNames);
    } else if (ext == "stl") {
        if (extended)
            pick("ReadStlFileAsShape", StlShape);
        else
            pick("ReadStlFileAsMesh", StlMesh);
    } else if (ext == "vtk") {
        pick("ReadVtkFile", Vtk);
    } else if (ext == "vtp") {
        pick("ReadVtpFile", Vtp);
    } else if (Is(ext, {"vrml", "wrl"})) {
        c.refusal = ReaderChoice::Refusal::Vrml;
    } else if (ext == "dcm") {
        pick("ReadDicomFile", Dicom);
    } else if (ext == "dem") {
        pick("ReadDemFile", Dem);
    } else {
        c.refusal = ReaderChoice::Refusal::Unsupported;
    }

    if (Is(ext, {"stp", "step"}))
        c.kindText = "step";
    else if (Is(ext, {"igs", "iges"}))
        c.kindText = "iges";
    else
        c.kindText = ext;
    return c;
}

wxString ReadFailureMessage(const wxString& fileName) {
    try {
        throw;
    } catch (const platform::OutOfMemory& e) {
        wxString message = wxString::Format(_("Not enough memory to read '%s'."), fileName);
        if (e.Bytes() > 0)
            message += " " + wxString::Format(_("It needs %s of memory."), platform::ByteText(e.Bytes()));
        return message;
    } catch (const std::bad_alloc&) {
        return wxString::Format(_("Not enough memory to read '%s'."), fileName);
    } catch (const std::exception& e) {
        return wxString::Format(_("Loading of '%s' failed: %s."), fileName, wxString::FromUTF8(e.what()));
    } catch (...) {
        return wxString::Format(_("Loading of '%s' failed: %s."), fileName, "Exception");
    }
}

bool RunReader(ReaderContext& context, const ReaderChoice& choice, const wxString& fileName,
               const FileOptionsData& options, SceneDataList& objects, std::shared_ptr<SceneData>* feMesh,
               const std::shared_ptr<Profile>& resultsProfile) {
    objects.clear();
    if (const wxString refusal = CheckDataFile(fileName); !refusal.empty()) {
        context.reporter.Error(refusal);
        return false;
    }
    switch (choice.refusal) {
        case ReaderChoice::Refusal::Vrml:
            // Deliberately not translated.
            context.reporter.Error("Sorry, VRML is not implemented at this time.");
            return false;
        case ReaderChoice::Refusal::Unsupported:
            context.reporter.Error(wxString::Format(_("Unsupported file type '%s'."), choice.extension));
            return false;
        case ReaderChoice::Refusal::None:
            break;
    }
    bool ok = false;
    try {
        ok = choice.reader(context, fileName, options, objects);
        if (ok && choice.feWithResults) {
            std::shared_ptr<SceneData> mesh = objects.empty() ? nullptr : objects.front();
            if (feMesh) *feMesh = mesh;
            wxFileName results(fileName);
            results.SetExt("out");
            if (results.FileExists()) {
                ReaderContext resultsContext(context.scene, context.inThread, context.abortFlag,
                                             resultsProfile ? resultsProfile : context.profile,
                                             context.reporter);
                ok = ReadNodalResultsFile(resultsContext, results.GetFullPath(), options.groupName, objects,
                                          mesh);
                if (!ok && feMesh) feMesh->reset();
            }
        }
    } catch (...) {
        context.reporter.Error(ReadFailureMessage(fileName));
        ok = false;
    }
    if (!ok || context.Aborted()) return false;
    for (auto& object : objects)
        if (object) object->fileType = choice.kindText;
    return true;
}
