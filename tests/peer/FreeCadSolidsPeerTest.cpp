// The solids users make in the program, handed to FreeCAD as the program wrote them: a box cut by a
// sphere, outlines typed as their corners, and the point cloud of a channel with two obstacles inside.
// FreeCAD finds each solid valid, counts them and measures them as it measures its own; its
// Shape.isInside on the point cloud's grid finds the material the file holds. Opt-in (ctest -L peer);
// skipped without freecadcmd (Debian package freecad-python3).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../app/CreationDialogAnswer.h"
#include "../app/FrameTestSupport.h"
#include "base/SavePathPrompt.h"
#include "export/OpenFileControls.h"
#include "modelling/CreatePointCloudDialog.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "support/TestSupport.h"

using namespace zeblin::test;

namespace {

constexpr double Pi = 3.141592653589793;

// For every STEP file of the folder, "name|valid|solids|volume;volume..." (volumes sorted), and
// "reference|name|volume" for FreeCAD's own solids built from the same values.
const char* const kSolidsScript = R"(import os
import FreeCAD as App
import Part
V = App.Vector
d = os.environ["ZEBLIN_PEER_DIR"]
with open(os.path.join(d, "peer.txt"), "w") as out:
    for name in sorted(os.listdir(d)):
        if not name.endswith(".step"):
            continue
        s = Part.read(os.path.join(d, name))
        volumes = ";".join("%.9g" % v for v in sorted(x.Volume for x in s.Solids))
        out.write("%s|%d|%d|%s\n" % (name, 1 if s.isValid() else 0, len(s.Solids), volumes))
    box = Part.makeBox(100, 100, 100, V(-50, -50, -50))
    out.write("reference|difference|%.9g\n" % box.cut(Part.makeSphere(60)).Volume)
    face = Part.Face(Part.makePolygon([V(0, 0, 0), V(40, 0, 0), V(40, 20, 0), V(0, 20, 0), V(0, 0, 0)]))
    out.write("reference|extrusion|%.9g\n" % face.extrude(V(0, 0, 100)).Volume)
    out.write("reference|revolution|%.9g\n" % face.revolve(V(0, 0, 0), V(0, 1, 0), 360).Volume)
)";

// The voxels of the grid (low corner, counts and spacing from the environment) whose centres lie inside
// any solid of "channel.step", one "x,y,z" low corner a line, in our file's point order.
const char* const kInsideScript = R"(import os
import FreeCAD as App
import Part
d = os.environ["ZEBLIN_PEER_DIR"]
x0, y0, z0, s = (float(v) for v in os.environ["ZEBLIN_GRID"].split(","))
nx, ny, nz = (int(v) for v in os.environ["ZEBLIN_COUNTS"].split(","))
solids = Part.read(os.path.join(d, "channel.step")).Solids
with open(os.path.join(d, "inside.txt"), "w") as out:
    for i in range(nx):
        for j in range(ny):
            for k in range(nz):
                c = App.Vector(x0 + (i + 0.5) * s, y0 + (j + 0.5) * s, z0 + (k + 0.5) * s)
                if any(solid.isInside(c, 1e-9, True) for solid in solids):
                    out.write("%g,%g,%g\n" % (x0 + i * s, y0 + j * s, z0 + k * s))
)";

bool HaveFreeCad() {
    return std::system("command -v freecadcmd >/dev/null 2>&1") == 0;
}

// Runs the script in FreeCAD with the folder (and the extra environment); false after a failure.
bool RunFreeCad(const TempDir& dir, const char* script, const std::string& environment = "") {
    const std::string path = dir.Write("script.py", script);
    const std::string command = environment + " ZEBLIN_PEER_DIR='" + dir.Path() + "' freecadcmd '" + path +
                                "' >'" + dir.File("freecad.log") + "' 2>&1";
    return std::system(command.c_str()) == 0;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::istringstream in(text);
    for (std::string field; std::getline(in, field, separator);) fields.push_back(field);
    return fields;
}

