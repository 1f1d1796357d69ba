#include "export/MeshWriters.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <set>
#include <vector>

#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkCellArrayIterator.h>
#include <vtkErrorCode.h>
#include <vtkGeometryFilter.h>
#include <vtkOBJWriter.h>
#include <vtkPLYWriter.h>
#include <vtkPolyData.h>
#include <vtkPolyDataAlgorithm.h>
#include <vtkPolyDataNormals.h>
#include <vtkSMPTools.h>
#include <vtkSTLWriter.h>
#include <vtkUnstructuredGrid.h>
#include <vtkUnstructuredGridWriter.h>
#include <vtkXMLPolyDataWriter.h>
#include <wx/filename.h>

#include "base/ReaderReporter.h"
#include "scene/FieldArrays.h"
#include "scene/FieldInfo.h"
#include "platform/CNumericLocale.h"
#include "scene/SceneData.h"

namespace {

// The second line of the legacy files: product name, one blank, version.
const char* const kVtkHeader = "Zeblin " ZEBLIN_VERSION;

void ShowWriteError(ReaderReporter& reporter, const wxString& file, unsigned long code) {
    reporter.Error(wxString::Format(_("Unable to write '%s': %lu."), file, code));
}

void ShowIncompatible(ReaderReporter& reporter, const wxString& file) {
    reporter.Error(wxString::Format(_("Unable to write '%s': %s."), file, _("Incompatible object(s)")));
}

bool CheckPartNames(ReaderReporter& reporter, const SceneObjectList& objects) {
    if (CheckUniquePartNames(objects)) return true;
    reporter.Error(_("Part names must be unique."));
    return false;
}

// A part name read from a file may hold a folder separator; in a file name it would lead out of the
// chosen folder.
wxString FileNamePart(const wxString& name) {
    wxString safe = name;
    safe.Replace("/", "_");
    return safe;
}

wxString WithName(const wxString& path, const wxString& name) {
    wxFileName file(path);
    file.SetName(name);
    return file.GetFullPath();
}

// The error code of the finished write; a file that VTK reported nothing about but did not make (it
// logs a target it cannot open without setting a code) counts as one it could not open.
unsigned long WriteResult(vtkAlgorithm* writer, const wxString& file) {
    unsigned long code = writer->GetErrorCode();
    if (code == 0 && !wxFileName::FileExists(file)) code = vtkErrorCode::CannotOpenFileError;
    return code;
}

vtkPolyData* PolyDataOf(const SceneData& object) {
    return vtkPolyData::SafeDownCast(object.dataSet.Get());
}

// The triangles of a CAD part's triangulation: the shape source's faces, whatever the display mode
// keeps of them in the data set (a wireframe part holds no faces there).
vtkSmartPointer<vtkPolyData> CadFaces(const SceneData& object) {
    vtkPolyData* mesh = nullptr;
    if (object.shapeSource) {
        object.shapeSource->Update();
        mesh = object.shapeSource->GetOutput();
    } else {
        mesh = PolyDataOf(object);
    }
    if (!mesh || mesh->GetNumberOfPolys() + mesh->GetNumberOfStrips() == 0) return nullptr;
    auto faces = vtkSmartPointer<vtkPolyData>::New();
    faces->SetPoints(mesh->GetPoints());
    faces->SetPolys(mesh->GetPolys());
    faces->SetStrips(mesh->GetStrips());
    return faces;
}

// What STL writes of an object, or null when it has no surface: poly data cells of the types below
// triangle (vertices, lines) are all in the vertex and line lists.
vtkSmartPointer<vtkPolyData> StlSurface(const SceneData& object) {
    if (object.cadShape || !object.shape.IsNull()) return CadFaces(object);
    vtkPolyData* poly = PolyDataOf(object);
    if (!poly || poly->GetNumberOfPolys() + poly->GetNumberOfStrips() == 0) return nullptr;
    return poly;
}

// True when no two polygons run along a shared edge in the same direction (no directed edge occurs
// twice) and there are no strips: every edge then has at most two polygons, ordered consistently, and
// the orientation pass would turn none of them. It costs a small part of that pass on a large surface.
bool ConsistentlyOriented(vtkPolyData* surface) {
    if (surface->GetNumberOfStrips() > 0) return false;
    const vtkIdType pointCount = surface->GetNumberOfPoints();
    vtkCellArray* polys = surface->GetPolys();
    // The directed edges grouped by their first point (counted, then placed).
    std::vector<vtkIdType> first(static_cast<size_t>(pointCount) + 1, 0);
    vtkIdType size = 0;
    const vtkIdType* ids = nullptr;
    auto iterator = vtk::TakeSmartPointer(polys->NewIterator());
    for (iterator->GoToFirstCell(); !iterator->IsDoneWithTraversal(); iterator->GoToNextCell()) {
        iterator->GetCurrentCell(size, ids);
        if (size < 3) return false;
        for (vtkIdType k = 0; k < size; ++k) {
            const vtkIdType a = ids[k], b = ids[(k + 1) % size];
            if (a == b || a < 0 || b < 0 || a >= pointCount || b >= pointCount) return false;
            ++first[a + 1];
        }
    }
    for (vtkIdType p = 0; p < pointCount; ++p) first[p + 1] += first[p];
    std::vector<vtkIdType> next(first.begin(), first.end() - 1);
    std::vector<vtkIdType> ends(static_cast<size_t>(first.back()));
    for (iterator->GoToFirstCell(); !iterator->IsDoneWithTraversal(); iterator->GoToNextCell()) {
        iterator->GetCurrentCell(size, ids);
        for (vtkIdType k = 0; k < size; ++k) ends[next[ids[k]]++] = ids[(k + 1) % size];
    }
    std::atomic<bool> consistent{true};
    vtkSMPTools::For(0, pointCount, [&](vtkIdType begin, vtkIdType end) {
        for (vtkIdType p = begin; p < end && consistent.load(std::memory_order_relaxed); ++p) {
            auto from = ends.begin() + first[p], to = ends.begin() + first[p + 1];
            std::sort(from, to);
            if (std::adjacent_find(from, to) != to) consistent.store(false, std::memory_order_relaxed);
        }
    });
    return consistent.load();
}

// Adds the file to the list of those written, once.
void NoteWritten(std::vector<wxString>* written, const wxString& file) {
    if (written && std::find(written->begin(), written->end(), file) == written->end())
        written->push_back(file);
}

// One object after another into the files of the list with the OBJ, PLY or STL writer; the first
// failure is shown with that object's file and ends the writing.
bool WriteParts(ReaderReporter& reporter, vtkAlgorithm* writer,
                const std::function<void(const char*)>& setFileName, const std::function<void()>& write,
                const std::vector<wxString>& files, const std::vector<vtkSmartPointer<vtkPolyData>>& inputs,
                std::vector<wxString>* written) {
    for (size_t i = 0; i < files.size(); ++i) {
        if (!inputs[i]) {
            ShowIncompatible(reporter, files[i]);
            return false;
        }
        setFileName(files[i].utf8_str());
        writer->SetInputDataObject(inputs[i]);
        write();
        if (unsigned long code = WriteResult(writer, files[i])) {
            ShowWriteError(reporter, files[i], code);
            return false;
        }
        NoteWritten(written, files[i]);
    }
    return true;
}

std::vector<vtkSmartPointer<vtkPolyData>> PolyDataInputs(const SceneObjectList& objects) {
    std::vector<vtkSmartPointer<vtkPolyData>> inputs;
    for (const auto& object : objects) inputs.emplace_back(object ? PolyDataOf(*object) : nullptr);
    return inputs;
}

// The VTK, VTP and mesh writers: every element under the "Writing Data" dialog; a failure is shown with
// the chosen path and ends the loop.
bool WriteSeries(ReaderReporter& reporter, vtkAlgorithm* writer, const wxString& path,
                 const std::function<void(const char*)>& setFileName, const std::function<void()>& write,
                 const std::vector<wxString>& files,
                 const std::vector<vtkSmartPointer<vtkDataObject>>& inputs, std::vector<wxString>* written) {
    ProgressScope progress(reporter, _("Writing Data"), wxString());
    VtkProgressObserver observer(reporter);
    bool ok = true;
    for (size_t k = 0; k < files.size(); ++k) {
        if (!inputs[k]) {
            ShowIncompatible(reporter, path);
            ok = false;
            break;
        }
        setFileName(files[k].utf8_str());
        writer->SetInputDataObject(inputs[k]);
        observer.Follow(writer);
        write();
        progress.Update(WritingProgressValue(k, files.size()));
        if (unsigned long code = WriteResult(writer, files[k])) {
            ShowWriteError(reporter, path, code);
            ok = false;
            break;
        }
        NoteWritten(written, files[k]);
    }
    return ok;
}

bool WriteXmlPolyDataSeries(ReaderReporter& reporter, const wxString& path, bool text,
                            const std::vector<wxString>& files,
                            const std::vector<vtkSmartPointer<vtkDataObject>>& inputs,
                            std::vector<wxString>* written) {
    platform::CNumericLocale numbers;
    vtkNew<vtkXMLPolyDataWriter> writer;
    if (text)
        writer->SetDataModeToAscii();
    else
        writer->SetDataModeToBinary();
    return WriteSeries(
        reporter, writer, path, [&](const char* name) { writer->SetFileName(name); },
        [&] { writer->Write(); }, files, inputs, written);
}

bool WriteLegacyGridSeries(ReaderReporter& reporter, const wxString& path, bool text,
                           const std::vector<wxString>& files,
                           const std::vector<vtkSmartPointer<vtkDataObject>>& inputs,
                           std::vector<wxString>* written) {
    platform::CNumericLocale numbers;
    vtkNew<vtkUnstructuredGridWriter> writer;
    writer->SetHeader(kVtkHeader);
    if (text)
        writer->SetFileTypeToASCII();
    else
        writer->SetFileTypeToBinary();
    return WriteSeries(
        reporter, writer, path, [&](const char* name) { writer->SetFileName(name); },
        [&] { writer->Write(); }, files, inputs, written);
}

// What the VTK and VTP files of an object hold: its geometry and the fields of its field table, at
// the points or the cells. The program's own arrays stay behind: the CAD layer's sub-shape ids and
// mesh types, the selection colours, display normals and field data. A CAD part gives the faces of
// its triangulation (its display data adds edges and vertices drawn over them), or its display data
// where it has no faces.
vtkSmartPointer<vtkPolyData> UserPolyData(const SceneData& object) {
    vtkSmartPointer<vtkPolyData> faces;
    if (object.cadShape || !object.shape.IsNull()) faces = CadFaces(object);
    vtkPolyData* source = faces ? faces.Get() : PolyDataOf(object);
    if (!source) return nullptr;
    auto out = vtkSmartPointer<vtkPolyData>::New();
    out->SetPoints(source->GetPoints());
    out->SetVerts(source->GetVerts());
    out->SetLines(source->GetLines());
    out->SetPolys(source->GetPolys());
    out->SetStrips(source->GetStrips());
    if (faces || !object.fieldTable) return out;
    for (const auto& [name, field] : *object.fieldTable) {
        if (!field || field->isX || field->isY || field->isZ) continue;
        if (vtkAbstractArray* a = FindFieldArray(source->GetPointData(), field->name))
            out->GetPointData()->AddArray(a);
        if (vtkAbstractArray* a = FindFieldArray(source->GetCellData(), field->name))
            out->GetCellData()->AddArray(a);
    }
    return out;
}

// The poly data as an unstructured grid of the cell kinds that readers of legacy files know: a
// poly-vertex gives its vertices, a poly-line its segments and a strip its triangles (meshio, for
// one, reads no legacy poly data and none of those three kinds), each piece with its cell's values.
vtkSmartPointer<vtkUnstructuredGrid> AsLegacyGrid(vtkPolyData* poly) {
    auto grid = vtkSmartPointer<vtkUnstructuredGrid>::New();
    grid->SetPoints(poly->GetPoints() ? poly->GetPoints() : vtkSmartPointer<vtkPoints>::New().Get());
    grid->GetPointData()->ShallowCopy(poly->GetPointData());
    const vtkIdType cells = poly->GetNumberOfCells();
    vtkCellData* from = poly->GetCellData();
    vtkCellData* to = grid->GetCellData();
    to->CopyAllocate(from, cells);
    grid->Allocate(cells);
    vtkIdType size = 0;
    const vtkIdType* ids = nullptr;
    auto add = [&](int type, vtkIdType n, const vtkIdType* p, vtkIdType cell) {
        to->CopyData(from, cell, grid->InsertNextCell(type, n, p));
    };
    for (vtkIdType cell = 0; cell < cells; ++cell) {
        const int type = poly->GetCellType(cell);
        poly->GetCellPoints(cell, size, ids);
        switch (type) {
            case VTK_EMPTY_CELL:
                break;
            case VTK_POLY_VERTEX:
                for (vtkIdType k = 0; k < size; ++k) add(VTK_VERTEX, 1, ids + k, cell);
                break;
            case VTK_POLY_LINE:
                for (vtkIdType k = 0; k + 1 < size; ++k) add(VTK_LINE, 2, ids + k, cell);
                break;
            case VTK_TRIANGLE_STRIP:
                for (vtkIdType k = 0; k + 2 < size; ++k) {
                    // Every second triangle of a strip runs the other way round.
                    const vtkIdType t[3] = {ids[k], ids[k + 1 + (k & 1)], ids[k + 2 - (k & 1)]};
                    add(VTK_TRIANGLE, 3, t, cell);
                }
                break;
            default:
                add(type, size, ids, cell);
        }
    }
    return grid;
}

std::vector<vtkSmartPointer<vtkDataObject>> SeriesInputs(const SceneObjectList& objects, bool legacy) {
    std::vector<vtkSmartPointer<vtkDataObject>> inputs;
    for (const auto& object : objects) {
        vtkSmartPointer<vtkPolyData> poly = object ? UserPolyData(*object) : nullptr;
        if (legacy && poly)
            inputs.emplace_back(AsLegacyGrid(poly));
        else
            inputs.emplace_back(poly);
    }
    return inputs;
}

}  // namespace

