// A save for the tests that kill one part-way: makes a large object, says "writing" on its output and
// writes the object over the path with the program's own writer. The kind is "stl-binary", "stl-text"
// or "step"; the size is the sphere's resolution (STL) or the number of boxes (STEP). Ends with 0 when
// the file was written, 1 when the writer failed (its message on the error output), 2 for bad
// arguments.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <vtkSphereSource.h>
#include <wx/init.h>

#include "../ExportTestSupport.h"
#include "base/ReaderReporter.h"
#include "export/CadWriters.h"
#include "export/MeshWriters.h"
#include "scene/CadObject.h"
#include "support/CadFixtures.h"

namespace {

class ErrorOutputReporter : public ReaderReporter {
  public:
    void Error(const wxString& message) override { std::fprintf(stderr, "%s\n", message.utf8_str().data()); }
    void Log(const wxString&) override {}
    bool AskToContinue(const wxString&, const wxString&) override { return false; }
    void StartProgress(const wxString&, const wxString&, int) override {}
    bool UpdateProgress(int, const wxString&) override { return true; }
    void EndProgress() override {}
    void Yield() override {}
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    wxInitializer wx;
    const std::string kind = argv[1];
    const wxString path = wxString::FromUTF8(argv[2]);
    const int size = std::atoi(argv[3]);
    ErrorOutputReporter reporter;
    std::shared_ptr<SceneData> object;
    if (kind == "step") {
        TopoDS_Compound boxes;
        BRep_Builder builder;
        builder.MakeCompound(boxes);
        for (int i = 0; i < size; ++i) builder.Add(boxes, zeblin::test::Box(2 * i, 0, 0, 1, 1 + i % 3, 1));
        object = zeblin::test::MakeObject(nullptr, "Boxes");
        MakeCadObject(*object, boxes);
    } else if (kind == "stl-binary" || kind == "stl-text") {
        vtkNew<vtkSphereSource> sphere;
        sphere->SetThetaResolution(size);
        sphere->SetPhiResolution(size);
        sphere->Update();
        object = zeblin::test::MakeObject(sphere->GetOutput(), "Sphere");
    } else {
        return 2;
    }
    std::printf("writing\n");
    std::fflush(stdout);
    const bool written = kind == "step" ? WriteStepFile(reporter, false, path, {object})
                                        : WriteStlFile(reporter, path, false, kind == "stl-text", {object});
    return written ? 0 : 1;
}
