#pragma once

#include <memory>

#include <wx/string.h>

class ExportTemplate;
class wxWindow;

// Where the template dialog starts: the data folder when it holds a template ("*.export"), else the
// program folder's "Resources" with the sample templates (the data folder when that is missing).
wxString ExportTemplateFolder();

// The question both the part properties and the analysis export ask while a page has no template:
// the "Open Export Template" dialog in ExportTemplateFolder, then the chosen file read. Null after
// Cancel or when the file does not read as a template (the reader has said why).
std::unique_ptr<ExportTemplate> AskForExportTemplate(wxWindow* parent);
