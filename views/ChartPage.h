#pragma once

// The chart page procedure every chart command follows: the setup dialog's fields and title, a new
// chart page with its view and chart, axes and legend styled from the profile, one plot per series,
// and the page's key observer (Ctrl+C copies the chart, Ctrl+S saves it).

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <vtkChartXY.h>
#include <vtkContextView.h>
#include <vtkSmartPointer.h>
#include <wx/string.h>

class FieldInfo;
class SceneData;
class Scene3D;
class ScenePanel;
class vtkObject;
class vtkPlot;
class vtkTable;
class wxBoxSizer;
class wxDialog;
class wxTextCtrl;
class wxWindow;

// ---- The setup dialogs --------------------------------------------------------------------------
// Shows a chart command's setup dialog modally and returns its answer (wxID_OK or wxID_CANCEL).
// Replaceable, so that tests answer the dialog; an empty function restores ShowModal.
using ChartSetupPrompt = std::function<int(wxDialog* dialog)>;
ChartSetupPrompt SetChartSetupPrompt(ChartSetupPrompt prompt);
int ShowChartSetup(wxDialog* dialog);

// The creation every setup dialog shares: blocks events from reaching the parent, creates the dialog
// window with the caption, runs createControls, fits the sizer and centres the dialog.
bool CreateChartSetupDialog(wxDialog& dialog, wxWindow* parent, const wxString& caption,
                            const std::function<void()>& createControls);
// The OK (default) and Cancel buttons of a setup dialog, at the bottom of its top sizer.
void AddChartSetupButtons(wxDialog& dialog, wxBoxSizer* top);
// The integer a text starts with, as C reads it (blanks, a sign, digits; 0 without digits), held
// inside the int range.
int LeadingInteger(const wxString& text);

// The step's field names in the order of its field table.
std::vector<std::string> ChartFieldNames(const SceneData& step);
// The title a setup dialog starts with: the base name of the step's file, and the filter text on a
// second line when there is one.
wxString ChartTitleText(const SceneData& step, const std::string& filterText);

// What every chart command does with its filled setup dialog: presets the title field (ChartTitleText of
// the step and the page's filter), fits the dialog and shows it. Cancel destroys it and gives false. OK
// brings the filtered sets of all steps up to date first and gives true; the command then reads the
// dialog and destroys it.
bool AskChartSetup(Scene3D& scene, const SceneData& step, wxDialog* dialog, wxTextCtrl* titleText);

// The field's display name as the name of a chart column, or, when an earlier column of the chart
// has that name (in used), the display name followed by the field's name in parentheses: plots find
// their columns by name. The name joins used.
std::string UniqueChartColumnName(const FieldInfo& field, std::set<std::string>& used);

// Marker style of line series k in vtkPlotPoints numbering: plus, square, circle, diamond, none, cross,
// then again.
int ChartMarkerStyle(int series);

// ---- The page -----------------------------------------------------------------------------------
// One chart page under construction: the view with the profile's background, the page from the source
// scene's host (titled, sized like the source page, selected) and the chart with its title.
class ChartPageBuilder {
  public:
    // pageTitle is the whole tab text; chartTitle may hold two lines.
    ChartPageBuilder(Scene3D& source, const wxString& pageTitle, const wxString& chartTitle);

    // False when the host made no page: nothing else is then to be done.
    bool HasPage() const { return page_ != nullptr; }
    ScenePanel* Page() const { return page_; }
    vtkChartXY* Chart() const { return chart_; }
    vtkContextView* View() const { return view_; }

    // The axis (0 left, 1 bottom) titled (UTF-8) with its title and labels in the Charts text colour.
    void StyleAxis(int axis, const std::string& title);
    // The legend of several series, at the top right, its labels in the General text colour.
    void ShowLegend();
    // Series k: a plot of the type (0 line, 1 points, 2 bar) of the two named columns of the table,
    // in Charts colour k (modulo the list), with the profile's pen width and, for lines, the marker of
    // series k. A plot made by the caller (of that type) is added in place of one the chart makes.
    vtkPlot* AddSeries(int plotType, vtkTable* table, const std::string& xColumn, const std::string& yColumn,
                       int series, vtkPlot* own = nullptr);
    // The last step: the interactor initialised, the key observer on it and a render. With
    // multisamplingOff the render window draws without multisampling.
    void Finish(bool multisamplingOff);

  private:
    Scene3D& source_;
    vtkSmartPointer<vtkContextView> view_;
    vtkSmartPointer<vtkChartXY> chart_;
    ScenePanel* page_ = nullptr;
};

// The key observer of a chart page (CharEvent of its interactor, client data the page's scene): key 3
// (Ctrl+C) copies the chart to the clipboard, key 19 (Ctrl+S) asks where to save it; both are taken
// from the menus' accelerators. Other keys are left alone.
void ChartKeyCallback(vtkObject* caller, unsigned long eventId, void* clientData, void* callData);
