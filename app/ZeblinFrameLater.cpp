// Commands whose work belongs to later parts of the program (modelling, analysis views, export,
// settings, scene information, view and animation commands). They are in their menus with their
// enabling rules already; until their own files replace these definitions they do nothing.
#include "app/ZeblinFrame.h"

// Save, export and tools.
void ZeblinFrame::OnExportAnalysisData(wxCommandEvent&) {}
void ZeblinFrame::OnModelAsPointCloud(wxCommandEvent&) {}
void ZeblinFrame::OnSaveSelectedPointData(wxCommandEvent&) {}
void ZeblinFrame::OnSaveAssemblyAs(wxCommandEvent&) {}
void ZeblinFrame::OnSaveProfile(wxCommandEvent&) {}
void ZeblinFrame::OnSettings(wxCommandEvent&) {}
void ZeblinFrame::OnPointsToSurface(wxCommandEvent&) {}
void ZeblinFrame::OnRemoveOutliers(wxCommandEvent&) {}

// Scene information.

// Modelling.
void ZeblinFrame::OnInsertExtrusion(wxCommandEvent&) {}
void ZeblinFrame::OnInsertRevolution(wxCommandEvent&) {}
void ZeblinFrame::OnDuplicate(wxCommandEvent&) {}
void ZeblinFrame::OnSelectByGroupName(wxCommandEvent&) {}
void ZeblinFrame::OnSetObjectColor(wxCommandEvent&) {}
void ZeblinFrame::OnDelete(wxCommandEvent&) {}
void ZeblinFrame::OnEditGeometry(wxCommandEvent&) {}
void ZeblinFrame::OnDifference(wxCommandEvent&) {}
void ZeblinFrame::OnDifferenceCutOnly(wxCommandEvent&) {}
void ZeblinFrame::OnIntersect(wxCommandEvent&) {}
void ZeblinFrame::OnUnion(wxCommandEvent&) {}
void ZeblinFrame::OnSplitCompounds(wxCommandEvent&) {}
void ZeblinFrame::OnHollowSolid(wxCommandEvent&) {}
void ZeblinFrame::OnRepairShape(wxCommandEvent&) {}
void ZeblinFrame::OnSubdivideTriangles(wxCommandEvent&) {}
void ZeblinFrame::OnSubdivideFaces(wxCommandEvent&) {}
void ZeblinFrame::OnSubdivideSurfaces(wxCommandEvent&) {}

// View and animation.
void ZeblinFrame::OnParticleHistory(wxCommandEvent&) {}
void ZeblinFrame::OnTimelineChart(wxCommandEvent&) {}
