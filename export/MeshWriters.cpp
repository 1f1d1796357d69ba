#include "export/MeshWriters.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkCellData.h>
#include <vtkErrorCode.h>
#include <vtkGeometryFilter.h>
#include <vtkIdList.h>
#include <vtkIdTypeArray.h>
#include <vtkOBJWriter.h>
#include <vtkObjectFactory.h>
#include <vtkPLYWriter.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataAlgorithm.h>
#include <vtkPolygon.h>
#include <vtkSMPTools.h>
#include <vtkTriangle.h>
#include <vtkUnstructuredGrid.h>
#include <vtkUnstructuredGridWriter.h>
#include <vtkXMLPolyDataWriter.h>
#include <wx/filename.h>

#include "base/ReaderReporter.h"
#include "base/WriteFailure.h"
#include "export/SaveFiles.h"
#include "platform/CNumericLocale.h"
#include "scene/FieldArrays.h"
#include "scene/FieldInfo.h"
#include "scene/SceneData.h"

namespace {

// The second line of the legacy files: product name, one blank, version.
const char* const kVtkHeader = "Zeblin " ZEBLIN_VERSION;

using Outcome = SaveFiles::Outcome;

// The number VTK gives the failure, followed by its cause in words: "20007 (No space left on device)".
void ShowWriteError(ReaderReporter& reporter, const wxString& file, unsigned long code, int error) {
    reporter.Error(wxString::Format(_("Unable to write '%s': %s."), file, VtkFailureText(code, error)));
}

void ShowIncompatible(ReaderReporter& reporter, const wxString& file) {
    reporter.Error(wxString::Format(_("Unable to write '%s': %s."), file, _("Incompatible object(s)")));
}

// The new file of one file of the save; null after the failure is shown with shownPath.
platform::FileReplacement* BeginFile(ReaderReporter& reporter, SaveFiles& save, const wxString& file,
                                     const wxString& shownPath) {
    int error = 0;
    platform::FileReplacement* replacement = save.Begin(file, error);
    if (!replacement) ShowWriteError(reporter, shownPath, 0, error);
    return replacement;
}

// After a VTK writer has written one file of the save: its error code, a failure of any of its bytes,
// or nothing written at all (a target it could not open, which it logs without a code) is shown with
// shownPath, and the result is false.
bool CheckWritten(ReaderReporter& reporter, vtkAlgorithm* writer, platform::FileReplacement& file,
                  const wxString& shownPath) {
    unsigned long code = writer->GetErrorCode();
    const int error = file.Finish();
    if (code == 0 && error == 0 && file.Size() <= 0) code = vtkErrorCode::CannotOpenFileError;
    if (code == 0 && error == 0) return true;
    ShowWriteError(reporter, shownPath, code, error);
    return false;
}

// Adds the file to the list of those written, once.
void NoteWritten(std::vector<wxString>* written, const wxString& file) {
    if (written && std::find(written->begin(), written->end(), file) == written->end())
        written->push_back(file);
}

// Puts the files of the save in place together and adds them to written; a failure is shown with the
// file that failed, or with shownPath where the writer names the chosen path.
Outcome CommitSave(ReaderReporter& reporter, SaveFiles& save, const wxString& shownPath,
                   std::vector<wxString>* written, const std::function<bool()>& answering = {}) {
    const std::vector<wxString> files = save.Paths();
    wxString failed;
    int error = 0;
    const Outcome outcome = save.Commit(failed, error, answering);
    if (outcome == Outcome::Failed)
        ShowWriteError(reporter, shownPath.empty() ? failed : shownPath, 0, error);
    if (outcome == Outcome::Written)
        for (const wxString& file : files) NoteWritten(written, file);
    return outcome;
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

// Long work on the GUI thread lets its progress dialog answer: Tick, called at each step, asks
// answering every 4096 steps (answering lets the dialog answer when its clock is due); false from
// then on once answering said Cancel.
class AnswerTicker {
  public:
    explicit AnswerTicker(const std::function<bool()>& answering) : answering_(answering) {}
    bool Tick() {
        if (cancelled_) return false;
        if ((++steps_ & 4095) != 0 || !answering_) return true;
        cancelled_ = !answering_();
        return !cancelled_;
    }
    bool Cancelled() const { return cancelled_; }

  private:
    const std::function<bool()>& answering_;
    uint64_t steps_ = 0;
    bool cancelled_ = false;
};

// True when no two polygons run along a shared edge in the same direction (no directed edge occurs
// twice) and there are no strips: every edge then has at most two polygons, ordered consistently, and
// the orientation pass would turn none of them. It costs a small part of that pass on a large surface.
// False, too, after the ticker's Cancel.
bool ConsistentlyOriented(vtkPolyData* surface, AnswerTicker& ticker) {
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
        if (!ticker.Tick()) return false;
    }
    for (vtkIdType p = 0; p < pointCount; ++p) first[p + 1] += first[p];
    std::vector<vtkIdType> next(first.begin(), first.end() - 1);
    std::vector<vtkIdType> ends(static_cast<size_t>(first.back()));
    for (iterator->GoToFirstCell(); !iterator->IsDoneWithTraversal(); iterator->GoToNextCell()) {
        iterator->GetCurrentCell(size, ids);
        for (vtkIdType k = 0; k < size; ++k) ends[next[ids[k]]++] = ids[(k + 1) % size];
        if (!ticker.Tick()) return false;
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

// One object after another into its file of the save with the OBJ or PLY writer, which opens the
// name it is given (write sets it and writes); the first failure is shown with that object's file
// and ends the writing.
bool WritePartsByName(ReaderReporter& reporter, SaveFiles& save, vtkAlgorithm* writer,
                      const std::function<void(const std::string&)>& write,
                      const std::vector<wxString>& files,
                      const std::vector<vtkSmartPointer<vtkPolyData>>& inputs) {
    for (size_t i = 0; i < files.size(); ++i) {
        if (!inputs[i]) {
            ShowIncompatible(reporter, files[i]);
            return false;
        }
        platform::FileReplacement* file = BeginFile(reporter, save, files[i], files[i]);
        if (!file) return false;
        writer->SetInputDataObject(inputs[i]);
        write(file->WriterPath());
        if (!CheckWritten(reporter, writer, *file, files[i])) return false;
    }
    return true;
}

std::vector<vtkSmartPointer<vtkPolyData>> PolyDataInputs(const SceneObjectList& objects) {
    std::vector<vtkSmartPointer<vtkPolyData>> inputs;
    for (const auto& object : objects) inputs.emplace_back(object ? PolyDataOf(*object) : nullptr);
    return inputs;
}

// VTK's XML poly-data writer into a stream of ours. The stream never fails towards it: VTK 9.1's own
// handling of a stream that fails part-way crashes (in vtkXMLUnstructuredDataWriter), and the failure
// is told by the file's replacement instead. VTK keeps the stream in a protected member and forgets
// it after each write.
class StreamPolyDataWriter : public vtkXMLPolyDataWriter {
  public:
    static StreamPolyDataWriter* New();
    vtkTypeMacro(StreamPolyDataWriter, vtkXMLPolyDataWriter);
    void WriteTo(std::ostream& stream) { this->Stream = &stream; }

  protected:
    StreamPolyDataWriter() = default;
};
vtkStandardNewMacro(StreamPolyDataWriter);

// The VTK, VTP and mesh writers: every element to its file of the save under the "Writing Data"
// dialog (write writes the element to the new file); a failure is shown with the chosen path and
// ends the loop. A Cancel there stops the VTK writer at work, whose file is then incomplete: the
// save ends as cancelled, and nothing of it is put in place.
bool WriteSeries(ReaderReporter& reporter, vtkAlgorithm* writer, const wxString& path,
                 const std::function<void(platform::FileReplacement&)>& write,
                 const std::vector<wxString>& files,
                 const std::vector<vtkSmartPointer<vtkDataObject>>& inputs, std::vector<wxString>* written) {
    ProgressScope progress(reporter, _("Writing Data"), wxString());
    VtkProgressObserver observer(reporter);
    SaveFiles save;
    for (size_t k = 0; k < files.size(); ++k) {
        if (!inputs[k]) {
            ShowIncompatible(reporter, path);
            return false;
        }
        platform::FileReplacement* file = BeginFile(reporter, save, files[k], path);
        if (!file) return false;
        writer->SetInputDataObject(inputs[k]);
        observer.Follow(writer);
        write(*file);
        observer.Follow(nullptr);
        const bool going = progress.Update(WritingProgressValue(k, files.size()));
        if (!going || writer->GetAbortExecute()) return false;
        if (!CheckWritten(reporter, writer, *file, path)) return false;
    }
    const int last = WritingProgressValue(files.empty() ? 0 : files.size() - 1, files.size());
    AnswerClock clock;
    return CommitSave(reporter, save, path, written, [&] { return !clock.Due() || progress.Update(last); }) ==
           Outcome::Written;
}

bool WriteXmlPolyDataSeries(ReaderReporter& reporter, const wxString& path, bool text,
                            const std::vector<wxString>& files,
                            const std::vector<vtkSmartPointer<vtkDataObject>>& inputs,
                            std::vector<wxString>* written) {
    platform::CNumericLocale numbers;
    vtkNew<StreamPolyDataWriter> writer;
    if (text)
        writer->SetDataModeToAscii();
    else
        writer->SetDataModeToBinary();
    return WriteSeries(
        reporter, writer, path,
        [&](platform::FileReplacement& file) {
            writer->WriteTo(file.Stream());
            writer->Write();
        },
        files, inputs, written);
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
        reporter, writer, path,
        [&](platform::FileReplacement& file) {
            writer->SetFileName(file.WriterPath().c_str());
            writer->Write();
        },
        files, inputs, written);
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

// VTK's PLY writer adds ".ply" to a name that does not end in it ("x.PLY" would become "x.PLY.ply"):
// such a name reaches it as a link of that ending, in a folder of its own, to the name it is to write.
class PlyName {
  public:
    explicit PlyName(const std::string& name) : path_(name) {
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".ply") == 0) return;
        const char* tmp = std::getenv("TMPDIR");
        std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/zeblin-ply-XXXXXX";
        if (!::mkdtemp(&folder[0])) return;
        folder_ = folder;
        const std::string link = folder + "/out.ply";
        if (::symlink(name.c_str(), link.c_str()) == 0) path_ = link;
    }
    ~PlyName() {
        if (folder_.empty()) return;
        ::unlink((folder_ + "/out.ply").c_str());
        ::rmdir(folder_.c_str());
    }
    PlyName(const PlyName&) = delete;
    PlyName& operator=(const PlyName&) = delete;
    const char* Path() const { return path_.c_str(); }

  private:
    std::string path_;
    std::string folder_;
};

// The header of VTK's STL files, which ours keep.
const char kStlHeader[] = "Visualization Toolkit generated SLA File";

// The STL file of a surface, byte for byte as VTK's STL writer writes it (its header, the triangles
// of the strips and then those of the polygons, a polygon of more than three corners split as that
// writer splits it, each triangle with the normal of its corners; numbers in text as "%.17g" gives
// them, in binary as 32-bit floats), written in blocks into the file of the save, whose every write
// is checked. Unlike VTK's writer it asks answering about ten times a second (its false is a
// Cancel), and the binary header counts the triangles before they are written, so that the file is
// written from start to end.
class StlFileWriter {
  public:
    StlFileWriter(platform::FileReplacement& file, bool text, const std::function<bool()>& answering)
        : file_(file), text_(text), ticker_(answering) {
        block_.reserve(kBlock + 1024);
    }

