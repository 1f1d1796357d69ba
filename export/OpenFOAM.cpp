#include "export/OpenFOAM.h"

#include <algorithm>
#include <cerrno>
#include <set>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/progdlg.h>
#include <wx/propgrid/propgrid.h>

#include "base/AppBase.h"
#include "scene/SceneData.h"

namespace {

// A character that ends or breaks an OpenFOAM word, or leaves a folder.
bool BreaksWord(wxUniChar c) {
    const wxUniChar::value_type v = c.GetValue();
    return v <= ' ' || v == 0x7f || v == '"' || v == '\'' || v == '/' || v == ';' || v == '{' || v == '}';
}

bool UsableName(const wxString& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), BreaksWord);
}

}  // namespace

OpenFOAM::OpenFOAM(const wxFileName& casePath_, const PartList* parts_, bool useRegions_)
    : casePath(casePath_), parts(parts_), useRegions(useRegions_) {}

OpenFOAM::~OpenFOAM() {
    if (!progressDialog) return;
    progressDialog->Close();
    delete progressDialog;
}

bool OpenFOAM::CheckPartNames(const PartList& parts, wxWindow* parent) {
    std::set<wxString> seen;
    for (const auto& part : parts) {
        if (!part) continue;
        if (!UsableName(part->partName)) {
            AppBase::ShowError(parent,
                               wxString::Format(_("The part name '%s' cannot be used in an OpenFOAM case: a "
                                                  "name must not be empty, \".\" or \"..\", nor hold blanks, "
                                                  "quotes, \"/\", \";\" or braces."),
                                                part->partName),
                               _("Error"));
            return false;
        }
        if (!seen.insert(part->partName.Lower()).second) {
            AppBase::ShowError(parent,
                               wxString::Format(_("The part name '%s' is given to more than one part; the "
                                                  "parts of an OpenFOAM case need names that differ in "
                                                  "more than letter case."),
                                                part->partName),
                               _("Error"));
            return false;
        }
    }
    return true;
}

// Makes the folder with its missing parents; an existing one counts as made. A folder that cannot be
// made gets our own message in place of the toolkit's log.
bool OpenFOAM::MakeFolder(const wxFileName& folder) {
    bool made = false;
    int error = 0;
    {
        wxLogNull quiet;
        errno = 0;
        made = folder.Mkdir(0777, wxPATH_MKDIR_FULL);
        error = errno;
    }
    if (!made)
        AppBase::ShowError(nullptr,
                           wxString::Format(_("Unable to create folder '%s': %lu."), folder.GetPath(),
                                            static_cast<unsigned long>(error)),
                           _("Error"));
    return made;
}

bool OpenFOAM::MakeCaseFolder(bool withRegions, const std::vector<wxString>& names, wxFileName& folder) {
    folder = wxFileName::DirName(casePath.GetPath());
    for (const wxString& name : names) folder.AppendDir(name);
    if (!MakeFolder(folder)) return false;
    if (useRegions && withRegions && parts) {
        wxLogNull quiet;  // a region folder that is missing shows as its first file that cannot be written
        for (const auto& part : *parts) {
            wxFileName region = folder;
            region.AppendDir(part->partName);
            region.Mkdir(0777, wxPATH_MKDIR_FULL);
        }
    }
    return true;
}

bool OpenFOAM::WriteCase(wxWindow* parent, wxPropertyGrid* generalGrid, const double sceneBounds[6],
                         const double sceneCenter_[3]) {
    std::copy(sceneCenter_, sceneCenter_ + 3, sceneCenter);
    wxFileName systemFolder, constantFolder, zeroFolder;
    if (!MakeCaseFolder(true, {"system"}, systemFolder) ||
        !MakeCaseFolder(false, {"constant"}, constantFolder) || !MakeCaseFolder(true, {"0"}, zeroFolder))
        return false;
    OpenProgress(parent);
    return WriteSnappyHexMeshFiles(constantFolder, systemFolder) &&
           WriteBlockMeshFiles(generalGrid, constantFolder, systemFolder, sceneBounds) &&
           WriteSurfaceFeaturesDicts(systemFolder) && WriteControlDict(generalGrid, systemFolder) &&
           WriteFieldFiles(generalGrid, zeroFolder);
}