int WritingProgressValue(size_t k, size_t n) {
    if (n == 0) return 0;
    return static_cast<int>(std::min<size_t>(99, 100 * (k + 1) / n));
}

bool CheckUniquePartNames(const SceneObjectList& objects) {
    std::set<wxString> names;
    for (const auto& object : objects) {
        if (!object) continue;
        if (!names.insert(object->partName.Lower()).second) return false;
    }
    return true;
}

std::vector<wxString> PartFilePaths(const wxString& path, bool perPart, const SceneObjectList& objects) {
    std::vector<wxString> files;
    for (const auto& object : objects) {
        if (perPart && object && !object->partName.empty())
            files.push_back(WithName(path, FileNamePart(object->partName)));
        else
            files.push_back(path);
    }
    return files;
}

std::vector<wxString> SeriesFilePaths(const wxString& path, const SceneObjectList& objects) {
    if (objects.size() <= 1) return std::vector<wxString>(objects.size(), path);
    const wxString chosen = wxFileName(path).GetName();
    auto baseOf = [](const std::shared_ptr<SceneData>& object) {
        return object ? object->sourceFile.GetName() : wxString();
    };
    std::map<wxString, int> sourceCount;
    for (const auto& object : objects) ++sourceCount[baseOf(object).Lower()];
    std::set<wxString> used;
    std::vector<wxString> files;
    for (const auto& object : objects) {
        // Each name part that is not empty, joined by one "_": objects made in the program (a new
        // assembly's parts) have no source base name.
        wxString name = chosen;
        const auto add = [&name](const wxString& part) {
            if (!part.empty()) name += "_" + FileNamePart(part);
        };
        add(baseOf(object));
        if (sourceCount[baseOf(object).Lower()] > 1 && object) add(object->partName);
        wxString unique = name;
        for (int n = 2; used.count(unique.Lower()); ++n) unique = wxString::Format("%s_%d", name, n);
        used.insert(unique.Lower());
        files.push_back(WithName(path, unique));
    }
    return files;
}