    Outcome Write(vtkPolyData* input) {
        vtkPoints* points = input->GetPoints();
        // The polygons of more than three corners are split first: the binary header counts their
        // triangles.
        uint64_t count = 0;
        if (points && !SplitAndCount(input, points, count)) return Outcome::Cancelled;
        if (text_) {
            block_ += "solid ";
            block_ += kStlHeader;
            block_ += '\n';
        } else {
            char header[80] = {};
            std::memcpy(header, kStlHeader, sizeof kStlHeader - 1);
            block_.append(header, sizeof header);
            const auto count32 = static_cast<uint32_t>(count);
            block_.append(reinterpret_cast<const char*>(&count32), sizeof count32);
        }
        vtkIdType size = 0;
        const vtkIdType* ids = nullptr;
        if (points) {
            auto strips = vtk::TakeSmartPointer(input->GetStrips()->NewIterator());
            for (strips->GoToFirstCell(); !strips->IsDoneWithTraversal(); strips->GoToNextCell()) {
                strips->GetCurrentCell(size, ids);
                for (vtkIdType k = 0; k + 2 < size; ++k) {
                    // Every second triangle of a strip runs the other way round.
                    const vtkIdType t[3] = {ids[k + (k & 1)], ids[k + 1 - (k & 1)], ids[k + 2]};
                    if (!Facet(points, t)) return outcome_;
                }
            }
            size_t polygon = 0;
            auto polys = vtk::TakeSmartPointer(input->GetPolys()->NewIterator());
            for (polys->GoToFirstCell(); !polys->IsDoneWithTraversal(); polys->GoToNextCell()) {
                polys->GetCurrentCell(size, ids);
                if (size == 3 && !Facet(points, ids)) return outcome_;
                if (size <= 3) continue;
                const size_t begin = polygon ? splitEnds_[polygon - 1] : 0, end = splitEnds_[polygon];
                ++polygon;
                for (size_t t = begin; t < end; t += 3)
                    if (!Facet(points, split_.data() + t)) return outcome_;
            }
        }
        if (text_) block_ += "endsolid\n";
        if (!Flush()) return Outcome::Failed;
        return Outcome::Written;
    }

