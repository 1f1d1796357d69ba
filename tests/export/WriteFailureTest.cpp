// Every writer of export/ over a file the user already has, when the write fails: the old file stays
// byte for byte, nothing is left beside it, and the message names the cause in words. The failures: a
// disk that fills up part-way (a file-size limit, and a real full file system), a missing folder, a
// read-only folder and a folder the user may not write in.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <vtkActor.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>
#include <vtkUnstructuredGrid.h>
#include <vtkAppendFilter.h>

#include "AnalysisTestSupport.h"
#include "ExportTestSupport.h"
#include "OpenFOAMTestSupport.h"
#include "base/AppBase.h"
#include "base/SavePathPrompt.h"
#include "export/AnalysisDataExport.h"
#include "export/CadWriters.h"
#include "export/MeshWriters.h"
#include "export/OpenFOAM.h"
#include "export/PointTextWriter.h"
#include "export/X3dWriter.h"
#include "scene/CadObject.h"
#include "support/CadFixtures.h"
#include "support/FakeReaderReporter.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using namespace zeblin::test;

namespace {

const char* const kGood = "the user's good file";
constexpr long long kLimit = 64 * 1024;  // every object below writes more than this

// How a writer tells a failure: VTK's number, the CAD kernel's "Write failed", or the system's errno;
// each followed by the cause in words.
enum class Telling { Vtk, Kernel, Errno };

// One way a write fails: the errno the system gives and its words, the number VTK's writers give for
// it, and whether it comes when the new file is made (the writers of delimited text then say "open")
// or while it is written.
struct Failure {
    int error;
    const char* words;
    unsigned long vtkCode;
    bool atOpen;
};

wxString Expected(Telling telling, const Failure& f, const std::string& path) {
    wxString tail;
    if (telling == Telling::Vtk)
        tail = wxString::Format("%lu (%s)", f.vtkCode, f.words);
    else if (telling == Telling::Kernel)
        tail = wxString::Format("Write failed (%s)", f.words);
    else
        tail = wxString::Format("%d (%s)", f.error, f.words);
    const char* verb = telling == Telling::Errno && f.atOpen ? "open" : "write";
    return wxString::Format("Unable to %s '%s': %s.", verb, wxString::FromUTF8(path), tail);
}

std::vector<std::string> Texts(const std::vector<wxString>& texts) {
    std::vector<std::string> out;
    for (const wxString& text : texts) out.push_back(text.utf8_string());
    return out;
}

// The regular files under a folder, relative to it, sorted: folders alone leave no trace here.
std::vector<std::string> FilesUnder(const std::string& root) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), root).string());
    std::sort(files.begin(), files.end());
    return files;
}

vtkSmartPointer<vtkPolyData> Sphere(int resolution) {
    vtkNew<vtkSphereSource> sphere;
    sphere->SetThetaResolution(resolution);
    sphere->SetPhiResolution(resolution);
    sphere->Update();
    return sphere->GetOutput();
}

std::shared_ptr<SceneData> Boxes(int count) {
    TopoDS_Compound boxes;
    BRep_Builder builder;
    builder.MakeCompound(boxes);
    for (int i = 0; i < count; ++i) builder.Add(boxes, Box(2 * i, 0, 0, 1, 1 + i % 3, 1));
    auto part = MakeObject(nullptr, "Boxes");
    MakeCadObject(*part, boxes);
    return part;
}

const char* const kAnalysisTemplate = R"(<ExportTemplate>
  <Model><Section><Values><Line><Field name="ID" format="%d"/><Field name="X" type="real" format=" %g"/></Line>
  </Values></Section></Model>
</ExportTemplate>)";

// A writer of the table: the file it writes in a folder (relative; the OpenFOAM case names the file
// that fails) and how it tells a failure.
struct Writer {
    const char* name;
    const char* file;
    Telling telling;
    std::function<bool(ReaderReporter& reporter, const std::string& folder)> write;
};

class WriteFailureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        window->SetOffScreenRendering(1);
        window->SetSize(64, 64);
        window->AddRenderer(renderer);
        vtkNew<vtkPolyDataMapper> mapper;
        mapper->SetInputData(surface);
        vtkNew<vtkActor> actor;
        actor->SetMapper(mapper);
        renderer->AddActor(actor);
        window->Render();
        previousPrompt = SetSavePathPrompt([this](wxWindow*, const wxString&, const wxString&,
                                                  const wxString&, const wxString&) { return analysisPath; });
        for (int i = 0; i < 20000; ++i) cloudPoints.push_back({i * 0.25, 0, 0, analysis::Label(6, 0)});
    }
    void TearDown() override {
        if (previousPrompt) SetSavePathPrompt(std::move(previousPrompt));
        AppBase::ResetServiceState();
    }

    // Every writer, each over an object big enough to pass kLimit.
    std::vector<Writer> Writers() {
        auto mesh = [this](const char* name, const char* file, auto write) {
            return Writer{
                name, file, Telling::Vtk, [this, file, write](ReaderReporter& r, const std::string& folder) {
                    return write(r, wxString::FromUTF8(folder + "/" + file), SceneObjectList{object});
                }};
        };
        return {
            mesh("obj", "a.obj",
                 [](ReaderReporter& r, const wxString& p, const SceneObjectList& o) {
                     return WriteObjFile(r, p, false, o);
                 }),
            mesh("ply text", "a.ply",
                 [](ReaderReporter& r, const wxString& p, const SceneObjectList& o) {
                     return WritePlyFile(r, p, false, true, o);
                 }),
            mesh("ply binary", "a.ply",
                 [](ReaderReporter& r, const wxString& p, const SceneObjectList& o) {
                     return WritePlyFile(r, p, false, false, o);
                 }),
            mesh("stl text", "a.stl",
                 [](ReaderReporter& r, const wxString& p, const SceneObjectList& o) {
                     return WriteStlFile(r, p, false, true, o);
                 }),
            mesh("stl binary", "a.stl",
                 [](ReaderReporter& r, const wxString& p, const SceneObjectList& o) {
                     return WriteStlFile(r, p, false, false, o);
                 }),
            mesh("vtk", "a.vtk",
                 [](ReaderReporter& r, const wxString& p, const SceneObjectList& o) {
                     return WriteVtkFile(r, p, true, o);
                 }),
            mesh("vtp text", "a.vtp",
                 [](ReaderReporter& r, const wxString& p, const SceneObjectList& o) {
                     return WriteVtpFile(r, p, true, o);
                 }),
            mesh("vtp binary", "a.vtp",
                 [](ReaderReporter& r, const wxString& p, const SceneObjectList& o) {
                     return WriteVtpFile(r, p, false, o);
                 }),
            {"vtk mesh", "m.vtk", Telling::Vtk,
             [this](ReaderReporter& r, const std::string& folder) {
                 return WriteVtkMeshFile(r, wxString::FromUTF8(folder + "/m.vtk"), true, {grid});
             }},
            {"vtp mesh", "m.vtp", Telling::Vtk,
             [this](ReaderReporter& r, const std::string& folder) {
                 return WriteVtpMeshFile(r, wxString::FromUTF8(folder + "/m.vtp"), false, {grid});
             }},
            {"step", "a.step", Telling::Kernel,
             [this](ReaderReporter& r, const std::string& folder) {
                 return WriteStepFile(r, false, wxString::FromUTF8(folder + "/a.step"), {boxes});
             }},
            {"iges", "a.igs", Telling::Kernel,
             [this](ReaderReporter& r, const std::string& folder) {
                 return WriteIgesFile(r, wxString::FromUTF8(folder + "/a.igs"), {boxes});
             }},
            {"x3d", "a.x3d", Telling::Kernel,
             [this](ReaderReporter& r, const std::string& folder) {
                 return WriteX3dFile(r, wxString::FromUTF8(folder + "/a.x3d"), true, window);
             }},
            {"x3db", "a.x3db", Telling::Kernel,
             [this](ReaderReporter& r, const std::string& folder) {
                 return WriteX3dFile(r, wxString::FromUTF8(folder + "/a.x3db"), false, window);
             }},
            {"point text", "a.csv", Telling::Errno,
             [this](ReaderReporter& r, const std::string& folder) {
                 return WritePointTextFile(r, object.get(), wxString::FromUTF8(folder + "/a.csv"), ',', true,
                                           true, 0, "%15.7e");
             }},
            {"analysis data file", "a.dat", Telling::Errno,
             [this](ReaderReporter& r, const std::string& folder) {
                 analysisPath = wxString::FromUTF8(folder + "/a.dat");
                 const auto t = exporting::ReadTemplate(templates, "t.export", kAnalysisTemplate);
                 wxPropertyGrid* partGrid = dialogs.PartGrid(t);
                 ExportAnalysisDataFile(r, dialogs.frame, *t, dialogs.ExportGrid(t), 1,
                                        [&](double, std::vector<wxPropertyGrid*>& grids) {
                                            grids.assign(1, partGrid);
                                            return analysis::MakeCloud(cloudPoints);
                                        });
                 return fs::exists(folder + "/a.dat") && ReadFileBytes(folder + "/a.dat") != kGood;
             }},
            // The dictionaries are small: the surface fails, told as the STL writer tells it.
            {"openfoam case", "constant/triSurface/water.stl", Telling::Vtk,
             [this](ReaderReporter& r, const std::string& folder) {
                 openfoam::CaseFixture fixture;
                 fixture.AddPart("water", surface, {});
                 const double bounds[6] = {-1, 1, -1, 1, -1, 1}, center[3] = {0, 0, 0};
                 OpenFOAM writer(r, wxFileName::DirName(wxString::FromUTF8(folder)), &fixture.parts, false);
                 return writer.WriteCase(fixture.general, bounds, center);
             }},
        };
    }

    vtkSmartPointer<vtkPolyData> surface = Sphere(150);
    std::shared_ptr<SceneData> object = MakeObject(surface, "Sphere");
    vtkSmartPointer<vtkUnstructuredGrid> grid = [this] {
        vtkNew<vtkAppendFilter> append;
        append->AddInputData(surface);
        append->Update();
        return vtkSmartPointer<vtkUnstructuredGrid>(append->GetOutput());
    }();
    std::shared_ptr<SceneData> boxes = Boxes(60);
    vtkNew<vtkRenderWindow> window;
    vtkNew<vtkRenderer> renderer;
    ScopedXdgDirs xdg;
    TempDir templates;
    analysis::AnalysisDialogs dialogs;
    std::vector<analysis::CloudPoint> cloudPoints;
    wxString analysisPath;
    SavePathPrompt previousPrompt;
};

}  // namespace