std::vector<wxString> StlFilePaths(const wxString& path, bool perPart, const SceneObjectList& objects) {
    SceneObjectList kept;
    for (const auto& object : objects)
        if (object && StlSurface(*object)) kept.push_back(object);
    return PartFilePaths(path, perPart, kept);
}

bool WriteObjFile(ReaderReporter& reporter, const wxString& path, bool perPart,
                  const SceneObjectList& objects, std::vector<wxString>* written) {
    if (!CheckPartNames(reporter, objects)) return false;
    platform::CNumericLocale numbers;
    vtkNew<vtkOBJWriter> writer;
    return WriteParts(
        reporter, writer, [&](const char* name) { writer->SetFileName(name); }, [&] { writer->Write(); },
        PartFilePaths(path, perPart, objects), PolyDataInputs(objects), written);
}

bool WritePlyFile(ReaderReporter& reporter, const wxString& path, bool perPart, bool text,
                  const SceneObjectList& objects, std::vector<wxString>* written) {
    if (!CheckPartNames(reporter, objects)) return false;
    platform::CNumericLocale numbers;
    vtkNew<vtkPLYWriter> writer;
    if (text)
        writer->SetFileTypeToASCII();
    else
        writer->SetFileTypeToBinary();
    writer->SetColorMode(VTK_COLOR_MODE_OFF);
    // VTK's PLY writer appends ".ply" to a name that does not end in it ("x.PLY" would become
    // "x.PLY.ply"): the file is moved to the name the user chose.
    std::string name;
    return WriteParts(
        reporter, writer,
        [&](const char* file) {
            name = file;
            writer->SetFileName(file);
        },
        [&] {
            writer->Write();
            const std::string appended = name + ".ply";
            if (!wxFileName::FileExists(wxString::FromUTF8(name)) &&
                wxFileName::FileExists(wxString::FromUTF8(appended)))
                std::rename(appended.c_str(), name.c_str());
        },
        PartFilePaths(path, perPart, objects), PolyDataInputs(objects), written);
}

