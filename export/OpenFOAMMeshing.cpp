// The meshing files of the OpenFOAM case: the part surfaces, snappyHexMeshDict, blockMeshDict (with
// regionProperties in region mode), the feature dictionaries and the solver settings.
#include <utility>
#include <vector>

#include <wx/intl.h>

#include "base/ReaderReporter.h"
#include "export/MeshWriters.h"
#include "export/OpenFOAM.h"
#include "platform/CNumericLocale.h"
#include "scene/SceneData.h"

namespace {

std::string Utf8(const wxString& text) {
    return text.utf8_string();
}

// Its first two closing braces end refinementRegions and castellatedMeshControls, which
// WriteSnappyHexMeshDict leaves open, so it can only follow the last refinement region. The empty
// addLayersControls goes with "addLayers false" at the top of the dictionary; switching layers on
// means filling it in as well.
const char* const kSnappyRemainder =
    "    }\n"
    "}\n"
    "\n"
    "// Settings for snapping\n"
    "\n"
    "snapControls {\n"
    "    nRelaxIter 5;\n"
    "    nSmoothPatch 3;\n"
    "    nSolveIter 30;\n"
    "    tolerance 2.0;\n"
    "}\n"
    "\n"
    "// Layers controls\n"
    "\n"
    "addLayersControls {}\n"
    "\n"
    "// Mesh quality controls\n"
    "\n"
    "meshQualityControls {\n"
    "    errorReduction 0.1;\n"
    "    maxBoundarySkewness 20;\n"
    "    maxConcave 80;\n"
    "    maxInternalSkewness 4;\n"
    "    maxNonOrtho 65;\n"
    "    minArea -1;\n"
    "    minDeterminant 0.001;\n"
    "    minFaceWeight 0.02;\n"
    "    minTetQuality 1e-9;\n"
    "    minTriangleTwist -1;\n"
    "    minTwist 0.02;\n"
    "    minVol 1e-13;\n"
    "    minVolRatio 0.01;\n"
    "    nSmoothScale 5;\n"
    "}\n"
    "\n"
    "// Write control\n"
    "\n"
    "debug 0;\n"
    "mergeTolerance 1e-6;\n";

// The face numbers index the vertices in the order WriteBlockMeshDict writes them: left (0 4 7 3)
// takes the four corners at xmin, top (4 5 6 7) the four at ymax, front (0 1 5 4) those at zmax.
// Reordering the vertices breaks these faces. The six patch names are also entries in each field
// file's boundaryField, so a patch renamed here must be renamed there.
const char* const kBlockMeshBoundary =
    "\n"
    "boundary (\n"
    "    left {\n"
    "        type wall;\n"
    "        faces (\n"
    "            (0 4 7 3)\n"
    "        );\n"
    "    }\n"
    "    right {\n"
    "        type wall;\n"
    "        faces (\n"
    "            (1 2 6 5)\n"
    "        );\n"
    "    }\n"
    "    front {\n"
    "        type wall;\n"
    "        faces (\n"
    "            (0 1 5 4)\n"
    "        );\n"
    "    }\n"
    "    back {\n"
    "        type wall;\n"
    "        faces (\n"
    "            (3 7 6 2)\n"
    "        );\n"
    "    }\n"
    "    bottom {\n"
    "        type wall;\n"
    "        faces (\n"
    "            (0 3 2 1)\n"
    "        );\n"
    "    }\n"
    "    top {\n"
    "        type wall;\n"
    "        faces (\n"
    "            (4 5 6 7)\n"
    "        );\n"
    "    }\n"
    ");\n"
    "\n"
    "mergePatchPairs ();\n";

}  // namespace

