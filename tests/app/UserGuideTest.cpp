// The user guide read against the program, as a newcomer follows it: its menu paths and the
// accelerators it gives them, the dialog titles it names, the Open dialog's types, the sample data of
// its first steps, and its worked examples (filters, profile rules, an export template) run as printed.
// The keys of the view in its appendix are checked with the Quick Reference's (QuickReferenceTest).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <vtkImageData.h>
#include <wx/choice.h>
#include <wx/propgrid/propgrid.h>
#include <wx/testing.h>

#include "FrameTestSupport.h"
#include "GuideSource.h"
#include "app/OpenDataRules.h"
#include "base/OpenPathPrompt.h"
#include "base/SavePathPrompt.h"
#include "export/EditPartPropertiesDialog.h"
#include "export/ExportAnalysisDataDialog.h"
#include "import/ImageFileReader.h"
#include "import/OpenFileOptionsDialog.h"
#include "platform/KnownFolders.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "support/ExportDialogAnswer.h"

using namespace zeblin::test;

namespace {

const std::string& Guide() {
    static const std::string guide = ReadDocument("UserGuide.ms");
    return guide;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The text of a ".CW" display line as groff prints it: "" is one quote, \e a backslash.
std::string Printed(std::string text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') {
            out += '"';
            ++i;
        } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'e') {
            out += '\\';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The display (.DS to .DE) after the comment `.\" example: <name>`, a line per ".CW" line.
std::string Example(const std::string& name) {
    const std::vector<std::string> lines = Lines(Guide());
    const auto start = std::find(lines.begin(), lines.end(), ".\\\" example: " + name);
    EXPECT_NE(start, lines.end()) << "no example '" << name << "' in the guide";
    std::string text;
    for (auto it = start; it != lines.end() && *it != ".DE"; ++it)
        if (it->rfind(".CW \"", 0) == 0 && it->size() > 5 && it->back() == '"')
            text += Printed(it->substr(5, it->size() - 6)) + "\n";
    return text;
}

// The bold menu paths of the guide (`.B "Menu > Item"`, `.IP "\fBMenu > Item\fP"`), each with the
// accelerator the next line gives it in brackets (empty for none).
std::vector<std::pair<std::string, std::string>> GuideMenuPaths() {
    const std::regex bold(R"re(^\.B "([^"]* > [^"]*)")re");
    const std::regex item(R"re(^\.IP "\\fB([^\\"]* > [^\\"]*)\\fP")re");
    const std::regex accelerator(R"re(^\((Ctrl\+[^)]+|Shift\+F[0-9]+|F[0-9]+|Del)\))re");
    const std::vector<std::string> lines = Lines(Guide());
    std::vector<std::pair<std::string, std::string>> paths;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        if (!std::regex_search(lines[i], m, bold) && !std::regex_search(lines[i], m, item)) continue;
        std::string path = m[1];
        std::smatch a;
        const std::string next = i + 1 < lines.size() ? lines[i + 1] : std::string();
        paths.emplace_back(path, std::regex_search(next, a, accelerator) ? a[1].str() : std::string());
    }
    return paths;
}

// The texts between double quotes of a source, escapes kept as written: from each quote, what
// follows up to the next quote that no backslash escapes; a backslash at a line's end, or a text
// without its closing quote, makes that quote none. Scanned by hand: std::regex takes one stack
// frame per character of a match, which overflows the stack on long spans in a sanitizer build.
std::vector<std::string> QuotedTexts(const std::string& source) {
    std::vector<std::string> texts;
    for (size_t open = source.find('"'); open != std::string::npos; open = source.find('"', open + 1)) {
        size_t at = open + 1;
        while (at < source.size() && source[at] != '"') {
            if (source[at] == '\\') {
                if (at + 1 >= source.size() || source[at + 1] == '\n' || source[at + 1] == '\r') break;
                ++at;
            }
            ++at;
        }
        if (at >= source.size() || source[at] != '"') continue;
        texts.push_back(source.substr(open + 1, at - open - 1));
        open = at;
    }
    return texts;
}

// The string literals of the program's sources (the folders of its subsystems): the texts it can
// show, before translation.
const std::set<std::string>& ProgramTexts() {
    static const std::set<std::string> texts = [] {
        std::set<std::string> found;
        for (const char* folder :
             {"app", "base", "export", "import", "modelling", "platform", "scene", "settings", "views"})
            for (const auto& entry : std::filesystem::directory_iterator(SourceFile(folder))) {
                if (entry.path().extension() != ".cpp") continue;
                for (std::string& text : QuotedTexts(ReadText(entry.path().string())))
                    found.insert(std::move(text));
            }
        return found;
    }();
    return texts;
}

// Whether the program can show the title: one of its texts, or one of its formats with a single "%s"
// filled with another of its texts ("Save %s As" with "Movie").
bool ProgramShows(const std::string& title) {
    const std::set<std::string>& texts = ProgramTexts();
    if (texts.count(title)) return true;
    for (const std::string& format : texts) {
        const size_t at = format.find("%s");
        if (at == std::string::npos || format.find('%', at + 2) != std::string::npos) continue;
        const std::string before = format.substr(0, at), after = format.substr(at + 2);
        if (title.size() <= before.size() + after.size() || title.compare(0, before.size(), before) != 0 ||
            title.compare(title.size() - after.size(), after.size(), after) != 0)
            continue;
        if (texts.count(title.substr(before.size(), title.size() - before.size() - after.size())))
            return true;
    }
    return false;
}

std::string SampleFile(const std::string& name) {
    return ProgramDir() + "/Resources/Samples/" + name;
}

}  // namespace

