#pragma once

// Parts with property grids and export grids for the tests of the OpenFOAM case writer.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <vtkPolyData.h>
#include <wx/clntdata.h>
#include <wx/frame.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "ExportTestSupport.h"
#include "export/EditPartPropertiesDialog.h"
#include "scene/SceneData.h"

namespace zeblin::test::openfoam {

// A property of a grid: text, bool ("true"/"false" with isBool) or real; an optional client text.
struct Prop {
    std::string name;
    std::string value;
    enum Kind { Text, Bool, Real } kind = Text;
    const char* clientText = nullptr;
};

inline void AddProps(wxPropertyGrid* grid, const std::vector<Prop>& props) {
    for (const Prop& p : props) {
        const wxString name = wxString::FromUTF8(p.name);
        wxPGProperty* property = nullptr;
        if (p.kind == Prop::Bool)
            property = new wxBoolProperty(name, name, p.value == "true");
        else if (p.kind == Prop::Real)
            property = new wxFloatProperty(name, name, std::stod(p.value));
        else
            property = new wxStringProperty(name, name, wxString::FromUTF8(p.value));
        if (p.clientText) property->SetClientObject(new wxStringClientData(wxString::FromUTF8(p.clientText)));
        grid->Append(property);
    }
}

// A frame owning the export grid and the part dialogs; the parts hold their dialogs until it goes.
class CaseFixture {
  public:
    CaseFixture() {
        frame = new wxFrame(nullptr, wxID_ANY, "case");
        general = new wxPropertyGrid(frame, wxID_ANY);
    }
    ~CaseFixture() {
        for (auto& part : parts) part->partPropertiesDialog = nullptr;
        frame->Destroy();
    }
    CaseFixture(const CaseFixture&) = delete;
    CaseFixture& operator=(const CaseFixture&) = delete;

    // A part of the surface with a property dialog holding the properties (none: no dialog at all).
    std::shared_ptr<SceneData> AddPart(const std::string& name, vtkPolyData* surface,
                                       const std::vector<Prop>& props, bool dialog = true) {
        auto part = MakeObject(surface, name);
        if (dialog) {
            auto* d = new EditPartPropertiesDialog(part, nullptr, frame, wxID_ANY, "Part");
            part->partPropertiesDialog = d;
            AddProps(d->propertyGrid, props);
        }
        parts.push_back(part);
        return part;
    }

    wxFrame* frame = nullptr;
    wxPropertyGrid* general = nullptr;
    std::vector<std::shared_ptr<SceneData>> parts;
};

}  // namespace zeblin::test::openfoam