  private:
    static constexpr size_t kBlock = size_t(1) << 20;

    bool Facet(vtkPoints* points, const vtkIdType ids[3]) {
        double v[3][3], n[3];
        for (int k = 0; k < 3; ++k) points->GetPoint(ids[k], v[k]);
        vtkTriangle::ComputeNormal(v[0], v[1], v[2], n);
        if (text_) {
            block_ += " facet normal ";
            Numbers(n);
            block_ += "  outer loop\n";
            for (const double* corner : v) {
                block_ += "   vertex ";
                Numbers(corner);
            }
            block_ += "  endloop\n endfacet\n";
        } else {
            float values[12];
            for (int c = 0; c < 3; ++c) values[c] = static_cast<float>(n[c]);
            for (int k = 0; k < 3; ++k)
                for (int c = 0; c < 3; ++c) values[3 + 3 * k + c] = static_cast<float>(v[k][c]);
            block_.append(reinterpret_cast<const char*>(values), sizeof values);
            block_.append(2, '\0');  // the attribute count
        }
        if (block_.size() >= kBlock && !Flush()) {
            outcome_ = Outcome::Failed;
            return false;
        }
        if (!ticker_.Tick()) {
            outcome_ = Outcome::Cancelled;
            return false;
        }
        return true;
    }