// A limit on the size of a file stands for a disk that fills up part-way; each writer then writes
// again without it, which shows that its object does pass the limit.
TEST_F(WriteFailureTest, AWriteStoppedPartWayLeavesTheUsersFileAsItWas) {
    const Failure tooLarge{27, "File too large", 20007, false};
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.name);
        TempDir out;
        fs::create_directories(fs::path(out.File(w.file)).parent_path());
        const std::string path = out.Write(w.file, kGood);
        FakeReaderReporter reporter;
        bool written = true;
        {
            ScopedFileSizeLimit limit(kLimit);
            written = w.write(reporter, out.Path());
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(Texts(reporter.Errors()), Texts({Expected(w.telling, tooLarge, path)}));
        EXPECT_EQ(ReadFileBytes(path), kGood);
        EXPECT_EQ(FilesUnder(out.Path()), std::vector<std::string>{w.file});

        FakeReaderReporter again;
        EXPECT_TRUE(w.write(again, out.Path()));
        EXPECT_TRUE(again.Errors().empty());
        EXPECT_GT(fs::file_size(path), static_cast<uintmax_t>(kLimit));
    }
}

namespace {

// While it lives, the process writes as a user who may not write in the folder: the folder is made
// read and search only and, for root (whom that does not stop), the effective user and group become
// nobody's. The folder above it must be open for search to everyone.
class ScopedRefusedFolder {
  public:
    explicit ScopedRefusedFolder(const std::string& folder) : folder_(folder) {
        ::chmod(folder.c_str(), 0555);
        root_ = ::geteuid() == 0;
        ok_ = !root_ || (::setegid(65534) == 0 && ::seteuid(65534) == 0);
    }
    ~ScopedRefusedFolder() {
        if (root_ && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::abort();
        ::chmod(folder_.c_str(), 0755);
    }
    ScopedRefusedFolder(const ScopedRefusedFolder&) = delete;
    ScopedRefusedFolder& operator=(const ScopedRefusedFolder&) = delete;
    bool Ok() const { return ok_; }

  private:
    std::string folder_;
    bool root_ = false;
    bool ok_ = false;
};

}  // namespace

// A real full disk, a missing folder, a read-only one and one the user may not write in, for writers
// of each way of writing: through a relay (OBJ, STEP), through a stream of ours (STL, VTP, point text).
TEST_F(WriteFailureTest, EveryCauseIsToldInWords) {
    std::vector<Writer> few;
    for (const Writer& w : Writers())
        for (const char* name : {"obj", "stl binary", "stl text", "vtp binary", "step", "point text"})
            if (std::string(w.name) == name) few.push_back(w);
    ASSERT_EQ(few.size(), 6u);
    enum Condition { FullDisk, MissingFolder, ReadOnly, Refused };
    const struct {
        const char* name;
        Condition condition;
        Failure failure;
    } conditions[] = {
        {"full disk", FullDisk, {28, "No space left on device", 20007, false}},
        {"missing folder", MissingFolder, {2, "No such file or directory", 20001, true}},
        {"read-only folder", ReadOnly, {30, "Read-only file system", 20002, true}},
        {"refused folder", Refused, {13, "Permission denied", 20002, true}},
    };
    for (const auto& c : conditions) {
        for (const Writer& w : few) {
            SCOPED_TRACE(std::string(c.name) + ", " + w.name);
            TempDir local;
            ASSERT_EQ(::chmod(local.Path().c_str(), 0755), 0);
            std::string folder = local.File("folder");
            std::optional<ScopedSmallFileSystem> disk;
            if (c.condition == FullDisk || c.condition == ReadOnly) {
                disk.emplace(4 * 1024 * 1024);
                if (!disk->Mounted()) {
                    ADD_FAILURE() << "no small file system (needs root)";
                    continue;
                }
                folder = disk->Path();
            } else if (c.condition == Refused) {
                ASSERT_TRUE(fs::create_directory(folder));
            }
            const std::string path = folder + "/" + w.file;
            if (c.condition != MissingFolder) {
                std::ofstream(path, std::ios::binary) << kGood;
                ASSERT_EQ(ReadFileBytes(path), kGood);
            }
            if (c.condition == FullDisk) disk->Fill();
            if (c.condition == ReadOnly) {
                ASSERT_TRUE(disk->MakeReadOnly());
            }
            FakeReaderReporter reporter;
            bool written = true;
            {
                std::optional<ScopedRefusedFolder> refused;
                if (c.condition == Refused) {
                    refused.emplace(folder);
                    ASSERT_TRUE(refused->Ok());
                }
                written = w.write(reporter, folder);
            }
            EXPECT_FALSE(written);
            EXPECT_EQ(Texts(reporter.Errors()), Texts({Expected(w.telling, c.failure, path)}));
            if (c.condition == MissingFolder) {
                EXPECT_FALSE(fs::exists(folder));
                continue;
            }
            EXPECT_EQ(ReadFileBytes(path), kGood);
            std::vector<std::string> left = FolderEntries(folder);
            left.erase(std::remove(left.begin(), left.end(), ".filler"), left.end());
            EXPECT_EQ(left, std::vector<std::string>{w.file});
        }
    }
}

// VTK's XML writer ends the program when its file fails part-way (it frees its arrays twice); through
// a stream of ours that never fails towards it, the failure is a message. In a process of its own, so
// that the old crash ends only that.
TEST_F(WriteFailureTest, AVtpFileThatFailsPartWayEndsTheSaveNotTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            for (bool text : {true, false}) {
                TempDir out;
                const std::string path = out.Write("a.vtp", kGood);
                FakeReaderReporter reporter;
                ScopedFileSizeLimit limit(kLimit);
                if (WriteVtpFile(reporter, wxString::FromUTF8(path), text, {object})) std::_Exit(3);
                if (reporter.Errors().size() != 1) std::_Exit(4);
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
