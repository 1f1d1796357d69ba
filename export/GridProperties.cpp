/*
 * Copies a property grid into a plain list that no longer depends on the grid, and searches that
 * list by name.
 */
#include "export/GridProperties.h"

#include <wx/clntdata.h>
#include <wx/propgrid/propgrid.h>

#include "export/PropertyValues.h"

GridProperties ReadGridProperties(const wxPropertyGrid* grid) {
    GridProperties properties;
    if (!grid) return properties;
    for (wxPropertyGridConstIterator it = grid->GetIterator(wxPG_ITERATE_DEFAULT); !it.AtEnd(); ++it) {
        const wxPGProperty* property = *it;
        GridProperty entry;
        entry.name = property->GetName();
        // A property without a value has a null variant, whose type is "null", so it does not
        // count as a bool.
        entry.isBool = property->GetValue().GetType() == "bool";
        entry.text = PropertyValueText(property);
        // The cast gives null without client data and for client data of another class;
        // hasClientText thus tells empty text from none.
        if (const auto* client = dynamic_cast<const wxStringClientData*>(property->GetClientObject())) {
            entry.hasClientText = true;
            entry.clientText = client->GetData();
        }
        properties.push_back(std::move(entry));
    }
    return properties;
}

// The pointer leads into the list and holds only until the list changes.
const GridProperty* FindGridProperty(const GridProperties& properties, const wxString& name) {
    for (const GridProperty& property : properties)
        if (property.name == name) return &property;
    return nullptr;
}