bool WriteStlFile(ReaderReporter& reporter, const wxString& path, bool perPart, bool text,
                  const SceneObjectList& objects, std::vector<wxString>* written) {
    if (!CheckPartNames(reporter, objects)) return false;
    SceneObjectList kept;
    std::vector<vtkSmartPointer<vtkPolyData>> surfaces;
    for (const auto& object : objects) {
        if (!object) continue;
        if (auto surface = StlSurface(*object)) {
            kept.push_back(object);
            surfaces.push_back(surface);
        }
    }
    if (kept.empty()) {
        ShowIncompatible(reporter, path);
        return false;
    }
    platform::CNumericLocale numbers;
    vtkNew<vtkSTLWriter> writer;
    if (text)
        writer->SetFileTypeToASCII();
    else
        writer->SetFileTypeToBinary();
    // The polygons are ordered consistently with their neighbours and keep that orientation: a surface
    // whose facets point outwards (any STL read and saved again) stays so.
    std::vector<vtkSmartPointer<vtkPolyData>> oriented;
    for (const auto& surface : surfaces) {
        if (ConsistentlyOriented(surface)) {
            oriented.push_back(surface);
            continue;
        }
        vtkNew<vtkPolyDataNormals> normals;
        normals->SetInputData(surface);
        normals->ConsistencyOn();
        normals->ComputeCellNormalsOn();
        normals->FlipNormalsOff();
        normals->Update();
        oriented.emplace_back(normals->GetOutput());
    }
    return WriteParts(
        reporter, writer, [&](const char* name) { writer->SetFileName(name); }, [&] { writer->Write(); },
        PartFilePaths(path, perPart, kept), oriented, written);
}

