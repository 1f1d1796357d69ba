#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

#include "export/GridProperties.h"
#include "export/SaveFiles.h"

class ReaderReporter;
class SceneData;
class wxPropertyGrid;

// One export of an assembly as an OpenFOAM case folder: "system", "constant" and "0", the surface of
// every part as "constant/triSurface/<part>.stl", the meshing dictionaries (blockMeshDict,
// snappyHexMeshDict, surfaceFeaturesDict and surfaceFeatureExtractDict), the solver settings the
// meshing tools, potentialFoam and simpleFoam read, controlDict and the initial field files. <part> is
// the part's CaseName. In region mode every part is a region of its own, with sub-folders of "system"
// and "0" and the list of regions in "constant/regionProperties". Values come from the export dialog's grid
// (names "General.<field>", "Header.<field>") and from each part's property grid (bare field names).
//
// Every file is UTF-8 text with LF line ends, numbers with "." whatever the user's language. The files
// of the case are put in place together once all are complete (SaveFiles): an export that fails or is
// cancelled leaves every file of the folder as it was, and no half-written dictionary. A file that
// cannot be written is reported as "Unable to write '%s': %s." with the error number and its cause in
// words ("21 (Is a directory)") and ends the export. Errors and the progress go to the reporter; the
// progress keeps answering while a large surface is written and while the case reaches the disk.
// The writers return false once the export is to stop: after their own error, or when the user
// pressed Cancel. Called on its own (not from WriteCase), a writer puts its own files in place when
// it has written all of them.
class OpenFOAM {
  public:
    using PartList = std::vector<std::shared_ptr<SceneData>>;

    OpenFOAM(ReaderReporter& reporter, const wxFileName& casePath, const PartList* parts, bool useRegions);
    virtual ~OpenFOAM();
    OpenFOAM(const OpenFOAM&) = delete;
    OpenFOAM& operator=(const OpenFOAM&) = delete;

    // A part's name in the case: its region, folder, patch, zone and file name, standing in
    // dictionaries unquoted. Every character that ends an OpenFOAM word or leaves a folder (a blank or
    // control character, a quote, "/", ";" or a brace) is written as "_".
    static wxString CaseName(const wxString& partName);
    // The parts can go into a case: every name is usable after CaseName (not empty, "." or "..") and
    // no two case names are equal ignoring case. False after an error naming the first part that
    // fails.
    static bool CheckPartNames(const PartList& parts, ReaderReporter& reporter);
    // One YELLOW line for every part whose case name differs from its name: for the case that is being
    // written, so not before its folder is chosen.
    static void LogRenamedParts(const PartList& parts);
    // Every part's refinement levels read (ReadSurfaceLevels, ReadVolumeLevels); false after an error
    // naming the first part and property that do not.
    static bool CheckRefinementLevels(const PartList& parts, ReaderReporter& reporter);
    // The message that refuses the text as the value of the property, when the property is one of the
    // two levels properties and the text is not empty and does not read; else empty.
    static wxString RefinementLevelsError(const wxString& property, const std::string& text);
    // "surfaceRefinementLevels": two whole numbers, the lowest and the highest level (not below the
    // lowest), as "1 2" or "(1 2)"; written as "1 2". False for anything else.
    static bool ReadSurfaceLevels(const std::string& text, std::string& levels);
    // "volumeRefinementLevels": a distance and a whole level, as "1e15 2", "(1e15 2)" or "((1e15 2))";
    // written as "(1e15 2)", the one entry of a region's list of levels. False for anything else.
    static bool ReadVolumeLevels(const std::string& text, std::string& levels);

    // The case folder with the names appended as folders, made with its missing parents. True when it
    // exists afterwards; then in region mode with withRegions set, a sub-folder per part is made too.
    bool MakeCaseFolder(bool withRegions, const std::vector<wxString>& names, wxFileName& folder);

    // The whole case under the reporter's progress counting parts + 4 steps: the folders, then the
    // surface files and snappyHexMeshDict, the blockMesh files, the feature dictionaries, controlDict
    // with the solver settings, and the field files. True when everything was written and nobody
    // cancelled; the progress closes when it returns.
    bool WriteCase(wxPropertyGrid* generalGrid, const double sceneBounds[6], const double sceneCenter[3]);
    // Opens the reporter's progress "Export Analysis Data" for the writers below; closed with the object
    // at the latest.
    void OpenProgress();
    // One step done; true without an open progress, false once the user pressed Cancel.
    bool NextStep();

