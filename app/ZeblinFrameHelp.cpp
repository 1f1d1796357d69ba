// The Help menu's documents and the viewers of PDF and HTML files.
#include <wx/intl.h>

#include "app/HelpDocuments.h"
#include "app/ZeblinApp.h"
#include "app/ZeblinFrame.h"

void ZeblinFrame::OnDocumentation(wxCommandEvent&) {
    // A translation may name a guide of its own.
    OpenHelpDocument(true, _("Zeblin_User_Guide.pdf"));
}

void ZeblinFrame::OnQuickReference(wxCommandEvent&) {
    OpenHelpDocument(true, _("Zeblin_Quick_Reference.pdf"));
}

void ZeblinFrame::OnReleaseNotes(wxCommandEvent&) {
    OpenHelpDocument(false, "ReleaseNotes.pdf");
}

void ZeblinFrame::OpenHelpDocument(bool perLanguage, const wxString& name) {
    ZeblinApp& app = wxGetApp();
    const wxString language = app.locale ? app.locale->GetCanonicalName() : wxString();
    OpenPdfFile(HelpDocumentPath(app.GetExeFolder(), language, perLanguage, name));
}

void ZeblinFrame::OpenPdfFile(const wxString& path) {
    OpenPdfWithViewer(this, path);
}

void ZeblinFrame::OpenHtmlFile(const wxString& path) {
    OpenHtmlWithViewer(this, path);
}