// Writes the surfaces first, one STL file a part, and then the dictionaries that refer to them by
// name. Progress advances once per surface and not for the dictionaries. Each way out passes its
// result through Done, while WriteSnappyHexMeshDict returns a plain bool for this method to pass
// on.
bool OpenFOAM::WriteSnappyHexMeshFiles(const wxFileName& constantFolder, const wxFileName& systemFolder) {
    wxFileName surfaceFolder = constantFolder;
    surfaceFolder.AppendDir("triSurface");
    if (!MakeFolder(surfaceFolder)) return Done(false);
    for (const auto& part : *parts) {
        // One part to one file named here: the STL writer's own naming would take the part name as
        // it stands.
        const wxString path = surfaceFolder.GetPathWithSep() + CaseName(part->partName) + ".stl";
        // The list holds this one part, so the file gets no other part's triangles. The callback
        // runs KeepAnswering during the writing, as a large surface can take a while.
        const SaveFiles::Outcome surface = WriteStlFileInto(reporter_, files_, path, true, PartList{part},
                                                            [this] { return KeepAnswering(); });
        // Any outcome but Written ends the step, so no dictionary is written that names a surface
        // which is not there.
        if (surface != SaveFiles::Outcome::Written) return Done(false);
        if (!NextStep()) return Done(false);
    }
    // Without parts there is nothing to refine: the triSurface folder exists by now, no
    // snappyHexMeshDict is written, and the step still counts as a success.
    if (parts->empty()) return Done(true);
    // One mesh for the whole scene: all parts share a dictionary, and the centre of the scene is
    // the point that tells snappyHexMesh which side of the surfaces to keep.
    if (!useRegions) return Done(WriteSnappyHexMeshDict(systemFolder, *parts, sceneCenter));
    // In region mode each part is meshed by itself, so its dictionary lists that part alone and
    // takes the part's own centre as the point to keep.
    for (const auto& part : *parts) {
        if (!WriteSnappyHexMeshDict(RegionFolder(systemFolder, *part), PartList{part}, part->center))
            return Done(false);
    }
    return Done(true);
}

// The dictionary is written in pieces whose braces open in one and close in a later one, so the
// order of the blocks below is fixed. location goes out as locationInMesh; snappyHexMesh keeps the
// cells it can reach from that point without crossing a surface.
bool OpenFOAM::WriteSnappyHexMeshDict(const wxFileName& folder, const PartList& dictParts,
                                      const double location[3]) {
    std::string path;
    std::FILE* file = OpenCaseFile(folder, "snappyHexMeshDict", path);
    if (!file) return false;
    // printf's %g follows the C locale: with a decimal comma 0.5 would go out as "0,5", which
    // OpenFOAM does not read as a number. The object has to live until the last number is written.
    platform::CNumericLocale numbers;
    WriteHeader(file, "dictionary", "snappyHexMeshDict");
    std::fputs(
        "\n"
        "castellatedMesh true;\n"
        "snap            true;\n"
        "addLayers       false;\n"
        "\n"
        "geometry {\n",
        file);
    // OpenFOAM looks for these files in constant/triSurface, so the name has to be the one
    // WriteSnappyHexMeshFiles gave the surface there. The same name is the key by which
    // refinementSurfaces refers to the geometry further down.
    for (const auto& part : dictParts) {
        const std::string name = NameOf(*part);
        std::fprintf(file, "    \"%s\" {\n        file \"%s.stl\";\n        type triSurfaceMesh;\n",
                     name.c_str(), name.c_str());
        // patchInfo is optional; a part without a patchType gets no such line rather than one with
        // an empty type.
        const std::string patchType = part->GetPartPropertyValue("patchType");
        if (!patchType.empty()) std::fprintf(file, "        patchInfo { type %s; }\n", patchType.c_str());
        std::fputs("    }\n", file);
    }
    std::fprintf(file,
                 "}\n"
                 "\n"
                 "castellatedMeshControls {\n"
                 "    allowFreeStandingZoneFaces true;\n"
                 "    locationInMesh (%g %g %g);\n"
                 "    maxLocalCells 1000000;\n"
                 "    maxGlobalCells 2000000;\n"
                 "    minRefinementCells 10;\n"
                 "    nCellsBetweenLevels 3;\n"
                 "    resolveFeatureAngle 30;\n"
                 "\n"
                 "    features (\n",
                 location[0], location[1], location[2]);
    // The eMesh files are not written by the export: the feature extraction makes them from the
    // surfaces, so it has to run before snappyHexMesh. Each part's feature edges are refined to
    // level 2, whatever its surface levels are.
    for (const auto& part : dictParts)
        std::fprintf(file, "        { file \"%s.eMesh\"; level 2; }\n", NameOf(*part).c_str());
    std::fputs("    );\n\n    refinementSurfaces {\n", file);
    // Each part gets an entry, but only one with levels becomes a zone: with "1 2" it is written
    // as level (1 2), and the cells inside its closed surface are gathered in a cellZone of the
    // part's name.
    for (const auto& part : dictParts) {
        const std::string name = NameOf(*part);
        // Typed as "1 2" or "(1 2)"; a text that does not read (the export checks before it writes)
        // goes as it stands.
        std::string levels = part->GetPartPropertyValue("surfaceRefinementLevels");
        // The same string is input and output, so ReadSurfaceLevels must not clear its result
        // before it has read the text.
        ReadSurfaceLevels(levels, levels);
        std::fprintf(file, "        %s {\n", name.c_str());
        // snappyHexMesh refuses a refinement surface without a level; "(0 0)" refines nothing.
        if (levels.empty())
            std::fputs("            level (0 0);\n", file);
        else
            std::fprintf(file,
                         "            level (%s);\n"
                         "            faceZone %s;\n"
                         "            cellZone %s;\n"
                         "            cellZoneInside inside;\n",
                         levels.c_str(), name.c_str(), name.c_str());
        std::fputs("        }\n", file);
    }
    std::fputs("    }\n\n    refinementRegions {\n", file);
    // A part gets an entry only if it is marked as fluid, names a region and has volume levels;
    // lacking one of the three, it is passed over. With no such part the block stays empty.
    for (const auto& part : dictParts) {
        // It names a part's geometry, which goes under the part's case name.
        const std::string region =
            CaseName(wxString::FromUTF8(part->GetPartPropertyValue("refinementRegion"))).utf8_string();
        std::string levels = part->GetPartPropertyValue("volumeRefinementLevels");
        ReadVolumeLevels(levels, levels);
        // A region without levels is refused by snappyHexMesh as well, so it is left out.
        if (part->GetPartPropertyValue("_isFluid") != "1" || region.empty() || levels.empty()) continue;
        std::fprintf(file,
                     "        %s {\n"
                     "            name %s;\n"
                     "            mode inside;\n"
                     "            levels (%s);\n"
                     "        }\n",
                     NameOf(*part).c_str(), region.c_str(), levels.c_str());
    }
    std::fputs(kSnappyRemainder, file);
    return CloseCaseFile(file, path);
}