    bool WriteControlDict(wxPropertyGrid* generalGrid, const wxFileName& systemFolder);
    // The surfaces, one step after each, and the snappyHexMeshDict (one per region in region mode).
    bool WriteSnappyHexMeshFiles(const wxFileName& constantFolder, const wxFileName& systemFolder);
    // system/blockMeshDict over the scene box; in region mode regionProperties and one blockMeshDict
    // per region over its part's box.
    bool WriteBlockMeshFiles(wxPropertyGrid* generalGrid, const wxFileName& constantFolder,
                             const wxFileName& systemFolder, const double sceneBounds[6]);
    bool WriteBlockMeshDict(std::FILE* file, const std::string& gridSize, const double bounds[6]);
    // surfaceFeaturesDict (one per region in region mode) and surfaceFeatureExtractDict, the name
    // OpenFOAM v1912's surfaceFeatureExtract reads, with every part's surface and the same angle.
    bool WriteSurfaceFeaturesDicts(const wxFileName& systemFolder);
    // What the meshing tools and, without region mode, potentialFoam and simpleFoam read besides the
    // mesh: fvSchemes and fvSolution in the system folder (and in region mode in each region's folder
    // of it), without region mode constant/transportProperties (a Newtonian fluid, nu 1e-05) and
    // constant/turbulenceProperties (laminar). Each only where the folder has none yet, so that the
    // settings of a user who has gone on to solve the case survive the next export.
    bool WriteSolverSettings(const wxFileName& constantFolder, const wxFileName& systemFolder);
    // The file of every field switched on ("Header.bc.enable.<field>"), described by the switch's client
    // text "object;class;dimensions;internal field" and bounded by the parts' "bc.<key>.<field>" values;
    // every part has an entry, zeroGradient where it has no "bc.type.<field>". Without region mode U
    // and p, which potentialFoam and simpleFoam read, are written where no switch wrote them and the
    // folder has none: at rest, bounded as their switches would bound them.
    bool WriteFieldFiles(wxPropertyGrid* generalGrid, const wxFileName& zeroFolder);

    // The location point of the snappyHexMeshDict without region mode.
    double sceneCenter[3] = {0, 0, 0};

    wxFileName casePath;
    const PartList* parts = nullptr;  // the scene's object list, not owned
    bool useRegions = false;
    int32_t step = 0;
    int32_t stepCount = 0;
    wxString progressText;

  private:
    void CloseProgress();
    // The part's CaseName in UTF-8, as every file holds it.
    std::string NameOf(const SceneData& part) const;
    // The folder's sub-folder of the part's case name.
    wxFileName RegionFolder(const wxFileName& folder, const SceneData& part) const;
    // Makes the folder with its missing parents (an existing one counts); false after the message.
    bool MakeFolder(const wxFileName& folder);
    // "Unable to write '%s': %lu." for the path and error number; false.
    bool ShowWriteError(const std::string& path, int error);
    // Opens the new file of that name in the folder, which replaces the old one with the case; null
    // after the message.
    std::FILE* OpenCaseFile(const wxFileName& folder, const wxString& name, std::string& path);
    // Ends it; false after the message when anything written did not reach the file.
    bool CloseCaseFile(std::FILE* file, const std::string& path);
    // The end of a writer: within WriteCase the result as it is; on its own, its files are put in
    // place when it succeeded and dropped when not.
    bool Done(bool written);
    // Puts the files of the case in place; false after the message.
    bool CommitCase();
    // Lets the progress answer while long work goes on, asked often: the dialog answers a tenth of a
    // second after it last did; false once the user pressed Cancel.
    bool KeepAnswering();
    static void WriteHeader(std::FILE* file, const char* className, const char* object);
    bool WriteSnappyHexMeshDict(const wxFileName& folder, const PartList& dictParts,
                                const double location[3]);
    bool WriteRegionProperties(const wxFileName& constantFolder);
    bool WriteFieldFile(const wxFileName& folder, const wxString& field,
                        const std::vector<std::string>& items, const PartList& fileParts);

    ReaderReporter& reporter_;
    bool progressOpen_ = false;
    bool inCase_ = false;  // WriteCase runs: the writers' files go in place with the case
    SaveFiles files_;
    AnswerClock answerClock_;
    std::vector<std::pair<std::FILE*, platform::FileReplacement*>> open_;
};

// The client text of a field switch split at each ";" that no backslash escapes ("\;" is kept as ";");
// empty items count.
std::vector<std::string> SplitFieldDescription(const std::string& text);