    // Counts the triangles the file holds; those of each polygon of more than three corners, split as
    // VTK's writer splits it, are kept in split_ (their corners), each polygon's end in splitEnds_.
    // False after answering's false.
    bool SplitAndCount(vtkPolyData* input, vtkPoints* points, uint64_t& count) {
        vtkIdType size = 0;
        const vtkIdType* ids = nullptr;
        auto strips = vtk::TakeSmartPointer(input->GetStrips()->NewIterator());
        for (strips->GoToFirstCell(); !strips->IsDoneWithTraversal(); strips->GoToNextCell()) {
            strips->GetCurrentCell(size, ids);
            count += static_cast<uint64_t>(std::max<vtkIdType>(0, size - 2));
        }
        vtkNew<vtkPolygon> polygon;
        vtkNew<vtkIdList> triangles;
        auto polys = vtk::TakeSmartPointer(input->GetPolys()->NewIterator());
        for (polys->GoToFirstCell(); !polys->IsDoneWithTraversal(); polys->GoToNextCell()) {
            polys->GetCurrentCell(size, ids);
            count += size == 3 ? 1 : 0;
            if (size <= 3) continue;
            polygon->PointIds->SetNumberOfIds(size);
            polygon->Points->SetNumberOfPoints(size);
            for (vtkIdType k = 0; k < size; ++k) {
                polygon->PointIds->SetId(k, ids[k]);
                polygon->Points->SetPoint(k, points->GetPoint(ids[k]));
            }
            triangles->Reset();
            polygon->Triangulate(triangles);
            const vtkIdType corners = triangles->GetNumberOfIds() / 3 * 3;
            for (vtkIdType k = 0; k < corners; ++k) split_.push_back(ids[triangles->GetId(k)]);
            splitEnds_.push_back(split_.size());
            count += static_cast<uint64_t>(corners / 3);
            if (!ticker_.Tick()) return false;
        }
        return true;
    }

    void Numbers(const double xyz[3]) {
        char text[3 * 32];
        char* out = text;
        for (int c = 0; c < 3; ++c) {
            if (c) *out++ = ' ';
            out = std::to_chars(out, text + sizeof text, xyz[c], std::chars_format::general, 17).ptr;
        }
        *out++ = '\n';
        block_.append(text, out);
    }

    bool Flush() {
        const bool ok = file_.Write(block_);
        block_.clear();
        return ok;
    }

