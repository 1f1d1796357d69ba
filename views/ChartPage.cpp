/*
 * Carries a chart command from its setup dialog to a finished page. The dialog helpers build and
 * show the dialog, and AskChartSetup refreshes the filtered sets once it is accepted.
 * ChartPageBuilder then creates the view, page and chart in its constructor, takes axes, legend
 * and series in later calls, and ends with Finish, which connects the keyboard and renders. When
 * the host gives no page, chart_ stays null and those later calls do nothing.
 */
#include "views/ChartPage.h"

#include <climits>
#include <cstdlib>

#include <vtkAxis.h>
#include <vtkCallbackCommand.h>
#include <vtkChartLegend.h>
#include <vtkChartXY.h>
#include <vtkCommand.h>
#include <vtkContextScene.h>
#include <vtkContextView.h>
#include <vtkPlot.h>
#include <vtkPlotPoints.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTable.h>
#include <vtkTextProperty.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "base/AppBase.h"
#include "scene/FieldInfo.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"
#include "scene/ScenePanel.h"
#include "views/ViewCapture.h"

namespace {

// The function-local static is shared by SetChartSetupPrompt and ShowChartSetup; while it is
// empty, dialogs are shown modally.
ChartSetupPrompt& CurrentPrompt() {
    static ChartSetupPrompt prompt;
    return prompt;
}

// The red, green and blue of a profile colour.
struct Rgb3 {
    double v[3];
};
Rgb3 RgbOf(const ProfileColor& c) {
    return {{c[0], c[1], c[2]}};
}

}  // namespace

ChartSetupPrompt SetChartSetupPrompt(ChartSetupPrompt prompt) {
    // The old prompt is moved out before the new one is assigned, so the caller can put it back
    // later.
    ChartSetupPrompt previous = std::move(CurrentPrompt());
    CurrentPrompt() = std::move(prompt);
    return previous;
}

int ShowChartSetup(wxDialog* dialog) {
    if (!dialog) return wxID_CANCEL;
    if (CurrentPrompt()) return CurrentPrompt()(dialog);
    return dialog->ShowModal();
}

bool CreateChartSetupDialog(wxDialog& dialog, wxWindow* parent, const wxString& caption,
                            const std::function<void()>& createControls) {
    dialog.SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    // The qualified call reaches the base window creation directly, whatever Create the dialog's
    // own class declares.
    if (!dialog.wxDialog::Create(parent, 10000, caption, wxDefaultPosition, wxDefaultSize,
                                 wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL,
                                 "dialog"))
        return false;
    if (createControls) createControls();
    // Has to follow createControls, which sets the sizer. It fits the dialog to its contents and
    // makes that its minimum size, so centring afterwards uses the final size.
    if (dialog.GetSizer()) dialog.GetSizer()->SetSizeHints(&dialog);
    dialog.Centre(wxBOTH);
    return true;
}

