#pragma once

#include <wx/event.h>

// The main frame's own command events. All are posted with identifier 0 to the frame's queue and
// handled on the GUI thread; posting is safe from any thread.
wxDECLARE_EVENT(EVT_FIELD_SELECTED, wxCommandEvent);  // extra long: field choice selection
wxDECLARE_EVENT(EVT_LOG_MESSAGE, wxCommandEvent);     // string: text; client data: colour name or null
wxDECLARE_EVENT(EVT_ERROR_MESSAGE, wxCommandEvent);   // string: message
wxDECLARE_EVENT(EVT_LOAD_FINISHED, wxCommandEvent);   // no payload
wxDECLARE_EVENT(EVT_OPEN_DROPPED_FILES,
                wxCommandEvent);                       // client data: new wxArrayString, owned by the handler
wxDECLARE_EVENT(EVT_FOLDER_SELECTED, wxCommandEvent);  // string: folder
wxDECLARE_EVENT(EVT_REDRAW_SCENE, wxCommandEvent);     // no payload
wxDECLARE_EVENT(EVT_PAGE_STATUS, wxCommandEvent);      // client data: page; string: text; extra long: field
wxDECLARE_EVENT(EVT_SYNC_UI, wxCommandEvent);          // no payload

class wxString;

// A colour name with a lifetime of the whole process, for events that carry it as a pointer. The
// same name always gives the same pointer; an empty name gives null. Safe from any thread.
const char* InternColourName(const wxString& colour);

// Posts EVT_SYNC_UI to the frame. Safe from any thread.
void PostSyncUI(wxEvtHandler* frame);
