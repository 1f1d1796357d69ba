// The services every part of the program uses while it runs: recent folders, export folder, filter
// history, profile rules, name lists and the report of an exception that escaped an event handler. They keep
// their state for the life of the process and work before OnInit (tests build no frame).
#include <algorithm>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>

#include <wx/choice.h>
#include <wx/intl.h>

#include "base/AppBase.h"
#include "platform/KnownFolders.h"

const std::vector<std::string> AnimationModes{"None", "X-axis Rotation", "Y-axis Rotation"};
const std::vector<std::string> DisplayModes{"Points", "Spheres", "Solid", "Vectors", "Wireframe"};

namespace {

constexpr size_t kMaxRecentFolders = 20;
constexpr size_t kMaxFilterHistory = 20;

struct FolderState {
    std::vector<wxString> recentFolders;
    bool recentFoldersChanged = false;
    wxChoice* recentFolderChoice = nullptr;
    wxString exportFolder;
    bool exportFolderChanged = false;
    std::vector<wxString> filterHistory;
    bool filterHistoryChanged = false;
    ProfileRuleMap profileMap;
    // Compiled at the first open request rather than at start-up, when the message log that takes
    // the warnings of bad rules is not there yet; then kept, so each warning comes once.
    std::optional<CompiledProfileRules> compiledRules;
};

FolderState& State() {
    static FolderState state;
    return state;
}

unsigned IndexIn(const std::vector<std::string>& list, const std::string& name) {
    auto it = std::find(list.begin(), list.end(), name);
    return it == list.end() ? 0u : static_cast<unsigned>(it - list.begin());
}

}  // namespace

bool AppBase::ReportCurrentException() {
    wxString message;
    try {
        throw;
    } catch (const std::bad_alloc&) {
        message = _("Out of memory.");
    } catch (const std::exception& e) {
        message = wxString::FromUTF8(e.what());
        if (message.empty() && e.what()[0]) message = wxString(e.what(), wxConvLibc);
    }
    ShowError(nullptr, message, _("Error"));
    return false;
}

void AppBase::ReadProfileMap() {
    State().profileMap = ReadProfileRules(platform::DataFolder() + "/ProfileMap.dat");
    State().compiledRules.reset();
}

const ProfileRuleMap& AppBase::GetProfileMap() {
    return State().profileMap;
}

std::string AppBase::ProfileForFile(const std::string& filePath) {
    FolderState& s = State();
    if (!s.compiledRules) s.compiledRules = CompileProfileRules(s.profileMap);
    return MatchProfileRule(*s.compiledRules, filePath);
}

bool AppBase::AddRecentFolder(const wxString& folder) {
    FolderState& s = State();
    bool changed = false;
    if (s.recentFolders.empty() || s.recentFolders.front() != folder) {
        std::vector<wxString> list{folder};
        for (const wxString& f : s.recentFolders)
            if (f != folder && list.size() < kMaxRecentFolders) list.push_back(f);
        s.recentFolders = std::move(list);
        s.recentFoldersChanged = true;
        if (s.recentFolderChoice) {
            s.recentFolderChoice->Clear();
            for (const wxString& f : s.recentFolders) s.recentFolderChoice->Append(f);
            s.recentFolderChoice->SetSelection(0);
        }
        changed = true;
    }
    // Browsing a folder makes it the export folder too, but that alone is not worth saving.
    s.exportFolder = folder;
    return changed;
}

wxString AppBase::GetMostRecentFolder() {
    const auto& list = State().recentFolders;
    return list.empty() ? wxString() : list.front();
}

std::vector<wxString> AppBase::GetRecentFolders() {
    return State().recentFolders;
}

void AppBase::LoadRecentFolders(const std::vector<wxString>& folders) {
    std::vector<wxString> list;
    for (const wxString& f : folders)
        if (!f.empty() && std::find(list.begin(), list.end(), f) == list.end() &&
            list.size() < kMaxRecentFolders)
            list.push_back(f);
    State().recentFolders = std::move(list);
}

bool AppBase::RecentFoldersChanged() {
    return State().recentFoldersChanged;
}

void AppBase::SetRecentFolderChoice(wxChoice* choice) {
    State().recentFolderChoice = choice;
}

void AppBase::SetExportFolder(const wxString& folder) {
    FolderState& s = State();
    if (folder != s.exportFolder) s.exportFolderChanged = true;
    s.exportFolder = folder;
}

wxString AppBase::GetExportFolder() {
    return State().exportFolder;
}

void AppBase::LoadExportFolder(const wxString& folder) {
    State().exportFolder = folder;
}

bool AppBase::ExportFolderChanged() {
    return State().exportFolderChanged;
}

void AppBase::SetFilterHistory(const std::vector<wxString>& expressions) {
    FolderState& s = State();
    s.filterHistory.assign(expressions.begin(),
                           expressions.begin() + std::min(expressions.size(), kMaxFilterHistory));
    s.filterHistoryChanged = true;
}

std::vector<wxString> AppBase::GetFilterHistory() {
    return State().filterHistory;
}

void AppBase::LoadFilterHistory(const std::vector<wxString>& expressions) {
    FolderState& s = State();
    s.filterHistory.assign(expressions.begin(),
                           expressions.begin() + std::min(expressions.size(), kMaxFilterHistory));
}

bool AppBase::FilterHistoryChanged() {
    return State().filterHistoryChanged;
}

unsigned AppBase::GetAnimationModeIndex(const std::string& name) {
    return IndexIn(AnimationModes, name);
}

unsigned AppBase::GetDisplayModeIndex(const std::string& name) {
    return IndexIn(DisplayModes, name);
}

void AppBase::ResetServiceState() {
    State() = FolderState();
}