class UserGuideTest : public ShownFrameTest {
  protected:
    // Opens the files as a time series through File > Open and waits for all of them.
    Scene3D* OpenSeries(const wxArrayString& files) {
        OpenThroughTheMenu(frame, files);
        Scene3D* scene = frame->GetCurrentScene();
        if (!scene || !PumpUntil([&] {
                RunPending();
                return LoadEnded(*scene, files.size());
            }))
            return nullptr;
        return scene;
    }
    // The points the filter box keeps of the current step, as the user enters the expression.
    long long Filtered(Scene3D* scene, const std::string& expression) {
        MessageRecorder boxes;
        frame->filterBox->ChangeValue(wxString::FromUTF8(expression));
        wxCommandEvent enter(wxEVT_TEXT_ENTER, ID_FILTER_BOX);
        frame->OnFilterEnter(enter);
        RunPending();
        for (const RecordedMessage& m : boxes.Messages()) ADD_FAILURE() << expression << ": " << m.text;
        if (!scene->currentObject || !scene->currentObject->filteredDataSet) return -1;
        return scene->currentObject->filteredDataSet->GetNumberOfPoints();
    }
};

TEST_F(UserGuideTest, EveryMenuPathIsAnItemOfTheMenusWithTheAcceleratorTheGuideGivesIt) {
    std::map<std::string, std::string> items;  // path -> accelerator
    for (wxMenuBar* bar : {frame->sceneMenuBar, frame->assemblyMenuBar, frame->textMenuBar})
        for (const auto& [path, accelerator] : MenuBarItems(bar)) items[path] = accelerator;
    std::set<std::string> accelerators;
    for (const auto& [path, accelerator] : items)
        if (!accelerator.empty()) accelerators.insert(accelerator);

    const auto paths = GuideMenuPaths();
    EXPECT_GT(paths.size(), 40u);
    for (const auto& [path, accelerator] : paths) {
        const auto it = items.find(path);
        if (it == items.end()) {
            ADD_FAILURE() << "no menu item '" << path << "'";
            continue;
        }
        if (!accelerator.empty()) {
            EXPECT_EQ(it->second, accelerator) << path;
        }
    }
    // Every accelerator the prose gives in brackets is one of the menus'.
    const std::regex bracketed(R"(\((Ctrl\+[A-Z]|Shift\+F[0-9]+|F[0-9]+|Del)\))");
    const std::string& guide = Guide();
    for (auto it = std::sregex_iterator(guide.begin(), guide.end(), bracketed); it != std::sregex_iterator();
         ++it)
        EXPECT_TRUE(accelerators.count((*it)[1])) << "no menu item has the accelerator " << (*it)[1];
}