class FreeCadSolidsPeerTest : public ShownFrameTest {
  protected:
    void SetUp() override {
        ShownFrameTest::SetUp();
        if (IsSkipped()) return;
        if (!HaveFreeCad()) GTEST_SKIP() << "freecadcmd is not installed";
    }

    template <class Dialog>
    void Insert(int command, ExpectTyped<Dialog> answer) {
        wxTEST_DIALOG(Command(command), answer);
    }
    // The solid box of 100 and the sphere of radius 60 at its centre.
    void BoxAndSphere() {
        Insert(ID_INSERT_BOX, ExpectTyped<CreateBoxDialog>({{10004, "0"}}, wxID_OK, 0));
        Insert(ID_INSERT_SPHERE,
               ExpectTyped<CreateSphereDialog>({{10001, "0"}, {10002, "60"}, {10003, "0"}}));
    }
    // File > Save Assembly As with the answer typed in the dialog.
    void SaveAssemblyAs(const std::string& path) {
        SaveAssemblyChoice choice;
        choice.path = wxString::FromUTF8(path);
        auto previous = SetSaveAssemblyPrompt([&](wxWindow*, const wxString&, const wxString&,
                                                  const wxString&, const wxString&) { return choice; });
        Command(frame->GetMenuBar()->FindMenuItem(_("&File"), _("Save Assembly &As...")));
        SetSaveAssemblyPrompt(std::move(previous));
    }

    TempDir dir;
};

}  // namespace

TEST_F(FreeCadSolidsPeerTest, ABoxCutBySphereAndOutlinesOfCornersAreValidSolidsInFreeCad) {
    MessageRecorder boxes;
    // The box selected first, the sphere last: the sphere cuts the box.
    Scene3D* scene = NewAssembly();
    ASSERT_TRUE(scene);
    BoxAndSphere();
    ASSERT_EQ(scene->objects.size(), 2u);
    scene->SetPartSelected(0, 1, false);
    scene->SetPartSelected(1, 1, false);
    Command(ID_DIFFERENCE);
    ASSERT_EQ(scene->objects.size(), 1u);
    SaveAssemblyAs(dir.File("difference.step"));

    // A rectangle typed as its four corners, extruded along Z and turned about Y.
    scene = NewAssembly();
    ASSERT_TRUE(scene);
    const wxString corners = "0 0\n40 0\n40 20\n0 20";
    Insert(ID_INSERT_EXTRUSION, ExpectTyped<CreateExtrusionDialog>({{10001, "100"}, {10003, corners}}));
    SaveAssemblyAs(dir.File("extrusion.step"));
    scene = NewAssembly();
    ASSERT_TRUE(scene);
    Insert(ID_INSERT_REVOLUTION, ExpectTyped<CreateRevolutionDialog>({{10001, "0"}, {10003, corners}}));
    ASSERT_EQ(scene->objects.size(), 1u);
    SaveAssemblyAs(dir.File("revolution.step"));
    EXPECT_TRUE(boxes.Messages().empty()) << boxes.Messages()[0].text;

    ASSERT_TRUE(RunFreeCad(dir, kSolidsScript)) << ReadFileBytes(dir.File("freecad.log"));
    std::map<std::string, std::vector<std::string>> read;
    std::map<std::string, double> reference;
    std::ifstream in(dir.File("peer.txt"));
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> fields = Split(line, '|');
        ASSERT_GE(fields.size(), 3u) << line;
        if (fields[0] == "reference")
            reference[fields[1]] = std::stod(fields[2]);
        else
            read[fields[0]] = fields;
    }
    const std::map<std::string, double> expected = {
        {"difference", 1e6 - (4.0 / 3 * Pi * 60 * 60 * 60 - 6 * Pi * 100 * 170 / 3)},
        {"extrusion", 80000},
        {"revolution", Pi * 40 * 40 * 20},
    };
    for (const auto& [name, volume] : expected) {
        SCOPED_TRACE(name);
        ASSERT_EQ(read.count(name + ".step"), 1u) << ReadFileBytes(dir.File("freecad.log"));
        const std::vector<std::string>& fields = read[name + ".step"];
        ASSERT_EQ(fields.size(), 4u);
        EXPECT_EQ(fields[1], "1") << "isValid";
        EXPECT_EQ(fields[2], "1") << "solids";
        ASSERT_EQ(reference.count(name), 1u);
        EXPECT_NEAR(reference[name], volume, 1e-6 * volume);
        EXPECT_NEAR(std::stod(fields[3]), reference[name], 1e-6 * volume);
    }
}