void AddChartSetupButtons(wxDialog& dialog, wxBoxSizer* top) {
    auto* buttons = new wxStdDialogButtonSizer;
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 8);
    auto* ok = new wxButton(&dialog, wxID_OK, _("&OK"), wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "button");
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(&dialog, wxID_CANCEL, _("&Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    // Realize arranges the buttons in the platform's usual order, so it comes after both have been
    // added.
    buttons->Realize();
}

int LeadingInteger(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // "12abc" gives 12 and an empty text 0. Where long has 64 bits, 99999999999 fits it but not an
    // int, so the checks below clamp it to INT_MAX instead of letting the cast change it.
    const long value = std::strtol(utf8.data(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::vector<std::string> ChartFieldNames(const SceneData& step) {
    std::vector<std::string> names;
    // A step without a field table yields an empty list.
    if (step.fieldTable)
        for (const auto& entry : *step.fieldTable) names.push_back(entry.first);
    return names;
}

wxString ChartTitleText(const SceneData& step, const std::string& filterText) {
    const wxString base = step.sourceFile.GetName();
    if (filterText.empty()) return base;
    return wxString::Format("%s\n%s", base, wxString::FromUTF8(filterText));
}

bool AskChartSetup(Scene3D& scene, const SceneData& step, wxDialog* dialog, wxTextCtrl* titleText) {
    if (titleText) titleText->SetValue(ChartTitleText(step, scene.FilterText()));
    // Fitted again here because the lists and the title may have been filled after the dialog was
    // created.
    dialog->Fit();
    if (ShowChartSetup(dialog) != wxID_OK) {
        // After a false return the caller must not touch the dialog or its controls again.
        dialog->Destroy();
        return false;
    }
    scene.ReapplyFilter();
    return true;
}

// If "Speed" is already used, a field named v2 that is also displayed as "Speed" gets "Speed
// (v2)". Call it once per column with the same set, since each call records the name it returns.
std::string UniqueChartColumnName(const FieldInfo& field, std::set<std::string>& used) {
    std::string name = field.GetDisplayName();
    if (used.count(name)) name += " (" + field.name + ")";
    used.insert(name);
    return name;
}

int ChartMarkerStyle(int series) {
    // Series 0 gives 2 (plus) and series 3 gives 5 (diamond); series 4 wraps to 0, which draws no
    // marker, and series 5 gives 1 (cross).
    return (series + 2) % 6;
}

ChartPageBuilder::ChartPageBuilder(Scene3D& source, const wxString& pageTitle, const wxString& chartTitle)
    : source_(source), view_(vtkSmartPointer<vtkContextView>::New()) {
    const Profile* profile = source.profile.get();
    // The profile may be null, so each style read in this class has a fallback value.
    const Rgb3 background = RgbOf(profile ? profile->ChartBackgroundColor : ProfileColor{0.9, 0.9, 0.9, 1});
    view_->GetRenderer()->SetBackground(background.v[0], background.v[1], background.v[2]);

    // Used when the source scene has no panel to take a size from.
    wxSize size(640, 480);
    if (source.panel) size = source.panel->GetClientSize();
    if (source.frame) page_ = source.frame->CreateChartPage(view_, source.profile, pageTitle, size.x, size.y);
    // Leaves chart_ null, which is what the later methods test before they do anything.
    if (!page_) return;

    chart_ = vtkSmartPointer<vtkChartXY>::New();
    chart_->SetInteractive(true);
    chart_->SetTitle(chartTitle.utf8_string());
    const Rgb3 text = RgbOf(profile ? profile->ChartTextColor : ProfileColor{0, 0, 0, 1});
    source_.ApplyTextStyle(chart_->GetTitleProperties(), text.v, 14);
    view_->GetScene()->AddItem(chart_);
}

void ChartPageBuilder::StyleAxis(int axis, const std::string& title) {
    if (!chart_) return;
    vtkAxis* a = chart_->GetAxis(axis);
    a->SetTitle(title);
    const Profile* profile = source_.profile.get();
    const Rgb3 text = RgbOf(profile ? profile->ChartTextColor : ProfileColor{0, 0, 0, 1});
    source_.ApplyTextStyle(a->GetTitleProperties(), text.v, 0);
    source_.ApplyTextStyle(a->GetLabelProperties(), text.v, 0);
}

void ChartPageBuilder::ShowLegend() {
    if (!chart_) return;
    chart_->SetShowLegend(true);
    vtkChartLegend* legend = chart_->GetLegend();
    // Drawn beside the plot area, so that the legend does not cover the data.
    legend->SetInline(false);
    legend->SetHorizontalAlignment(vtkChartLegend::RIGHT);
    legend->SetVerticalAlignment(vtkChartLegend::TOP);
    const Profile* profile = source_.profile.get();
    const Rgb3 text = RgbOf(profile ? profile->TextColor : ProfileColor{0, 0, 0, 1});
    source_.ApplyTextStyle(legend->GetLabelProperties(), text.v, 0);
}

// Returns the plot for further styling by the caller, or null when there is no chart or the chart
// made no plot.
vtkPlot* ChartPageBuilder::AddSeries(int plotType, vtkTable* table, const std::string& xColumn,
                                     const std::string& yColumn, int series, vtkPlot* own) {
    if (!chart_) return nullptr;
    vtkPlot* plot = own;
    if (own)
        chart_->AddPlot(own);
    else
        plot = chart_->AddPlot(plotType);
    if (!plot) return nullptr;
    // Only line plots get a marker by series. For a plot passed in own, plotType has to describe
    // it correctly, as it alone decides this.
    if (plotType == vtkChart::LINE)
        if (auto* points = vtkPlotPoints::SafeDownCast(plot))
            points->SetMarkerStyle(ChartMarkerStyle(series));
    const Profile* profile = source_.profile.get();
    plot->SetWidth(profile ? profile->ChartPenWidth : 2.0f);
    // The columns are found by name, which is why their names must be unique within the table.
    plot->SetInputData(table, xColumn, yColumn);
    if (profile && !profile->chartColors.empty()) {
        // The colours repeat when the series outnumber them: with 5 colours, series 7 takes colour
        // 2. The enclosing test for an empty list also prevents a modulo by zero.
        const ProfileColor& c =
            profile->chartColors[static_cast<size_t>(series) % profile->chartColors.size()];
        plot->SetColor(c[0], c[1], c[2]);
    }
    return plot;
}

// Call it after the series are added, since it ends by rendering the page.
void ChartPageBuilder::Finish(bool multisamplingOff) {
    if (!page_ || !page_->scene) return;
    vtkRenderWindowInteractor* interactor = view_->GetInteractor();
    // Set before the interactor is initialised and the first image is drawn.
    if (multisamplingOff && view_->GetRenderWindow()) view_->GetRenderWindow()->SetMultiSamples(0);
    if (!interactor) return;
    interactor->Initialize();
    Scene3D* pageScene = page_->scene.get();
    // The page's scene keeps the observer, because ChartKeyCallback reaches it there to set its
    // abort flag.
    pageScene->chartKeyObserver = vtkSmartPointer<vtkCallbackCommand>::New();
    pageScene->chartKeyObserver->SetCallback(ChartKeyCallback);
    // A raw pointer that owns nothing: the observer must not fire after the scene is destroyed.
    pageScene->chartKeyObserver->SetClientData(pageScene);
    interactor->AddObserver(vtkCommand::CharEvent, pageScene->chartKeyObserver, 0.0f);
    interactor->Render();
}

void ChartKeyCallback(vtkObject* caller, unsigned long, void* clientData, void*) {
    auto* interactor = vtkRenderWindowInteractor::SafeDownCast(caller);
    auto* scene = static_cast<Scene3D*>(clientData);
    if (!interactor || !scene) return;
    const char key = interactor->GetKeyCode();
    // The two keys are used up here: the Edit menu's Ctrl+C would otherwise copy a second time.
    if (scene->chartKeyObserver) scene->chartKeyObserver->SetAbortFlag(key == 3 || key == 19);
    // The abort flag above is written for each key, so any other key clears it and goes on to the
    // remaining observers.
    if (key != 3 && key != 19) return;
    if (key == 3) {
        CopyViewToClipboard(interactor->GetRenderWindow());
        return;
    }
    // The application's top window becomes the parent of the question, or null when there is no
    // application object. An empty path saves nothing.
    const wxString path =
        AskScreenshotPath(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, AppBase::GetMostRecentFolder());
    if (!path.empty()) scene->SaveScreenshot(path);
}
