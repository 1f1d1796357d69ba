/*
 * Builds the table of readable file types once and answers questions about a file name by walking
 * it from the top. Small adapters give the readers one common signature, so that a row can hold
 * any of them as a plain function pointer. A lookup lower-cases the extension and the name, then
 * asks Names whether a row takes the file; FindReaderFormat also asks Holds about the scene kind
 * and the options, and the first row passing both wins. The order of the rows is therefore part of
 * the result.
 */
#include "import/ReaderFormats.h"

#include <wx/filename.h>

#include "import/Readers.h"

namespace {

// Each reader in the uniform form, passing the options it takes.
using O = FileOptionsData;
using F = const wxString&;
using L = SceneDataList&;
using C = ReaderContext&;

// The second argument is what sets this apart from Text: true here, false there, with the same
// reader and options.
bool Csv(C c, F f, const O& o, L l) {
    return ReadDelimitedTextFile(c, true, f, o.groupName, o.generatePointIds, o.everyNth, l);
}
bool Text(C c, F f, const O& o, L l) {
    return ReadDelimitedTextFile(c, false, f, o.groupName, o.generatePointIds, o.everyNth, l);
}
bool LithophaneImage(C c, F f, const O& o, L l) {
    return ReadImageAsLithophane(c, f, o.groupName, o.invertLithophane, o.lithophaneScale, l);
}
bool ImageStack(C c, F f, const O& o, L l) {
    return ReadImageAsImageStack(c, f, o.groupName, l);
}
bool D3plot(C c, F f, const O& o, L l) {
    return ReadLsDynaD3plot(c, f, o.groupName, o.generatePointIds, l);
}
bool FeShapes(C c, F f, const O& o, L l) {
    // The reader's second argument is the opposite of loadIndividualObjects: with the option set
    // it receives false. The finite-element mesh, IGES, STEP and DICOM adapters invert it the same
    // way.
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
// The options stay unnamed because the reader takes none of them; a group name set for the load
// does not reach it.
bool Dem(C c, F f, const O&, L l) {
    return ReadDemFile(c, f, l);
}

// A row, written as its key, extensions and reader, then what sets it apart.
struct Row {
    // Filled by the constructor and the setters, then copied out by MakeFormats. It keeps bare
    // pointers to its texts, so these must outlive the table, as string literals do.
    ReaderFormat f;
    Row(const char* key, std::vector<const char*> extensions, const char* readerName, ReaderFunction reader) {
        f.key = key;
        f.extensions = std::move(extensions);
        f.readerName = readerName;
        f.reader = reader;
    }
    // Each setter assigns one field, and the comma operator then yields the row itself, so that
    // calls chain in any order. A condition whose setter is not called keeps its default and
    // accepts every scene kind or option value.
    Row& Name(const char* prefix) { return f.namePrefix = prefix, *this; }
    Row& OnlyKind(SceneKind kind) { return f.sceneKind = kind, *this; }
    Row& NotKind(SceneKind kind) { return f.notSceneKind = kind, *this; }
    Row& Extended(ReaderFormat::When when) { return f.extendedReader = when, *this; }
    Row& Lithophane(ReaderFormat::When when) { return f.lithophane = when, *this; }
    Row& Refuse(ReaderRefusal refusal) { return f.refusal = refusal, *this; }
    Row& RequestProfile() { return f.usesRequestProfile = true, *this; }
    Row& OwnFields() { return f.typesFields = false, *this; }
    Row& WithResults() { return f.feWithResults = true, *this; }
    Row& Image() { return f.image = true, *this; }
    Row& InAllData() { return f.inAllDataEntry = true, *this; }
    Row& Kind(const char* text) { return f.kindText = text, *this; }
    Row& Filter(const char* label) { return f.filterLabel = label, *this; }
    Row& Fuzz(std::vector<const char*> targets) { return f.fuzzTargets = std::move(targets), *this; }
};

using W = ReaderFormat::When;

// The image rows share their extensions, label and decoders.
const std::vector<const char*> kImageExtensions = {"bmp", "jpg", "jpeg", "png", "tif", "tiff"};
const char* const kImageFilter = "Image Files (*.bmp,*.jpeg,*.jpg,*.png,*.tif,*.tiff)";
const std::vector<const char*> kImageFuzz = {"png", "jpeg", "bmp", "tiff"};

// Rows that share an extension are split by opposite conditions, so that one of each pair holds:
// "part.stl" goes to "stlshape" with the extended reader set and to "stl" with it clear, "part.fe"
// to "feshape" in an assembly scene and to "fe" in any other. A new row that overlaps an earlier
// one is reached only where the earlier one does not hold.
std::vector<ReaderFormat> MakeFormats() {
    const Row rows[] = {
        Row("csv", {"csv"}, "ReadDelimitedTextFile", Csv)
            .RequestProfile()
            .InAllData()
            .Filter("CSV Files (*.csv)")
            .Fuzz({"csv"}),
        Row("txt", {"dat", "txt"}, "ReadDelimitedTextFile", Text)
            .RequestProfile()
            .InAllData()
            .Filter("Plain Data Files (*.dat,*.txt)")
            .Fuzz({"txt"}),
        Row("lithophane", kImageExtensions, "ReadImageAsLithophane", LithophaneImage)
            .Lithophane(W::Set)
            .Image()
            .Filter(kImageFilter)
            .Fuzz(kImageFuzz),
        Row("image", kImageExtensions, "ReadImageAsImageStack", ImageStack)
            .Lithophane(W::Clear)
            .Image()
            .Filter(kImageFilter)
            .Fuzz(kImageFuzz),
        // After the images and delimited text: "d3plot.csv" is delimited text.
        Row("d3plot", {}, "ReadLsDynaD3plot", D3plot)
            .Name("d3plot")
            .InAllData()
            .Filter("LS-DYNA Files (d3plot)")
            .Fuzz({"d3plot"}),
        Row("feshape", {"fe"}, "ReadFeFileAsShapes", FeShapes)
            .OnlyKind(SceneKind::Assembly)
            .InAllData()
            .Filter("QUARN files (*.fe)")
            .Fuzz({"feshape"}),
        Row("fe", {"fe"}, "ReadFeFileAsMesh", FeMesh)
            .NotKind(SceneKind::Assembly)
            .WithResults()
            .InAllData()
            .Filter("QUARN files (*.fe)")
            .Fuzz({"fe", "feout"}),
        Row("iges", {"igs", "iges"}, "ReadIgesFile", Iges)
            .Kind("iges")
            .InAllData()
            .Filter("IGES Files (*.igs,*.iges)")
            .Fuzz({"iges"}),
        Row("obj", {"obj"}, "ReadObjFileAsMesh", ObjMesh)
            .Extended(W::Clear)
            .InAllData()
            .Filter("Wavefront Files (*.obj)")
            .Fuzz({"obj"}),
        Row("objshape", {"obj"}, "ReadObjFileAsShape", ObjShape)
            .Extended(W::Set)
            .InAllData()
            .Filter("Wavefront Files (*.obj)")
            .Fuzz({"objshape"}),
        Row("ply", {"ply"}, "ReadPlyFile", Ply).InAllData().Filter("Polygon Files (*.ply)").Fuzz({"ply"}),
        // One fuzz target tries both STEP readers on each input.
        Row("step", {"stp", "step"}, "ReadStepFile", Step)
            .Extended(W::Set)
            .Kind("step")
            .InAllData()
            .Filter("STEP AP203/AP214 Files(*.step,*.stp)")
            .Fuzz({"step"}),
        Row("stepnames", {"stp", "step"}, "ReadStepFileWithNames", StepNames)
            .Extended(W::Clear)
            .Kind("step")
            .InAllData()
            .Filter("STEP AP203/AP214 Files(*.step,*.stp)")
            .Fuzz({"step"}),
        Row("stlshape", {"stl"}, "ReadStlFileAsShape", StlShape)
            .Extended(W::Set)
            .InAllData()
            .Filter("Stereolithography Files (*.stl)")
            .Fuzz({"stlshape"}),
        Row("stl", {"stl"}, "ReadStlFileAsMesh", StlMesh)
            .Extended(W::Clear)
            .InAllData()
            .Filter("Stereolithography Files (*.stl)")
            .Fuzz({"stl"}),
        Row("vtk", {"vtk"}, "ReadVtkFile", Vtk)
            .InAllData()
            .Filter("Visualization Toolkit Files (*.vtk,*.vtp)")
            .Fuzz({"vtk"}),
        // "vtppoly" seeds are poly data only, which the reader hands to VTK's poly-data reader itself.
        Row("vtp", {"vtp"}, "ReadVtpFile", Vtp)
            .InAllData()
            .Filter("Visualization Toolkit Files (*.vtk,*.vtp)")
            .Fuzz({"vtp", "vtppoly"}),
        // Refused with their own message; the Open dialog offers only "*.wrl".
        Row("wrl", {"wrl"}, "", nullptr).Refuse(ReaderRefusal::Vrml).Filter("VRML Files (*.wrl)"),
        Row("vrml", {"vrml"}, "", nullptr).Refuse(ReaderRefusal::Vrml),
        Row("dcm", {"dcm"}, "ReadDicomFile", Dicom).OwnFields().Filter("DICOM Files (*.dcm)").Fuzz({"dcm"}),
        Row("dem", {"dem"}, "ReadDemFile", Dem).Filter("GIS Files (*.dem)").Fuzz({"dem"}),
    };
    // Array order carries over to the vector and so becomes the dispatch order.
    std::vector<ReaderFormat> formats;
    for (const Row& row : rows) formats.push_back(row.f);
    return formats;
}

// Any accepts both values; otherwise the wanted value must equal the given one. Clear with false
// compares false == false and holds; Set with false compares true == false and does not.
bool Matches(ReaderFormat::When when, bool value) {
    return when == ReaderFormat::When::Any || (when == ReaderFormat::When::Set) == value;
}

}  // namespace

namespace {

// Whether `text` is the ASCII text `ascii`, compared without converting it (a file's extension is
// compared with every row's on every file of a load).
bool SameAscii(const wxString& text, const char* ascii) {
    // The index steps through ascii beside the iterator. The terminator is tested before the
    // characters are compared, so a longer text stops there: "step" against "ste" fails at index
    // 3, and nothing past the end is read.
    size_t i = 0;
    for (wxString::const_iterator c = text.begin(); c != text.end(); ++c, ++i)
        if (ascii[i] == '\0' || (*c).GetValue() != static_cast<unsigned char>(ascii[i])) return false;
    // The text has run out; it is a match only if ascii ends here too. "st" against "stl" still
    // has 'l' at index 2 and fails.
    return ascii[i] == '\0';
}

}  // namespace

// Both arguments must already be lower-case, since the comparisons are exact. An extension hit is
// enough; otherwise the prefix decides, where the row has one. "d3plot01" has no extension and is
// taken by its name, while "d3plot.csv" is named by the "csv" and the "d3plot" row alike.
bool ReaderFormat::Names(const wxString& extension, const wxString& name) const {
    for (const char* e : extensions)
        if (SameAscii(extension, e)) return true;
    return namePrefix && name.StartsWith(namePrefix);
}

// An unset scene kind passes by itself, so a row without conditions holds for every load. A single
// failing test rules the row out.
bool ReaderFormat::Holds(SceneKind kind, const FileOptionsData& options) const {
    return (!sceneKind || kind == *sceneKind) && (!notSceneKind || kind != *notSceneKind) &&
           Matches(extendedReader, options.useExtendedReader) &&
           Matches(lithophane, options.createLithophane);
}

const std::vector<ReaderFormat>& ReaderFormats() {
    // Built on the first call, once even when several threads arrive together, and kept until the
    // program exits, so that pointers to its rows stay valid. The first call must come after the
    // image constants above are initialised, because MakeFormats copies them.
    static const std::vector<ReaderFormat> formats = MakeFormats();
    return formats;
}

// Returns the address of a row in the shared table, which the caller must not free. A refused type
// is found like any other: "scene.wrl" gives a row whose reader is null, so the refusal has to be
// looked at before the reader is called.
const ReaderFormat* FindReaderFormat(const wxString& fileName, SceneKind sceneKind,
                                     const FileOptionsData& options) {
    const wxFileName file(fileName);
    // Lower-casing here is what lets Names compare exactly: "Part.STL" becomes extension "stl" and
    // name "part". The directory is in neither.
    const wxString extension = file.GetExt().Lower(), name = file.GetName().Lower();
    for (const ReaderFormat& format : ReaderFormats())
        if (format.Names(extension, name) && format.Holds(sceneKind, options)) return &format;
    return nullptr;
}

// Skips Holds, so the name alone decides. The answer agrees with FindReaderFormat as long as
// conditional rows come in complementary pairs; one without a counterpart would give true here and
// null there for some scenes or options.
bool HasReaderFormat(const wxString& fileName) {
    const wxFileName file(fileName);
    const wxString extension = file.GetExt().Lower(), name = file.GetName().Lower();
    for (const ReaderFormat& format : ReaderFormats())
        if (format.Names(extension, name)) return true;
    return false;
}

// True does not mean that such a row gets the file: "d3plot.csv" gives true, yet FindReaderFormat
// reaches the "csv" row first.
bool HasNamedReaderFormat(const wxString& fileName) {
    const wxString name = wxFileName(fileName).GetName().Lower();
    for (const ReaderFormat& format : ReaderFormats())
        if (format.namePrefix && name.StartsWith(format.namePrefix)) return true;
    return false;
}

// An extension shared by several rows, such as "stl", is added at its first appearance and found
// by Index afterwards. Refused types are listed too, and a row without extensions adds nothing.
wxArrayString ReaderExtensions() {
    wxArrayString extensions;
    for (const ReaderFormat& format : ReaderFormats())
        for (const char* e : format.extensions)
            if (extensions.Index(e) == wxNOT_FOUND) extensions.Add(e);
    return extensions;
}

// Expects the extension without its dot: "PNG" is lowered and matches, ".png" does not. The empty
// name keeps a prefix from matching, so the extension alone decides.
bool IsImageFileExtension(const wxString& extension) {
    const wxString lower = extension.Lower();
    for (const ReaderFormat& format : ReaderFormats())
        if (format.image && format.Names(lower, wxString())) return true;
    return false;
}

std::vector<const char*> ReaderFuzzTargetNames() {
    std::vector<const char*> names;
    for (const ReaderFormat& format : ReaderFormats())
        for (const char* target : format.fuzzTargets) {
            // Compared by text, since equal literals in different rows need not share an address.
            // Both STEP rows name "step", which enters with the first of them.
            bool known = false;
            for (const char* n : names) known = known || wxString(n) == target;
            if (!known) names.push_back(target);
        }
    return names;
}
