#pragma once

#include <memory>

class ExportTemplate;
class wxWindow;

// The question both the part properties and the analysis export ask while a page has no template:
// the "Open Export Template" dialog in the data folder, then the chosen file read. Null after Cancel
// or when the file does not read as a template (the reader has said why).
std::unique_ptr<ExportTemplate> AskForExportTemplate(wxWindow* parent);