TEST(UserGuideTitles, EveryDialogTheGuideNamesIsATitleOfTheProgram) {
    const auto rows = Rows(Guide(), ".DLG");
    EXPECT_GT(rows.size(), 30u);
    for (const auto& args : rows) {
        ASSERT_FALSE(args.empty());
        std::string title = args[0];
        // A title followed by the name of what it shows ("Setup - <profile>").
        if (title.size() > 3 && title.compare(title.size() - 3, 3, " - ") == 0)
            title.resize(title.size() - 3);
        EXPECT_TRUE(ProgramShows(title)) << "the program shows no window '" << title << "'";
    }
}

TEST(UserGuideTitles, TheOpenDialogsTypesAreListedInTheProgramsOrder) {
    std::vector<std::string> listed;
    const std::vector<std::string> lines = Lines(Guide());
    auto it = std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind(".\\\" filters:", 0) == 0; });
    ASSERT_NE(it, lines.end());
    const std::regex quoted("\"([^\"]*)\"");
    for (++it; it != lines.end() && it->rfind("What each extension gives", 0) != 0; ++it)
        for (auto q = std::sregex_iterator(it->begin(), it->end(), quoted); q != std::sregex_iterator(); ++q)
            listed.push_back((*q)[1]);
    std::vector<std::string> shown;
    const wxString filter = DataFileFilter();
    wxArrayString parts = wxSplit(filter, '|', 0);
    for (size_t i = 0; i < parts.size(); i += 2) shown.push_back(parts[i].utf8_string());
    EXPECT_EQ(listed, shown);
}

// The samples of First steps, opened as the guide says: the four steps of the jet with their fields,
// the bracket's three parts by their names, the picture's size.
TEST_F(UserGuideTest, TheSampleDataOpenAsTheFirstStepsDescribeThem) {
    for (const char* name : {"Jet_1.csv", "Jet_4.csv", "Bracket.step", "Rings.png"})
        EXPECT_NE(Guide().find(std::string("\"") + name + "\""), std::string::npos) << name;

    wxArrayString jet;
    for (int step = 1; step <= 4; ++step)
        jet.Add(wxString::FromUTF8(SampleFile("Jet_" + std::to_string(step) + ".csv")));
    Scene3D* series = OpenSeries(jet);
    ASSERT_TRUE(series) << "the jet did not open";
    for (const auto& object : series->objects) EXPECT_EQ(object->dataSet->GetNumberOfPoints(), 1200);
    for (const char* field : {"Velocity", "Temperature", "Pressure"})
        EXPECT_NE(frame->fieldChoice->FindString(field, true), wxNOT_FOUND) << field;

    Scene3D* bracket =
        OpenAssemblyFiles(frame, wxArrayString(1, wxString::FromUTF8(SampleFile("Bracket.step"))), 3);
    ASSERT_TRUE(bracket && bracket != series);
    std::vector<std::string> names;
    for (const auto& part : bracket->objects) names.push_back(part->partName.utf8_string());
    EXPECT_EQ(names, (std::vector<std::string>{"Base", "Post", "Pin"}));

    vtkSmartPointer<vtkImageData> picture = ReadImageFile(wxString::FromUTF8(SampleFile("Rings.png")));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetDimensions()[0], 240);
    EXPECT_EQ(picture->GetDimensions()[1], 160);
}

