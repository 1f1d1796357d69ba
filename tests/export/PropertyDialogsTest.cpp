/*
 * Builds export templates from short XML texts, opens the two property dialogs on them and checks
 * the entries, start values and buttons. A template passes through ReadTemplate, a dialog fills
 * its property grid from the prompted fields, and the tests read the grid back by name or through
 * Entries. The export dialog puts the category in front of each name, as in "General.f", while the
 * part dialog uses the bare name. Buttons are pressed by sending their events; for a modal dialog
 * the press is queued before ShowModal, which does not return until the dialog closes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/clntdata.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>

#include "PropertyTestSupport.h"
#include "export/EditPartPropertiesDialog.h"
#include "export/ExportAnalysisDataDialog.h"
#include "export/PropertyValues.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"

using namespace zeblin::test;
using namespace zeblin::test::exporting;

namespace {

// The root element has no attributes here; a test that needs a format writes its own root.
std::string Template(const std::string& body) {
    return "<ExportTemplate>" + body + "</ExportTemplate>";
}

// Names of the grid's entries in grid order, categories as "[caption]".
std::vector<std::string> Entries(wxPropertyGrid* grid) {
    // Walking the grid keeps properties that share a name as separate entries, where a lookup by
    // name would give only one of them.
    std::vector<std::string> names;
    for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it) {
        wxPGProperty* p = *it;
        names.push_back(p->IsCategory() ? "[" + p->GetLabel().utf8_string() + "]"
                                        : p->GetName().utf8_string());
    }
    return names;
}

TEST(PropertyDialogsTest, ExportDialogNamesPropertiesByCategoryAndShowsOnlyLinesItHas) {
    ZEBLIN_REQUIRE_DISPLAY();
    TempDir dir;
    // In the first case "quiet" is missing from the list as it has no prompt, and "v" because it
    // belongs to the parts, which this dialog does not show. A category without a title takes the
    // element's name. In the last case there is no General element, which still gives an empty
    // caption, and a Trailer line without fields is enough for "[Trailer]".
    const struct {
        std::string body;
        std::vector<std::string> entries;
    } cases[] = {
        {"<General title=\"Run\"><Field name=\"gridSize\" type=\"real\" prompt=\"y\"/><Field name=\"quiet\"/>"
         "</General><Header title=\"Top\"><Line><Field name=\"x\" prompt=\"y\"/><Field name=\"x\" "
         "prompt=\"y\"/>"
         "</Line></Header><Model><Section><Values><Line><Field name=\"v\" "
         "prompt=\"y\"/></Line></Values></Section>"
         "</Model><Trailer title=\"End\"><Line><Field name=\"y\" prompt=\"y\"/></Line></Trailer>",
         {"[Run]", "General.gridSize", "[Top]", "Header.x", "Header.x", "[End]", "Trailer.y"}},
        // No prompted General field still gives the category; no Header lines give none.
        {"<General><Field name=\"quiet\"/></General>", {"[General]"}},
        {"<Header/><Trailer><Line/></Trailer>", {"[]", "[Trailer]"}},
    };
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "export");
    for (const auto& c : cases) {
        auto t = ReadTemplate(dir, "t.export", Template(c.body));
        // The dialog gets a plain pointer, so the template in t has to outlive it; both end with
        // each round of the loop, t last.
        ExportAnalysisDataDialog dialog(frame, 10000, "Export Analysis Data", t.get(), nullptr);
        // This constructor turns the parts off, whereas a default-constructed dialog starts with
        // them on.
        EXPECT_FALSE(dialog.showParts);
        EXPECT_EQ(Entries(dialog.propertyGrid), c.entries) << c.body;
        EXPECT_NE(dialog.FindWindow(wxID_OK), nullptr);
        EXPECT_NE(dialog.FindWindow(wxID_CANCEL), nullptr);
    }
    frame->Destroy();
}

TEST(PropertyDialogsTest, ShowPartsAddsACategoryPerPartAndSection) {
    ZEBLIN_REQUIRE_DISPLAY();
    TempDir dir;
    // Two sections with one prompted field each, so every part should list v and then w.
    auto t =
        ReadTemplate(dir, "t.export",
                     Template("<Model><Section><Values><Line><Field name=\"v\" prompt=\"y\"/></Line></Values>"
                              "</Section><Section><Values><Line><Field name=\"w\" prompt=\"y\"/></Line>"
                              "</Values></Section></Model>"));
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "export");
    {
        vtkNew<vtkContextView> view;
        Scene3D scene(frame, std::make_shared<Profile>(), view.Get());
        // The caption is made of the part's place in the scene, counted from 1, and the file name
        // without its last extension: "body.part.stl" as the second object gives
        // "Part#2-body.part".
        for (const char* file : {"/d/wing.stl", "/d/body.part.stl"}) {
            auto object = std::make_shared<SceneData>(&scene);
            object->sourceFile = wxFileName(file);
            scene.objects.push_back(object);
        }
        // Two-step creation: the members are set first and Create then builds the grid from them.
        // The dialog is declared after the scene it points to and so is destroyed before it.
        ExportAnalysisDataDialog dialog;
        EXPECT_TRUE(dialog.showParts && dialog.showGeneral && !dialog.exportTemplate && !dialog.scene);
        dialog.exportTemplate = t.get();
        dialog.scene = &scene;
        // Leaves out the General category, whose empty caption "[]" would otherwise show for a
        // template without that element.
        dialog.showGeneral = false;
        ASSERT_TRUE(dialog.Create(frame, wxID_ANY, "Export"));
        // Each section appends its category again; the grid merges categories of one name.
        EXPECT_EQ(
            Entries(dialog.propertyGrid),
            (std::vector<std::string>{"[Part#1-wing]", "Part#1-wing.v", "Part#1-wing.w", "[Part#2-body.part]",
                                      "Part#2-body.part.v", "Part#2-body.part.w"}));
    }
    frame->Destroy();
}

TEST(PropertyDialogsTest, FieldsBecomePropertiesWithTheirStartValues) {
    ZEBLIN_REQUIRE_DISPLAY();
    TempDir dir;
    // A choice lists pairs of label and number, and the first usable pair is the start:
    // "Off;x;On;1" loses Off because x is no number, and "Off;0;On" loses the On that has none.
    // The other types read a leading number and ignore the rest, so " 42abc" is 42 and "abc" is 0.
    // A bool is no exception: "true" counts as 0 and " 2x" as 1. An int that is too large stops at
    // 2147483647.
    const struct {
        const char* type;
        const char* value;
        const char* shown;                 // PropertyValueText
        std::vector<std::string> choices;  // labels offered
    } cases[] = {
        {"choice", "Off;0;On;1", "Off", {"Off", "On"}},
        {"choice", "Off;x;On;1", "On", {"On"}},
        {"choice", "Off;0;On", "Off", {"Off"}},
        {"choice", "A;5;B;7", "A", {"A", "B"}},
        {"choice", "Off;;On:1:", "On", {"On"}},
        {"bool", "true", "0", {}},
        {"bool", "1", "1", {}},
        {"bool", " 2x", "1", {}},
        {"int", " 42abc", "42", {}},
        {"int", "-3", "-3", {}},
        {"int", "99999999999", "2147483647", {}},
        {"real", "1.5", "1.5", {}},
        {"real", "2.5e1 m", "25", {}},
        {"real", "abc", "0", {}},
        {"string", "W\xc3\xa4rme", "W\xc3\xa4rme", {}},
        {"file", "/tmp/a b.txt", "/tmp/a b.txt", {}},
    };
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "fields");
    // German uses a decimal comma, yet "1.5" has to be read and shown with a point under both
    // locales.
    for (const char* language : {"en_US.utf8", "de_DE.utf8"}) {
        ScopedNumericLocale locale(language);
        ASSERT_TRUE(locale.Ok());
        for (const auto& c : cases) {
            // The same field stands once under General and once in a section's Values, so one
            // template feeds both dialogs and they can be held to the same expectations.
            auto t = ReadTemplate(
                dir, "t.export",
                Template(std::string("<General><Field name=\"f\" prompt=\"y\" type=\"") + c.type +
                         "\" value=\"" + c.value +
                         "\" description=\"Help\" data-extra=\"bc\"/>"
                         "</General><Model><Section><Values><Line><Field name=\"f\" prompt=\"y\" "
                         "type=\"" +
                         c.type + "\" value=\"" + c.value +
                         "\" data-extra=\"bc\"/>"
                         "</Line></Values></Section></Model>"));
            ExportAnalysisDataDialog exportDialog(frame, wxID_ANY, "Export", t.get(), nullptr);
            EditPartPropertiesDialog partDialog(nullptr, t, frame, wxID_ANY, "Part");
            wxPGProperty* general = exportDialog.propertyGrid->GetPropertyByName("General.f");
            wxPGProperty* bare = partDialog.propertyGrid->GetPropertyByName("f");
            ASSERT_TRUE(general && bare) << c.type << " " << c.value;
            for (wxPGProperty* p : {general, bare}) {
                EXPECT_EQ(PropertyValueText(p).utf8_string(), c.shown)
                    << language << " " << c.type << " " << c.value;
                std::vector<std::string> labels;
                // Labels are collected for choice fields only, as a wxWidgets bool property has
                // choices of its own that would not match the empty list.
                if (std::string(c.type) == "choice")
                    for (unsigned i = 0; i < p->GetChoices().GetCount(); ++i)
                        labels.push_back(p->GetChoices().GetLabel(i).utf8_string());
                EXPECT_EQ(labels, c.choices) << c.value;
            }
            // data-extra is the export dialog's client text alone; the help text goes to both.
            auto* extra = dynamic_cast<wxStringClientData*>(general->GetClientObject());
            // Fatal, because the next line reads through the pointer; the cast gives null both for
            // absent client data and for data of another class.
            ASSERT_NE(extra, nullptr);
            EXPECT_EQ(extra->GetData(), "bc");
            EXPECT_EQ(bare->GetClientObject(), nullptr);
            EXPECT_EQ(general->GetHelpString(), "Help");
            if (std::string(c.type) == "bool") {
                EXPECT_TRUE(general->HasFlag(wxPG_PROP_USE_CHECKBOX));
            }
        }
    }
    frame->Destroy();
}

TEST(PropertyDialogsTest, PartDialogHasBareNamesFourButtonsAndOkAlwaysEnabled) {
    ZEBLIN_REQUIRE_DISPLAY();
    TempDir dir;
    // The field "bc" is prompted in two sections, "g" belongs to General and "n" has no prompt, so
    // only "bc" should appear, once for each section.
    auto t = ReadTemplate(
        dir, "t.export",
        Template("<General><Field name=\"g\" prompt=\"y\"/></General><Model>"
                 "<Section><Values><Line><Field name=\"bc\" prompt=\"y\"/><Field name=\"n\"/></Line>"
                 "</Values></Section><Section><Values><Line><Field name=\"bc\" prompt=\"y\"/>"
                 "</Line></Values></Section></Model>"));
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "part");
    auto* dialog =
        new EditPartPropertiesDialog(nullptr, t, frame, 10000, "Edit Part Properties: P (Subitem 0)");
    // No captions and no merging: the same name from two sections stays as two entries.
    EXPECT_EQ(Entries(dialog->propertyGrid), (std::vector<std::string>{"bc", "bc"}));
    // Load goes by the stock ID of Apply, so code looking for it must use wxID_APPLY; Reset has
    // the plain number 6001.
    const struct {
        int id;
        const char* label;
    } buttons[] = {{wxID_OK, "&OK"}, {wxID_CANCEL, "&Cancel"}, {wxID_APPLY, "&Load"}, {6001, "&Reset"}};
    for (const auto& b : buttons) {
        auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(b.id));
        ASSERT_NE(button, nullptr) << b.label;
        EXPECT_EQ(button->GetLabel(), b.label);
    }
    wxWindow* ok = dialog->FindWindow(wxID_OK);
    // UpdateWindowUI sends the button an update event at once, without waiting for idle time. The
    // button being enabled afterwards shows that handling the event undoes the Disable.
    ok->Disable();
    ok->UpdateWindowUI();
    EXPECT_TRUE(ok->IsEnabled());

    // Shown for real: Cancel leaves okPressed, OK without any edit sets it.
    for (const auto& [button, pressed] : {std::pair{wxID_CANCEL, false}, std::pair{wxID_OK, true}}) {
        // A plain copy, since a C++17 lambda cannot portably capture a name from a structured
        // binding.
        const int id = button;
        // Queued before ShowModal and run by the event loop it starts; a call placed after
        // ShowModal would come too late to close the dialog.
        dialog->CallAfter([dialog, id] {
            wxCommandEvent click(wxEVT_BUTTON, id);
            click.SetEventObject(dialog->FindWindow(id));
            dialog->FindWindow(id)->GetEventHandler()->ProcessEvent(click);
        });
        EXPECT_EQ(dialog->ShowModal(), id);
        // One dialog is shown twice, with Cancel first while okPressed still has its initial
        // false; after OK the flag would already be set.
        EXPECT_EQ(dialog->okPressed, pressed);
    }
    // A default-constructed dialog has no grid until it is created, and its pointers and flags
    // start out empty.
    EditPartPropertiesDialog empty;
    EXPECT_FALSE(empty.exportTemplate || empty.part || empty.propertyGrid || empty.loaded || empty.okPressed);
    dialog->Destroy();
    frame->Destroy();
}

TEST(PropertyDialogsTest, OkOfAnOpenFOAMPartRefusesLevelsTheCaseCannotTakeNamingTheProperty) {
    ZEBLIN_REQUIRE_DISPLAY();
    TempDir dir;
    // Both level fields are prompted, so they are in the grid and can be changed there; only the
    // format around this body differs between the cases.
    const std::string values =
        "<Model><Section><Values><Line><Field name=\"surfaceRefinementLevels\" value=\"(1 2)\" "
        "prompt=\"y\"/><Field name=\"volumeRefinementLevels\" value=\"\" prompt=\"y\"/>"
        "</Line></Values></Section></Model>";
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "part");
    // The parentheses may be left out as a pair, so "1 2" passes, but "(1 2" with only one is
    // refused. An empty volume value is accepted, and a distance may be written as 1e15 while the
    // level after it must be a whole number.
    const struct {
        const char* format;
        const char* surface;
        const char* volume;
        const char* error;  // null: OK closes the dialog
    } cases[] = {
        {"OpenFOAM", "(1 2)", "", nullptr},
        {"OpenFOAM", "1 2", "(1e15 3)", nullptr},
        {"OpenFOAM", "(1 2", "",
         "The value '(1 2' of surfaceRefinementLevels is not two whole numbers, the "
         "lowest and the highest level, such as (1 2)."},
        {"OpenFOAM", "1 2", "(1e15 x)",
         "The value '(1e15 x)' of volumeRefinementLevels is not a distance and a whole level, such as "
         "(1e15 2)."},
        {"Particles", "(1 2", "x", nullptr},  // the names mean nothing to a plain data file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.surface + " " + c.volume);
        auto t = ReadTemplate(
            dir, "t.export",
            std::string("<ExportTemplate format=\"") + c.format + "\">" + values + "</ExportTemplate>");
        auto* dialog = new EditPartPropertiesDialog(nullptr, t, frame, 10000, "Part");
        // The values are entered in the grid, as a user would edit them, so the check has to look
        // at the grid and not at the template's own values.
        dialog->propertyGrid->SetPropertyValue("surfaceRefinementLevels", wxString(c.surface));
        dialog->propertyGrid->SetPropertyValue("volumeRefinementLevels", wxString(c.volume));
        // In place before the dialog opens, so that the error raised by OK is recorded during
        // ShowModal.
        MessageRecorder messages;
        // Shown for real; OK that is refused leaves the dialog up, which Cancel then closes.
        dialog->CallAfter([dialog] {
            for (int id : {wxID_OK, wxID_CANCEL}) {
                // An accepted OK has already ended the modal loop, so the Cancel that follows must
                // not be sent. For "(1 2" the dialog is still modal after OK, and Cancel then ends
                // it with wxID_CANCEL.
                if (!dialog->IsModal()) return;
                wxCommandEvent click(wxEVT_BUTTON, id);
                click.SetEventObject(dialog->FindWindow(id));
                dialog->FindWindow(id)->GetEventHandler()->ProcessEvent(click);
            }
        });
        EXPECT_EQ(dialog->ShowModal(), c.error ? wxID_CANCEL : wxID_OK);
        EXPECT_EQ(dialog->okPressed, c.error == nullptr);
        // Fatal, because the checks below read the first message; it also shows that an accepted
        // OK reports nothing.
        ASSERT_EQ(messages.Messages().size(), c.error ? 1u : 0u);
        if (c.error) {
            EXPECT_EQ(messages.Messages()[0].text, wxString::FromUTF8(c.error));
            EXPECT_EQ(messages.Messages()[0].caption, "Error");
            // The value at fault is the one selected.
            ASSERT_TRUE(dialog->propertyGrid->GetSelection());
            // Neither property name contains the other, so finding the selected name in the
            // message proves that the right one of the two is selected.
            EXPECT_TRUE(
                wxString::FromUTF8(c.error).Contains(dialog->propertyGrid->GetSelection()->GetName()));
        }
        dialog->Destroy();
    }
    frame->Destroy();
}

TEST(PropertyDialogsTest, LoadAndResetButtons) {
    ZEBLIN_REQUIRE_DISPLAY();
    ScopedXdgDirs xdg;
    TempDir dir;
    // The field "level" occurs three times with different values: 5 in the Header, 1 in Values and
    // 9 in the Trailer. Only the one in Values is prompted, so the grid has a single "level", and
    // its value tells which of the three was applied last.
    auto t = ReadTemplate(
        dir, "Case.export",
        Template(
            "<Model><Section><Header><Line><Field name=\"level\" type=\"int\" value=\"5\"/></Line></Header>"
            "<Values><Line><Field name=\"wall\" type=\"bool\" value=\"true\" prompt=\"y\"/>"
            "<Field name=\"kind\" type=\"choice\" value=\"1;10;2;20\" prompt=\"y\"/>"
            "<Field name=\"side\" type=\"choice\" value=\"left;0;right;1\" prompt=\"y\"/>"
            "<Field name=\"level\" type=\"int\" value=\"1\" prompt=\"y\"/></Line></Values>"
            "<Trailer><Line><Field name=\"level\" type=\"int\" value=\"9\"/></Line></Trailer></Section>"
            "</Model>"));
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "part");
    auto part = std::make_shared<SceneData>(nullptr);
    // The name is set before the dialog is made, and the save further down uses the same name, so
    // that Load can find the values of this part.
    part->partName = "Wall.1";
    auto* dialog = new EditPartPropertiesDialog(part, t, frame, 10000, "Part");
    wxPropertyGrid* grid = dialog->propertyGrid;
    // Reads the four properties in a fixed order, so each expected list means wall, kind, side,
    // level.
    auto values = [grid] {
        std::vector<std::string> texts;
        for (const char* name : {"wall", "kind", "side", "level"})
            texts.push_back(PropertyValueText(grid->GetPropertyByName(name)).utf8_string());
        return texts;
    };
    // The event goes straight to the dialog's handler, so these buttons can be tested without
    // showing the dialog.
    auto press = [dialog](int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        dialog->GetEventHandler()->ProcessEvent(click);
    };
    EXPECT_EQ(values(), (std::vector<std::string>{"0", "1", "left", "1"}));  // a new dialog's start

    // Moves one value away from its start, to show that a Load which finds nothing leaves the grid
    // alone.
    grid->SetPropertyValue("side", 1);
    {
        // Kept to this block so that its line does not mix with those of the second recorder
        // below, which must stay empty.
        LogRecorder log;
        press(wxID_APPLY);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].text, "No properties loaded.");
        EXPECT_EQ(values(), (std::vector<std::string>{"0", "1", "right", "1"}));
    }
    press(6001);  // the trailer's level comes last
    // Reset does not simply return to the start: wall goes from 0 to 1, kind from "1" to "2" and
    // level from 1 to 9, while side goes back from "right" to "left".
    EXPECT_EQ(values(), (std::vector<std::string>{"1", "2", "left", "9"}));
    ASSERT_TRUE(SavePropertyValues(true, *t, part->partName, grid));
    press(6001);
    // Changed after saving, so the 9 seen after Load can only come from the saved values.
    grid->SetPropertyValue("level", 3);
    LogRecorder log;
    press(wxID_APPLY);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(values(), (std::vector<std::string>{"1", "2", "left", "9"}));
    // The flag stays false even after a Load that succeeded, so it cannot be used to tell whether
    // the button found values.
    EXPECT_FALSE(dialog->loaded);
    dialog->Destroy();
    frame->Destroy();
}

}  // namespace
