// Commands whose work belongs to later parts of the program (modelling, analysis views, export,
// settings, scene information, view and animation commands). They are in their menus with their
// enabling rules already; until their own files replace these definitions they do nothing.
#include "app/ZeblinFrame.h"

// Save, export and tools.
void ZeblinFrame::OnExportAnalysisData(wxCommandEvent&) {}
void ZeblinFrame::OnPointsToSurface(wxCommandEvent&) {}
void ZeblinFrame::OnRemoveOutliers(wxCommandEvent&) {}

// Scene information.

// Modelling.
void ZeblinFrame::OnEditGeometry(wxCommandEvent&) {}
void ZeblinFrame::OnHollowSolid(wxCommandEvent&) {}
void ZeblinFrame::OnRepairShape(wxCommandEvent&) {}
void ZeblinFrame::OnSubdivideTriangles(wxCommandEvent&) {}
void ZeblinFrame::OnSubdivideFaces(wxCommandEvent&) {}
void ZeblinFrame::OnSubdivideSurfaces(wxCommandEvent&) {}
