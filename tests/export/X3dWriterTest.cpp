/*
 * Exports a small off-screen scene with WriteX3dFile and checks the files, the progress calls and
 * the error messages. The fixture renders a cube and a sphere into one window, which the tests
 * hand to the writer with paths in a temporary folder. One test writes the scene as XML and as
 * binary through the same reporter, then reads both files back. The other compares the exact
 * message for unusable paths and a null window, then tries a read-only file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <vtkActor.h>
#include <vtkCubeSource.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>

#include "export/X3dWriter.h"
#include "support/FakeReaderReporter.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using namespace zeblin::test;

namespace {

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class X3dWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        window->SetOffScreenRendering(1);
        window->SetSize(64, 64);
        window->AddRenderer(renderer);
        // Two objects, only one of them "selected" by the page: the export holds the whole scene.
        vtkPolyDataAlgorithm* sources[] = {cube, sphere};
        for (vtkPolyDataAlgorithm* source : sources) {
            vtkNew<vtkPolyDataMapper> mapper;
            // A connection rather than a data copy: the source runs when the render below asks for
            // its geometry.
            mapper->SetInputConnection(source->GetOutputPort());
            vtkNew<vtkActor> actor;
            actor->SetMapper(mapper);
            renderer->AddActor(actor);
        }
        window->Render();
    }

    TempDir dir;
    vtkNew<vtkRenderWindow> window;
    vtkNew<vtkRenderer> renderer;
    vtkNew<vtkCubeSource> cube;
    vtkNew<vtkSphereSource> sphere;
    FakeReaderReporter reporter;
};

}  // namespace

TEST_F(X3dWriterTest, WritesTheWholeSceneAsXmlOrBinary) {
    const std::string xml = dir.File("scene.x3d"), binary = dir.File("scene.x3db");
    ASSERT_TRUE(WriteX3dFile(reporter, wxString::FromUTF8(xml), true, window));
    ASSERT_TRUE(WriteX3dFile(reporter, wxString::FromUTF8(binary), false, window));
    // The exporter reports no progress of its own: "Writing Data" stays open at 0 while it runs.
    EXPECT_EQ(reporter.ProgressTitles(), (std::vector<wxString>{"Writing Data", "Writing Data"}));
    // One end for each of the two writes, so no progress is left open.
    EXPECT_EQ(reporter.Ends(), 2);
    EXPECT_TRUE(reporter.Updates().empty());
    EXPECT_TRUE(reporter.Errors().empty());

    const std::string text = ReadFileBytes(xml);
    EXPECT_EQ(Count(text, "<Shape"), 2u);
    // A missing xmllint fails the test instead of silently skipping the XML check.
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) {
        ADD_FAILURE() << "xmllint missing (Debian libxml2-utils)";
    } else {
        EXPECT_EQ(std::system(("xmllint --noout '" + xml + "'").c_str()), 0);
    }
    const std::string bytes = ReadFileBytes(binary);
    ASSERT_GE(bytes.size(), 4u);
    // The length is given because the bytes hold zeros: without it the string would stop after
    // \xE0.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xE0\x00\x00\x01", 4));
}

TEST_F(X3dWriterTest, AFileThatIsNotMadeIsAFailure) {
    const std::string folder = dir.File("folder.x3d");
    // A folder under the file's own name makes the path exist yet be impossible to write as a
    // file.
    fs::create_directory(folder);
    const std::string existing = dir.Write("kept.x3d", "old content");
    fs::permissions(existing, fs::perms::owner_read);
    struct Case {
        std::string path;
        vtkRenderWindow* window;
        const char* reason;
    } cases[] = {{dir.File("missing/scene.x3d"), window, "Write failed (No such file or directory)"},
                 {folder, window, "Write failed (Is a directory)"},
                 {dir.File("none.x3d"), nullptr, "Write failed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A new reporter for each case, so the list compared below holds that case's message
        // alone.
        FakeReaderReporter failing;
        EXPECT_FALSE(WriteX3dFile(failing, wxString::FromUTF8(c.path), true, c.window));
        EXPECT_EQ(failing.Errors(), std::vector<wxString>{"Unable to write '" + wxString::FromUTF8(c.path) +
                                                          "': " + c.reason + "."});
    }
    // Root may write a read-only file anyway; anyone else gets a failure and the old content stays.
    const bool written = WriteX3dFile(reporter, wxString::FromUTF8(existing), true, window);
    if (!written) {
        EXPECT_EQ(ReadFileBytes(existing), "old content");
    }
    // Either result passes, but it must agree with the reporter: success without an error, failure
    // with at least one.
    EXPECT_EQ(written, reporter.Errors().empty());
}