bool WriteVtkFile(ReaderReporter& reporter, const wxString& path, bool text, const SceneObjectList& objects,
                  std::vector<wxString>* written) {
    return WriteLegacyGridSeries(reporter, path, text, SeriesFilePaths(path, objects),
                                 SeriesInputs(objects, true), written);
}

bool WriteVtpFile(ReaderReporter& reporter, const wxString& path, bool text, const SceneObjectList& objects,
                  std::vector<wxString>* written) {
    return WriteXmlPolyDataSeries(reporter, path, text, SeriesFilePaths(path, objects),
                                  SeriesInputs(objects, false), written);
}

bool WriteVtkMeshFile(ReaderReporter& reporter, const wxString& path, bool text,
                      const std::vector<vtkSmartPointer<vtkUnstructuredGrid>>& grids) {
    std::vector<vtkSmartPointer<vtkDataObject>> inputs(grids.begin(), grids.end());
    return WriteLegacyGridSeries(reporter, path, text, std::vector<wxString>(grids.size(), path), inputs,
                                 nullptr);
}

bool WriteVtpMeshFile(ReaderReporter& reporter, const wxString& path, bool text,
                      const std::vector<vtkSmartPointer<vtkDataSet>>& meshes) {
    std::vector<vtkSmartPointer<vtkDataObject>> inputs;
    for (const auto& mesh : meshes) {
        if (!mesh || vtkPolyData::SafeDownCast(mesh)) {
            inputs.emplace_back(mesh);
            continue;
        }
        // The XML poly-data writer takes poly data only: other meshes give their outer surface.
        vtkNew<vtkGeometryFilter> surface;
        surface->SetInputData(mesh);
        surface->Update();
        inputs.emplace_back(surface->GetOutput());
    }
    return WriteXmlPolyDataSeries(reporter, path, text, std::vector<wxString>(meshes.size(), path), inputs,
                                  nullptr);
}