// The dictionary in the system folder spans the whole scene. Region mode adds regionProperties and
// a block for each part, fitted to that part's bounds. All of it counts as one step of progress.
bool OpenFOAM::WriteBlockMeshFiles(wxPropertyGrid* generalGrid, const wxFileName& constantFolder,
                                   const wxFileName& systemFolder, const double sceneBounds[6]) {
    const GridProperties general = ReadGridProperties(generalGrid);
    const GridProperty* gridSizeProperty = FindGridProperty(general, "General.gridSize");
    // The text goes unchanged between the parentheses of the hex line, so it must be three counts.
    // The default "20 20 20" gives 8000 cells. Each region's block gets the same counts, so a
    // small part has smaller cells than a large one.
    const std::string gridSize = gridSizeProperty ? Utf8(gridSizeProperty->text) : std::string("20 20 20");

    std::string path;
    std::FILE* file = OpenCaseFile(systemFolder, "blockMeshDict", path);
    if (!file) return Done(false);
    WriteBlockMeshDict(file, gridSize, sceneBounds);
    if (!CloseCaseFile(file, path)) return Done(false);
    if (useRegions) {
        if (!WriteRegionProperties(constantFolder)) return Done(false);
        for (const auto& part : *parts) {
            // file and path are used again for each region, so a file has to be closed, with the
            // path it was opened under, before the next one opens.
            file = OpenCaseFile(RegionFolder(systemFolder, *part), "blockMeshDict", path);
            if (!file) return Done(false);
            WriteBlockMeshDict(file, gridSize, part->bounds);
            if (!CloseCaseFile(file, path)) return Done(false);
        }
    }
    return Done(NextStep());
}