TEST_F(FreeCadSolidsPeerTest, APointCloudOfAChannelWithObstaclesHoldsWhatFreeCadFindsInside) {
    ScopedLcAll english("en_US.UTF-8");
    MessageRecorder boxes;
    LogRecorder log;
    Scene3D* scene = NewAssembly();
    ASSERT_TRUE(scene);
    // A channel 100 long and 40 across; inside it a box of 20 and a sphere of radius 8.
    auto channel = std::make_shared<SceneData>(scene);
    ASSERT_TRUE(channel->CreateBox(0, 100, 40, 40, 0));
    auto block = std::make_shared<SceneData>(scene);
    ASSERT_TRUE(block->CreateBox(0, 20, 20, 20, 0));
    block->Translate(-20, 0, 0);
    auto ball = std::make_shared<SceneData>(scene);
    ASSERT_TRUE(ball->CreateSphere(0, 8, 0));
    ball->Translate(25, 0, 0);
    for (const auto& part : {channel, block, ball}) ASSERT_TRUE(scene->AddSceneData(part, false));
    SaveAssemblyAs(dir.File("channel.step"));

    // File > Export > Model as Point Cloud at point size 2, the material's voxels.
    const std::string cloud = dir.File("channel.csv");
    auto previous = SetSavePathPrompt([&](wxWindow*, const wxString&, const wxString&, const wxString&,
                                          const wxString&) { return wxString::FromUTF8(cloud); });
    wxTheApp->CallAfter([] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<CreatePointCloudDialog*>(window); dialog && dialog->IsModal()) {
                dialog->pointSizeText->SetValue("2");
                dialog->meshScannerCheck->SetValue(false);  // the voxels of the material
                wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
                dialog->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(press);
            }
    });
    Command(frame->GetMenuBar()->FindMenuItem(_("&File"), _("Model as Point &Cloud...")));
    SetSavePathPrompt(std::move(previous));
    ASSERT_TRUE(boxes.Messages().empty()) << boxes.Messages()[0].text;

    std::set<std::string> ours;
    std::ifstream in(cloud);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "X,Y,Z");
    while (std::getline(in, line)) ours.insert(line);
    // The grid: the parts' bounds widened by a point size, 52 x 22 x 22 voxels.
    ASSERT_TRUE(RunFreeCad(dir, kInsideScript, "ZEBLIN_GRID=-52,-22,-22,2 ZEBLIN_COUNTS=52,22,22"))
        << ReadFileBytes(dir.File("freecad.log"));
    std::set<std::string> theirs;
    std::ifstream inside(dir.File("inside.txt"));
    while (std::getline(inside, line)) theirs.insert(line);
    EXPECT_EQ(theirs.size(), 50u * 20 * 20) << "the whole channel";
    std::vector<std::string> missing, extra;
    std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(), std::back_inserter(missing));
    std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(), std::back_inserter(extra));
    EXPECT_TRUE(missing.empty()) << missing.size() << " voxels FreeCAD finds inside are missing, first "
                                 << missing.front();
    EXPECT_TRUE(extra.empty()) << extra.size() << " voxels are outside for FreeCAD";
}
