// The chart commands of the Charts menu: each asks the current scene for its chart.
#include "app/ZeblinFrame.h"
#include "scene/Scene3D.h"

void ZeblinFrame::OnLineChart(wxCommandEvent&) {
    if (Scene3D* scene = GetCurrentScene()) scene->ShowLineChart(0);
}

void ZeblinFrame::OnScatterDiagram(wxCommandEvent&) {
    if (Scene3D* scene = GetCurrentScene()) scene->ShowLineChart(1);
}

void ZeblinFrame::OnDistributionChart(wxCommandEvent&) {
    if (Scene3D* scene = GetCurrentScene()) scene->ShowDistributionChart();
}

void ZeblinFrame::OnParticleHistory(wxCommandEvent&) {
    if (Scene3D* scene = GetCurrentScene()) scene->ShowParticleHistoryChart();
}

void ZeblinFrame::OnTimelineChart(wxCommandEvent&) {
    if (Scene3D* scene = GetCurrentScene()) scene->ShowTimelineChart();
}