// The caller opens and closes the file and learns from CloseCaseFile how the writing went; the
// result here is true throughout. bounds holds xmin, xmax, ymin, ymax, zmin, zmax.
bool OpenFOAM::WriteBlockMeshDict(std::FILE* file, const std::string& gridSize, const double bounds[6]) {
    platform::CNumericLocale numbers;
    WriteHeader(file, "dictionary", "blockMeshDict");
    // The patch for faces not listed must bear the name the field files use: they have a "default"
    // entry in this mode and "defaultFaces" in region mode, the name blockMesh falls back on
    // without this block.
    if (!useRegions) std::fputs("\ndefaultPatch {\n    name default;\n    type patch;\n}\n", file);
    const double x[2] = {bounds[0], bounds[1]}, y[2] = {bounds[2], bounds[3]}, z[2] = {bounds[4], bounds[5]};
    // Corners 0 to 3 lie at ymin, 4 to 7 at ymax; each quadruple runs (xmin, zmax), (xmax, zmax),
    // (xmax, zmin), (xmin, zmin).
    const int cornerX[4] = {0, 1, 1, 0}, cornerZ[4] = {1, 1, 0, 0};
    std::fputs("\nvertices (\n", file);
    // With bounds 0 2 0 1 0 3, vertex 0 is (0 0 3), vertex 2 is (2 0 0) and vertex 6, above it, is
    // (2 1 0).
    for (int level = 0; level < 2; ++level)
        for (int k = 0; k < 4; ++k)
            std::fprintf(file, "    (%g %g %g)\n", x[cornerX[k]], y[level], z[cornerZ[k]]);
    // The cell counts follow the block's own axes, from vertex 0 to 1, 1 to 2 and 0 to 4, which
    // here are x, z and y: "10 20 30" makes 10 cells along x, 20 along z and 30 along y.
    std::fprintf(file,
                 ");\n"
                 "\n"
                 "blocks (\n"
                 "    hex (0 1 2 3 4 5 6 7) (%s) simpleGrading (1 1 1)\n"
                 ");\n",
                 gridSize.c_str());
    std::fputs(kBlockMeshBoundary, file);
    return true;
}

bool OpenFOAM::WriteSurfaceFeaturesDicts(const wxFileName& systemFolder) {
    // An edge counts as a feature where its two faces enclose less than 150 degrees, that is,
    // where their normals differ by more than 30. That agrees with resolveFeatureAngle 30 in
    // snappyHexMeshDict and with the includedAngle of the extract dictionary below.
    const char* const header = "\nincludedAngle 150;\n";
    std::string path;
    if (!useRegions) {
        std::FILE* file = OpenCaseFile(systemFolder, "surfaceFeaturesDict", path);
        if (!file) return Done(false);
        WriteHeader(file, "dictionary", "surfaceFeaturesDict");
        std::fprintf(file, "%ssurfaces (\n", header);
        for (const auto& part : *parts) std::fprintf(file, "          \"%s.stl\"\n", NameOf(*part).c_str());
        std::fputs("         );\n", file);
        if (!CloseCaseFile(file, path)) return Done(false);
    } else {
        // These all lie in the one system folder, so the part name in the file name, as in
        // "surfaceFeaturesDict-pipe", keeps them apart. The object name in the header stays the
        // same for all.
        for (const auto& part : *parts) {
            const std::string name = NameOf(*part);
            std::FILE* file =
                OpenCaseFile(systemFolder, wxString::FromUTF8("surfaceFeaturesDict-" + name), path);
            if (!file) return Done(false);
            WriteHeader(file, "dictionary", "surfaceFeaturesDict");
            std::fprintf(file, "%ssurfaces (\"%s.stl\");\n", header, name.c_str());
            if (!CloseCaseFile(file, path)) return Done(false);
        }
    }
    // OpenFOAM v1912 has surfaceFeatureExtract, which reads its own dictionary: one entry per surface.
    // The surfaces of every region lie in the one triSurface folder, so one file serves both modes and
    // the feature files that snappyHexMeshDict names are made by one run.
    std::FILE* file = OpenCaseFile(systemFolder, "surfaceFeatureExtractDict", path);
    if (!file) return Done(false);
    WriteHeader(file, "dictionary", "surfaceFeatureExtractDict");
    for (const auto& part : *parts)
        std::fprintf(file,
                     "\n"
                     "%s.stl {\n"
                     "    extractionMethod extractFromSurface;\n"
                     "    includedAngle 150;\n"
                     "}\n",
                     NameOf(*part).c_str());
    if (!CloseCaseFile(file, path)) return Done(false);
    return Done(NextStep());
}