// The filters the guide prints keep the points it says: on the jet those whose values satisfy the
// expression, and clauses combine from left to right.
TEST_F(UserGuideTest, ThePrintedFiltersKeepThePointsTheGuideSays) {
    for (const char* printed : {".CW \"Velocity > 1.5\"", ".CW \"Velocity > 2.5 and Temperature <= 300\" .",
                                ".CW \"A > 1 or B > 2 and C < 3\"", ".CW \"(A > 1 or B > 2) and C < 3\" ."})
        EXPECT_NE(Guide().find(printed), std::string::npos) << printed;

    // On a step of the jet (the first, which First steps filters; the last, which holds both kinds of
    // particle of the grammar's example), the points counted from its file.
    const struct {
        const char* step;
        const char* expression;
        std::function<bool(float velocity, float temperature)> keeps;
    } cases[] = {
        {"Jet_1.csv", "Velocity > 1.5", [](float v, float) { return v > 1.5f; }},
        {"Jet_4.csv", "Velocity > 2.5 and Temperature <= 300",
         [](float v, float t) { return v > 2.5f && t <= 300; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        const std::string jet = SampleFile(c.step);
        const std::vector<std::string> rows = Lines(ReadText(jet));
        ASSERT_EQ(rows.at(0), "X,Y,Z,Velocity,Temperature,Pressure");
        long long kept = 0;
        for (size_t i = 1; i < rows.size(); ++i) {
            double v[6];
            ASSERT_EQ(
                std::sscanf(rows[i].c_str(), "%lf,%lf,%lf,%lf,%lf,%lf", v, v + 1, v + 2, v + 3, v + 4, v + 5),
                6);
            kept += c.keeps(float(v[3]), float(v[4]));
        }
        ASSERT_GT(kept, 0);
        ASSERT_LT(kept, 1200);
        Scene3D* scene = OpenSeries(wxArrayString(1, wxString::FromUTF8(jet)));
        ASSERT_TRUE(scene);
        EXPECT_EQ(Filtered(scene, c.expression), kept);
    }

    // Every combination of the three clauses, where "or" first and "and" first differ.
    std::string text = "X,Y,A,B,C\n";
    long long leftToRight = 0, andFirst = 0;
    int row = 0;
    for (int a : {0, 2})
        for (int b : {0, 3})
            for (int c : {2, 4}) {
                text += std::to_string(row++) + ",0," + std::to_string(a) + "," + std::to_string(b) + "," +
                        std::to_string(c) + "\n";
                leftToRight += (a > 1 || b > 2) && c < 3;
                andFirst += a > 1 || (b > 2 && c < 3);
            }
    ASSERT_NE(leftToRight, andFirst);
    TempDir dir;
    Scene3D* grid = OpenSeries(wxArrayString(1, wxString::FromUTF8(dir.Write("abc.csv", text))));
    ASSERT_TRUE(grid);
    EXPECT_EQ(Filtered(grid, "A > 1 or B > 2 and C < 3"), leftToRight);
}

// The rules of "ProfileMap.dat" as printed, after the two profiles the example saves and a new start:
// the profile the Open dialog proposes for each file the guide names.
TEST_F(UserGuideTest, ThePrintedProfileRulesProposeTheProfilesTheGuideSays) {
    const std::string data = platform::DataFolder();
    const std::string rules = Example("ProfileMap.dat");
    ASSERT_NE(rules.find("Scans"), std::string::npos) << rules;
    TempDir dir;
    {
        std::FILE* file = std::fopen((data + "/ProfileMap.dat").c_str(), "w");
        ASSERT_TRUE(file);
        std::fputs(rules.c_str(), file);
        std::fclose(file);
    }
    for (const char* name : {"Scans", "Text"}) {
        Profile profile;
        profile.name = name;
        ASSERT_TRUE(profile.SaveToFile(data + "/" + name + ".profile"));
    }
    ZeblinApp::ReadProfileMap();  // as a new start does

    const std::pair<const char*, const char*> cases[] = {{"scan_12.csv", "Scans"},
                                                         {"run.dat", "Text"},
                                                         {"notes.TXT", "Text"},
                                                         {"scan_12.txt", "Text"},
                                                         {"model_a.vtk", "Default"}};
    for (const auto& [file, profile] : cases) {
        SCOPED_TRACE(file);
        EXPECT_NE(Guide().find(std::string("\"") + file + "\""), std::string::npos) << "not in the guide";
        const wxString path = wxString::FromUTF8(dir.Write(file, "X,Y\n0,0\n1,1\n"));
        wxString proposed;
        auto previousFiles = ZeblinFrame::SetOpenFilePrompt(
            [&](wxWindow*, const wxString&, const wxString&, int*, wxArrayString* paths) {
                *paths = wxArrayString(1, &path);
                return true;
            });
        auto previousOptions = ZeblinFrame::SetOptionsPrompt([&](wxDialog* dialog) {
            if (auto* options = dynamic_cast<OpenFileOptionsDialog*>(dialog))
                proposed = options->profileChoice->GetStringSelection();
            return int(wxID_CANCEL);
        });
        Command(ID_OPEN_FILE);
        ZeblinFrame::SetOpenFilePrompt(std::move(previousFiles));
        ZeblinFrame::SetOptionsPrompt(std::move(previousOptions));
        EXPECT_EQ(proposed.utf8_string(), profile);
    }
}

// The template as printed, saved as "Run.export" in the data folder and chosen for an assembly of
// two parts: what Analysis Data asks for, what it writes, and where it keeps the values.
TEST_F(UserGuideTest, ThePrintedTemplateExportsTheLinesTheGuideSays) {
    const std::string data = platform::DataFolder();
    const std::string text = Example("template");
    ASSERT_NE(text.find("<ExportTemplate"), std::string::npos) << text;
    const wxString templatePath = wxString::FromUTF8(data + "/Run.export");
    {
        std::FILE* file = std::fopen(templatePath.utf8_string().c_str(), "w");
        ASSERT_TRUE(file);
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
    TempDir dir;
    wxArrayString files;
    files.Add(wxString::FromUTF8(WriteSphereStl(dir.File("wing.stl"), 12)));
    files.Add(wxString::FromUTF8(WriteSphereStl(dir.File("body.stl"), 12, 3)));
    Scene3D* scene = OpenAssemblyFiles(frame, files);
    ASSERT_TRUE(scene && scene->objects.size() == 2u);

    auto previousOpen = SetOpenPathPrompt(
        [&](wxWindow*, const wxString&, const wxString&, const wxString&) { return templatePath; });
    const wxString output = wxString::FromUTF8(dir.File("run.dat"));
    auto previousSave = SetSavePathPrompt([&](wxWindow*, const wxString&, const wxString&, const wxString&,
                                              const wxString&) { return output; });
    MessageRecorder boxes;
    wxString pointSize, label;
    wxCommandEvent command(wxEVT_MENU, wxID_ANY);
    wxTEST_DIALOG(frame->OnExportAnalysisData(command), AnswerExport([&](ExportAnalysisDataDialog* dialog) {
                      if (wxPGProperty* p = dialog->propertyGrid->GetPropertyByName("General.PointSize")) {
                          pointSize = p->GetValueAsString();
                          label = p->GetLabel();
                      }
                      return int(wxID_OK);
                  }));
    RunPending();
    SetOpenPathPrompt(std::move(previousOpen));
    SetSavePathPrompt(std::move(previousSave));
    ASSERT_TRUE(boxes.Messages().empty()) << boxes.Messages()[0].text;
    EXPECT_EQ(label, "Point size");
    EXPECT_EQ(pointSize, "0.5");

    // Edit Part Properties shows the part's two values.
    ASSERT_TRUE(scene->objects[0]->partPropertiesDialog);
    wxPropertyGrid* part = scene->objects[0]->partPropertiesDialog->propertyGrid;
    for (const char* name : {"density", "kind"}) EXPECT_TRUE(part->GetPropertyByName(name)) << name;

    // "# points" and their number, one row per point: its number, x, y, z, density and kind.
    const std::vector<std::string> lines = Lines(ReadFileBytes(output.utf8_string()));
    ASSERT_GT(lines.size(), 3u);
    const size_t points = lines.size() - 2;
    EXPECT_EQ(lines.front(), "# points " + std::to_string(points));
    EXPECT_EQ(lines.back(), "# end");
    for (size_t i = 1; i <= points; ++i) {
        std::istringstream row(lines[i]);
        long id = 0;
        double x, y, z, density;
        int kind = -1;
        ASSERT_TRUE(row >> id >> x >> y >> z >> density >> kind) << lines[i];
        EXPECT_EQ(id, long(i));
        EXPECT_EQ(density, 1000);
        EXPECT_EQ(kind, 0);
    }
    // The values kept under the template's name.
    EXPECT_NE(ReadFileBytes(data + "/Run/Run.config").find("General.PointSize=0.5"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_regular_file(data + "/Run/parts/" +
                                                 scene->objects[0]->partName.utf8_string() + ".config"));
}