    platform::FileReplacement& file_;
    bool text_;
    AnswerTicker ticker_;
    std::string block_;
    std::vector<vtkIdType> split_;
    std::vector<size_t> splitEnds_;
    Outcome outcome_ = Outcome::Failed;
};

// The surface with its polygons ordered consistently with their neighbours, as VTK's normals filter
// orders them (its consistency pass, without its normals): the strips, made triangles, follow the
// polygons; from each polygon not yet reached, in order, waves run over every polygon that shares an
// edge with one of the wave before (all polygons of an edge, also where more than two meet), each
// turned round where it runs along the shared edge the same way. Null after the ticker's Cancel.
vtkSmartPointer<vtkPolyData> OrientedSurface(vtkPolyData* surface, AnswerTicker& ticker) {
    // The polygons, then the triangles of the strips, as offsets into their corners.
    std::vector<vtkIdType> start{0}, corners;
    vtkIdType size = 0;
    const vtkIdType* ids = nullptr;
    auto polys = vtk::TakeSmartPointer(surface->GetPolys()->NewIterator());
    for (polys->GoToFirstCell(); !polys->IsDoneWithTraversal(); polys->GoToNextCell()) {
        polys->GetCurrentCell(size, ids);
        corners.insert(corners.end(), ids, ids + size);
        start.push_back(static_cast<vtkIdType>(corners.size()));
    }
    auto strips = vtk::TakeSmartPointer(surface->GetStrips()->NewIterator());
    for (strips->GoToFirstCell(); !strips->IsDoneWithTraversal(); strips->GoToNextCell()) {
        strips->GetCurrentCell(size, ids);
        for (vtkIdType k = 0; k + 2 < size; ++k) {
            corners.insert(corners.end(), {ids[k + (k & 1)], ids[k + 1 - (k & 1)], ids[k + 2]});
            start.push_back(static_cast<vtkIdType>(corners.size()));
        }
    }
    const auto cellCount = static_cast<vtkIdType>(start.size() - 1);
    // The polygons at each point, in their order (one at a point it holds twice, twice).
    const vtkIdType pointCount = surface->GetNumberOfPoints();
    std::vector<vtkIdType> linkStart(static_cast<size_t>(pointCount) + 1, 0);
    for (const vtkIdType id : corners)
        if (id >= 0 && id < pointCount) ++linkStart[id + 1];
    for (vtkIdType p = 0; p < pointCount; ++p) linkStart[p + 1] += linkStart[p];
    std::vector<vtkIdType> links(static_cast<size_t>(linkStart.back()));
    {
        std::vector<vtkIdType> next(linkStart.begin(), linkStart.end() - 1);
        for (vtkIdType c = 0; c < cellCount; ++c) {
            for (vtkIdType k = start[c]; k < start[c + 1]; ++k)
                if (corners[k] >= 0 && corners[k] < pointCount) links[next[corners[k]]++] = c;
            if (!ticker.Tick()) return nullptr;
        }
    }
    auto atPoint = [&](vtkIdType point, vtkIdType cell) {
        if (point < 0 || point >= pointCount) return false;
        return std::binary_search(links.begin() + linkStart[point], links.begin() + linkStart[point + 1],
                                  cell);
    };
    std::vector<char> reached(static_cast<size_t>(cellCount), 0);
    std::vector<vtkIdType> wave, nextWave;
    for (vtkIdType seed = 0; seed < cellCount; ++seed) {
        if (reached[seed]) continue;
        reached[seed] = 1;
        wave.assign(1, seed);
        while (!wave.empty()) {
            for (const vtkIdType cell : wave) {
                const vtkIdType n = start[cell + 1] - start[cell];
                for (vtkIdType j = 0; j < n; ++j) {
                    const vtkIdType* pts = corners.data() + start[cell];
                    const vtkIdType p1 = pts[j], p2 = pts[(j + 1) % n];
                    if (p1 < 0 || p1 >= pointCount) continue;
                    for (vtkIdType l = linkStart[p1]; l < linkStart[p1 + 1]; ++l) {
                        const vtkIdType neighbour = links[l];
                        if (neighbour == cell || reached[neighbour] || !atPoint(p2, neighbour)) continue;
                        vtkIdType* theirs = corners.data() + start[neighbour];
                        const vtkIdType m = start[neighbour + 1] - start[neighbour];
                        vtkIdType at = 0;
                        while (at < m && theirs[at] != p2) ++at;
                        if (theirs[(at + 1) % m] != p1) std::reverse(theirs, theirs + m);
                        reached[neighbour] = 1;
                        nextWave.push_back(neighbour);
                    }
                }
                if (!ticker.Tick()) return nullptr;
            }
            wave.swap(nextWave);
            nextWave.clear();
        }
    }
    vtkNew<vtkIdTypeArray> offsets, connectivity;
    offsets->SetNumberOfValues(static_cast<vtkIdType>(start.size()));
    std::copy(start.begin(), start.end(), offsets->GetPointer(0));
    connectivity->SetNumberOfValues(static_cast<vtkIdType>(corners.size()));
    std::copy(corners.begin(), corners.end(), connectivity->GetPointer(0));
    vtkNew<vtkCellArray> cells;
    cells->SetData(offsets, connectivity);
    auto oriented = vtkSmartPointer<vtkPolyData>::New();
    oriented->SetPoints(surface->GetPoints());
    oriented->SetPolys(cells);
    return oriented;
}

// The surfaces STL writes of the objects, in list order, with the objects kept; the polygons ordered
// consistently with their neighbours and keeping that orientation: a surface whose facets point
// outwards (any STL read and saved again) stays so.
Outcome StlSurfaces(const SceneObjectList& objects, SceneObjectList& kept,
                    std::vector<vtkSmartPointer<vtkPolyData>>& oriented,
                    const std::function<bool()>& answering) {
    for (const auto& object : objects) {
        if (!object) continue;
        vtkSmartPointer<vtkPolyData> surface = StlSurface(*object);
        if (!surface) continue;
        kept.push_back(object);
        AnswerTicker ticker(answering);
        if (ConsistentlyOriented(surface, ticker)) {
            oriented.push_back(surface);
            continue;
        }
        if (!ticker.Cancelled()) oriented.push_back(OrientedSurface(surface, ticker));
        if (ticker.Cancelled()) return Outcome::Cancelled;
    }
    return Outcome::Written;
}

// The STL files of the objects into the save; a failure is shown with the file, a Cancel says nothing.
Outcome WriteStlInto(ReaderReporter& reporter, SaveFiles& save, const wxString& path, bool perPart, bool text,
                     const SceneObjectList& objects, const std::function<bool()>& answering) {
    if (!CheckPartNames(reporter, objects)) return Outcome::Failed;
    SceneObjectList kept;
    std::vector<vtkSmartPointer<vtkPolyData>> surfaces;
    if (StlSurfaces(objects, kept, surfaces, answering) == Outcome::Cancelled) return Outcome::Cancelled;
    if (kept.empty()) {
        ShowIncompatible(reporter, path);
        return Outcome::Failed;
    }
    const std::vector<wxString> files = PartFilePaths(path, perPart, kept);
    for (size_t i = 0; i < files.size(); ++i) {
        platform::FileReplacement* file = BeginFile(reporter, save, files[i], files[i]);
        if (!file) return Outcome::Failed;
        const Outcome outcome = StlFileWriter(*file, text, answering).Write(surfaces[i]);
        if (outcome == Outcome::Cancelled) return outcome;
        const int error = file->Finish();
        if (outcome != Outcome::Written || error) {
            ShowWriteError(reporter, files[i], 0, error ? error : EIO);
            return Outcome::Failed;
        }
    }
    return Outcome::Written;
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
    SaveFiles save;
    const bool ok = WritePartsByName(
        reporter, save, writer,
        [&](const std::string& name) {
            writer->SetFileName(name.c_str());
            writer->Write();
        },
        PartFilePaths(path, perPart, objects), PolyDataInputs(objects));
    return ok && CommitSave(reporter, save, wxString(), written) == Outcome::Written;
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
    SaveFiles save;
    const bool ok = WritePartsByName(
        reporter, save, writer,
        [&](const std::string& name) {
            const PlyName ply(name);
            writer->SetFileName(ply.Path());
            writer->Write();
        },
        PartFilePaths(path, perPart, objects), PolyDataInputs(objects));
    return ok && CommitSave(reporter, save, wxString(), written) == Outcome::Written;
}

bool WriteStlFile(ReaderReporter& reporter, const wxString& path, bool perPart, bool text,
                  const SceneObjectList& objects, std::vector<wxString>* written) {
    platform::CNumericLocale numbers;
    SaveFiles save;
    return WriteStlInto(reporter, save, path, perPart, text, objects, {}) == Outcome::Written &&
           CommitSave(reporter, save, wxString(), written) == Outcome::Written;
}

SaveFiles::Outcome WriteStlFileInto(ReaderReporter& reporter, SaveFiles& save, const wxString& path,
                                    bool text, const SceneObjectList& objects,
                                    const std::function<bool()>& answering) {
    platform::CNumericLocale numbers;
    return WriteStlInto(reporter, save, path, false, text, objects, answering);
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
