#pragma once

#include <vector>

#include <wx/string.h>

class wxPropertyGrid;

// What the case writers read of a property grid: each property's name, whether its value is a bool,
// its text as the saved values keep it ("1" or "0" for a bool, a real with "." whatever the user's
// language, else the text the grid shows) and the client text the export dialog attached to it.
// Reading the grid once into this list keeps the writers free of the dialogs that own the grids.
struct GridProperty {
    wxString name;
    bool isBool = false;
    wxString text;
    bool hasClientText = false;
    wxString clientText;
};

using GridProperties = std::vector<GridProperty>;

// Every property of the grid in grid order, hidden ones included, categories not; none for no grid.
GridProperties ReadGridProperties(const wxPropertyGrid* grid);

// The first property of that name (compared exactly), or null.
const GridProperty* FindGridProperty(const GridProperties& properties, const wxString& name);