// Fills in default settings only where a file is missing. The list of folders and files is built
// first, so one loop does the checking and writing for both modes.
bool OpenFOAM::WriteSolverSettings(const wxFileName& constantFolder, const wxFileName& systemFolder) {
    struct SettingsFile {
        const char* name;
        const char* body;
    };
    // What the meshing tools, potentialFoam and simpleFoam read: the schemes and solvers of a steady
    // laminar flow on a mesh that snapping leaves non-orthogonal near the surfaces, a reference cell
    // for the pressure and the potential where no patch fixes them, and SIMPLEC's relaxation. The
    // velocity is carried by upwind differences: linearUpwind diverges within a few iterations on a
    // channel of air at 1 m/s started from potentialFoam's flow, upwind does not.
    static const SettingsFile systemFiles[] = {
        {"fvSchemes",
         "\n"
         "ddtSchemes {\n    default steadyState;\n}\n"
         "gradSchemes {\n    default Gauss linear;\n}\n"
         "divSchemes {\n"
         "    default none;\n"
         "    div(phi,U) bounded Gauss upwind;\n"
         "    div((nuEff*dev2(T(grad(U))))) Gauss linear;\n"
         "    div(div(phi,U)) Gauss linear;\n"
         "}\n"
         "laplacianSchemes {\n    default Gauss linear limited corrected 0.33;\n}\n"
         "interpolationSchemes {\n    default linear;\n}\n"
         "snGradSchemes {\n    default limited corrected 0.33;\n}\n"},
        {"fvSolution",
         "\n"
         "solvers {\n"
         "    p {\n"
         "        solver GAMG;\n"
         "        smoother GaussSeidel;\n"
         "        tolerance 1e-06;\n"
         "        relTol 0.1;\n"
         "    }\n"
         "    Phi {\n"
         "        solver GAMG;\n"
         "        smoother GaussSeidel;\n"
         "        tolerance 1e-06;\n"
         "        relTol 0.01;\n"
         "    }\n"
         "    U {\n"
         "        solver smoothSolver;\n"
         "        smoother symGaussSeidel;\n"
         "        tolerance 1e-05;\n"
         "        relTol 0.1;\n"
         "    }\n"
         "}\n"
         "\n"
         "SIMPLE {\n"
         "    nNonOrthogonalCorrectors 0;\n"
         "    consistent yes;\n"
         "    pRefCell 0;\n"
         "    pRefValue 0;\n"
         "}\n"
         "\n"
         "potentialFlow {\n"
         "    nNonOrthogonalCorrectors 3;\n"
         "    PhiRefCell 0;\n"
         "    PhiRefValue 0;\n"
         "}\n"
         "\n"
         "relaxationFactors {\n"
         "    equations {\n"
         "        U 0.9;\n"
         "        \".*\" 0.9;\n"
         "    }\n"
         "}\n"},
    };
    // An incompressible fluid as air is, without a turbulence model: what simpleFoam starts with.
    static const SettingsFile constantFiles[] = {
        {"transportProperties", "\ntransportModel Newtonian;\nnu [0 2 -1 0 0 0 0] 1e-05;\n"},
        {"turbulenceProperties", "\nsimulationType laminar;\n"},
    };
    // The pointers go into the static arrays above, so they stay valid while the list grows; the
    // folders are held by value because RegionFolder's result is a temporary.
    std::vector<std::pair<wxFileName, const SettingsFile*>> files;
    for (const SettingsFile& f : systemFiles) files.emplace_back(systemFolder, &f);
    // With three parts, region mode lists 2 + 3 * 2 = 8 files, the main system folder included;
    // otherwise it is 2 + 2 = 4.
    if (useRegions) {
        for (const auto& part : *parts)
            for (const SettingsFile& f : systemFiles)
                files.emplace_back(RegionFolder(systemFolder, *part), &f);
    } else {
        // The solvers of a region case read the properties of each region from its own folder of
        // "constant", which this case leaves to the user.
        for (const SettingsFile& f : constantFiles) files.emplace_back(constantFolder, &f);
    }
    for (const auto& [folder, f] : files) {
        // A file already there is left alone, so settings the user has edited survive another
        // export. A changed default therefore reaches an existing case only after its file is
        // deleted.
        if (wxFileName::Exists(folder.GetPathWithSep() + f->name)) continue;
        std::string path;
        std::FILE* file = OpenCaseFile(folder, f->name, path);
        if (!file) return Done(false);
        WriteHeader(file, "dictionary", f->name);
        std::fputs(f->body, file);
        if (!CloseCaseFile(file, path)) return Done(false);
    }
    return Done(true);
}
