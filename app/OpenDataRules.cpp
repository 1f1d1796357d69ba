/*
 * Holds the decisions made before data files are opened: the file type filter and its index, the
 * kind of scene that receives a file, and whether dropped files are accepted. The functions work
 * on names and indices and open no file themselves.
 */
#include "app/OpenDataRules.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include "import/ReaderFormats.h"

wxString DataFileFilter() {
    // Descriptions and patterns alternate between bars. A stored filter index refers to this
    // order, so inserting an entry shifts the meaning of those after it, and a translation has to
    // keep the same number of bars.
    return _(
        "All CAD files|*.csv;*.dat;*.txt;d3plot;*.fe;*.iges;*.igs;*.obj;*.ply;*.stl;*.step;*.stp;*.vtk;*.vtp|"
        "CSV Files (*.csv)|*.csv|"
        "Plain Data Files (*.dat,*.txt)|*.dat;*.txt|"
        "DICOM Files (*.dcm)|*.dcm|"
        "GIS Files (*.dem)|*.dem|"
        "IGES Files (*.igs,*.iges)|*.igs;*.iges|"
        "Image Files (*.bmp,*.jpeg,*.jpg,*.png,*.tif,*.tiff)|*.bmp;*.jpeg;*.jpg;*.png;*.tif;*.tiff|"
        "LS-DYNA Files (d3plot)|d3plot|"
        "QUARN files (*.fe)|*.fe|"
        "Polygon Files (*.ply)|*.ply|"
        "STEP AP203/AP214 Files(*.step,*.stp)|*.step;*.stp|"
        "Stereolithography Files (*.stl)|*.stl|"
        "Visualization Toolkit Files (*.vtk,*.vtp)|*.vtk;*.vtp|"
        "VRML Files (*.wrl)|*.wrl|"
        "Wavefront Files (*.obj)|*.obj|"
        "All files (*.*)|*.*");
}

int MaxFilterIndex(const wxString& filter) {
    // Sixteen entries hold 31 bars, and 31 / 2 gives 15, the last zero-based index.
    return int(filter.Freq('|')) / 2;
}

int ClampFilterIndex(int index, const wxString& filter) {
    const int last = MaxFilterIndex(filter);
    // Negative indices also go to the last entry, not the first: with 16 entries both -1 and 20
    // become 15.
    return index < 0 || index > last ? last : index;
}

void FixD3plotSelection(wxArrayString& paths, const std::function<bool(const wxString&)>& exists) {
    if (paths.size() != 1) return;
    const wxString& path = paths[0];
    if (!path.Lower().EndsWith("d3plot.csv") || exists(path)) return;
    // Drops the four characters of ".csv", so "run/d3plot.csv" becomes "run/d3plot". The
    // comparison ignores case, but the path keeps its own.
    paths[0] = path.Left(path.length() - 4);
}

bool IsImageExtension(const wxString& extension) {
    return IsImageFileExtension(extension);
}

OpenTarget ChooseOpenTarget(bool imageRequest, const wxString& extension, bool assemblyMode, bool append,
                            std::optional<SceneKind> currentSceneKind) {
    OpenTarget target;
    // Appending needs a current scene that is not a chart page.
    target.append = append && currentSceneKind && *currentSceneKind != SceneKind::ChartPage;
    if (imageRequest && !assemblyMode) {
        target.sceneKind = SceneKind::ImageStack;
    } else if (extension.Lower() == "dcm") {
        // The reader makes an image-stack object, which only an image page of its own can hold.
        target.sceneKind = SceneKind::ImageStack;
        target.append = false;
    } else {
        target.sceneKind = assemblyMode ? SceneKind::Assembly : SceneKind::TimeSeries;
    }
    return target;
}

wxString FileNameExtension(const wxString& path) {
    const wxString name = wxFileName(path).GetFullName();
    // Searches from the end, so "a.b.csv" gives "csv"; a name ending in a dot gives an empty
    // extension.
    const int dot = name.Find('.', true);
    return dot == wxNOT_FOUND ? wxString() : name.Mid(dot + 1);
}

// One unsupported file rejects the whole drop. The lookup is case-sensitive on a lowered
// extension, so the supported list must be in lower case.
bool AcceptDroppedFiles(const wxArrayString& files, const wxArrayString& supportedExtensions) {
    for (const wxString& file : files) {
        const wxString extension = FileNameExtension(file).Lower();
        const bool byExtension =
            !extension.empty() && supportedExtensions.Index(extension, true) != wxNOT_FOUND;
        // LS-DYNA results go by their name ("d3plot", "d3plot01"), which has no extension.
        if (!byExtension && !HasNamedReaderFormat(file)) return false;
    }
    return true;
}