void OpenFOAM::OpenProgress(wxWindow* parent) {
    // One step after each surface file and one at the end of the blockMesh, feature, controlDict and
    // field writers: the bar reaches its end with the last one, and the dialog then hides by itself.
    stepCount = static_cast<int32_t>(parts ? parts->size() : 0) + 4;
    progressText = wxString::Format(_("Step %d of %d."), 0, stepCount);
    progressDialog = new wxProgressDialog(_("Export Analysis Data"), progressText, stepCount, parent,
                                          wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    if (const wxIcon* icon = AppBase::AppIcon()) progressDialog->SetIcon(*icon);
    progressDialog->Fit();
}

bool OpenFOAM::NextStep() {
    if (!progressDialog) return true;
    ++step;
    progressText = wxString::Format(_("Step %d of %d."), step, stepCount);
    return progressDialog->Update(std::min(step, stepCount), progressText);
}

bool OpenFOAM::ShowWriteError(const std::string& path, int error) {
    AppBase::ShowError(nullptr,
                       wxString::Format(_("Unable to write '%s': %lu."), wxString::FromUTF8(path),
                                        static_cast<unsigned long>(error)),
                       _("Error"));
    return false;
}

std::FILE* OpenFOAM::OpenCaseFile(const wxFileName& folder, const wxString& name, std::string& path) {
    path = (folder.GetPathWithSep() + name).utf8_string();
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) ShowWriteError(path, errno);
    return file;
}

bool OpenFOAM::CloseCaseFile(std::FILE* file, const std::string& path) {
    const bool failed = std::ferror(file) != 0;
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    if (closed && !failed) return true;
    // The number of a failed write is gone by the time the stream shows it; the close may tell it.
    return ShowWriteError(path, errno ? errno : EIO);
}

void OpenFOAM::WriteHeader(std::FILE* file, const char* className, const char* object) {
    std::fprintf(file,
                 "FoamFile {\n"
                 "    version     2.0;\n"
                 "    format      ascii;\n"
                 "    class       %s;\n"
                 "    object      %s;\n"
                 "}\n",
                 className, object);
}

bool OpenFOAM::WriteControlDict(wxPropertyGrid* generalGrid, const wxFileName& systemFolder) {
    std::string path;
    std::FILE* file = OpenCaseFile(systemFolder, "controlDict", path);
    if (!file) return false;
    WriteHeader(file, "dictionary", "controlDict");
    std::fputs("\n", file);
    const wxString prefix = "General.";
    for (const GridProperty& property : ReadGridProperties(generalGrid)) {
        if (!property.name.StartsWith(prefix)) continue;
        const std::string key = property.name.Mid(prefix.size()).utf8_string();
        if (key.empty() || key[0] == '_') continue;
        if (property.isBool) {
            std::fprintf(file, "%s %s;\n", key.c_str(), property.text == "1" ? "true" : "false");
        } else if (!property.text.empty()) {
            std::fprintf(file, "%s %s;\n", key.c_str(), property.text.utf8_string().c_str());
        }
    }
    if (useRegions) {
        std::fputs("regionSolvers {\n", file);
        for (const auto& part : *parts) {
            const std::string solver = part->GetPartPropertyValue("regionSolver");
            if (!solver.empty())
                std::fprintf(file, "    %s %s;\n", part->partName.utf8_string().c_str(), solver.c_str());
        }
        std::fputs("}\n", file);
    }
    if (!CloseCaseFile(file, path)) return false;
    return NextStep();
}

bool OpenFOAM::WriteRegionProperties(const wxFileName& constantFolder) {
    std::string path;
    std::FILE* file = OpenCaseFile(constantFolder, "regionProperties", path);
    if (!file) return false;
    WriteHeader(file, "dictionary", "regionProperties");
    std::string fluid, solid;
    for (const auto& part : *parts) {
        std::string& list = part->GetPartPropertyValue("_isFluid") == "1" ? fluid : solid;
        if (!list.empty()) list += ' ';
        list += part->partName.utf8_string();
    }
    // OpenFOAM reads the regions as pairs of a kind and its list of names.
    std::fputs("\nregions (\n", file);
    if (!fluid.empty()) std::fprintf(file, "    fluid (%s)\n", fluid.c_str());
    if (!solid.empty()) std::fprintf(file, "    solid (%s)\n", solid.c_str());
    std::fputs(");\n", file);
    return CloseCaseFile(file, path);
}
