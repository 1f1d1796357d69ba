/*
 * Writes an OpenFOAM case so that its files appear together or not at all. The static checks turn
 * part names and refinement levels into the form the dictionaries hold, or report why they cannot.
 * Writers get their streams from OpenCaseFile and give them back through CloseCaseFile, while the
 * new files wait in files_. Done then decides their fate: inside WriteCase, marked by inCase_, it
 * only passes the result on, and otherwise it commits or discards them. NextStep and KeepAnswering
 * carry a Cancel from the reporter back as false, which stops the work like an error does.
 */
#include "export/OpenFOAM.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <exception>
#include <map>
#include <sstream>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/propgrid/propgrid.h>

#include "base/LogMessages.h"
#include "base/ReaderReporter.h"
#include "base/WriteFailure.h"
#include "platform/CNumericLocale.h"
#include "scene/SceneData.h"

namespace {

// A character that ends or breaks an OpenFOAM word, or leaves a folder.
bool BreaksWord(wxUniChar c) {
    // The first test covers the blank and the control characters below it, tab and line breaks
    // included; 0x7f is the delete character. Letters outside ASCII pass unchanged.
    const wxUniChar::value_type v = c.GetValue();
    return v <= ' ' || v == 0x7f || v == '"' || v == '\'' || v == '/' || v == ';' || v == '{' || v == '}';
}

// The text without blanks around it and, when it is wrapped in one pair of parentheses, without them.
std::string Unwrapped(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    std::string inner = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    // The size test keeps a lone "(" or ")" from being taken as a pair. Blanks just inside the
    // parentheses stay, and Words drops them later.
    if (inner.size() >= 2 && inner.front() == '(' && inner.back() == ')')
        inner = inner.substr(1, inner.size() - 2);
    return inner;
}

// The blank-separated words of the text.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// A level: a whole number from 0, digits only (OpenFOAM reads it as a label).
bool IsLevel(const std::string& word) {
    // Nine digits at most keep the value within an int, so std::stoi in ReadSurfaceLevels cannot
    // throw.
    return !word.empty() && word.size() <= 9 &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A distance: a number that is not negative, read with "." whatever the user's language.
bool IsDistance(const std::string& word) {
    double value = 0;
    size_t used = 0;
    try {
        // std::stod follows the C library's numeric locale, and under one with a decimal comma it
        // would stop at the point of "0.5".
        platform::CNumericLocale numbers;
        value = std::stod(word, &used);
    } catch (const std::exception&) {
        return false;
    }
    // stod accepts a number followed by other text, so the whole word must have been used, which
    // refuses "1e15m". It also reads "inf" and "nan", which the second test refuses. Text without
    // a number and values out of range throw and are caught above.
    return used == word.size() && std::isfinite(value) && value >= 0;
}

const char* const kSurfaceLevels = "surfaceRefinementLevels";
const char* const kVolumeLevels = "volumeRefinementLevels";

}  // namespace

OpenFOAM::OpenFOAM(ReaderReporter& reporter, const wxFileName& casePath_, const PartList* parts_,
                   bool useRegions_)
    : casePath(casePath_), parts(parts_), useRegions(useRegions_), reporter_(reporter) {}

// Ends a progress that was opened outside WriteCase. This calls the reporter, which therefore must
// outlive the object.
OpenFOAM::~OpenFOAM() {
    CloseProgress();
}

wxString OpenFOAM::CaseName(const wxString& partName) {
    wxString name;
    // Each character is replaced one for one, so "Pipe 1/a" becomes "Pipe_1_a". Different names
    // can end up equal this way, which is why CheckPartNames compares the results and not the
    // names as typed.
    for (wxUniChar c : partName) name += BreaksWord(c) ? wxUniChar('_') : c;
    return name;
}

std::string OpenFOAM::NameOf(const SceneData& part) const {
    return CaseName(part.partName).utf8_string();
}

wxFileName OpenFOAM::RegionFolder(const wxFileName& folder, const SceneData& part) const {
    wxFileName region = folder;
    region.AppendDir(CaseName(part.partName));
    return region;
}

bool OpenFOAM::CheckPartNames(const PartList& parts, ReaderReporter& reporter) {
    std::map<wxString, wxString> seen;  // lower-cased case name -> the part name that has it
    for (const auto& part : parts) {
        if (!part) continue;
        const wxString name = CaseName(part->partName);
        // CaseName never removes a character, so the result is empty only for a part without a
        // name. "." and ".." hold nothing it replaces, yet as folders they would mean the case
        // folder itself or its parent.
        if (name.empty() || name == "." || name == "..") {
            reporter.Error(wxString::Format(_("The part name '%s' cannot be used in an OpenFOAM case: a "
                                              "name must not be empty, \".\" or \"..\"."),
                                            part->partName));
            return false;
        }
        // The lower-cased key makes "Pipe" and "pipe" collide, as their folders would on a file
        // system that ignores letter case. A failed emplace leaves the earlier entry in place, so
        // the message can name both parts.
        const auto [entry, added] = seen.emplace(name.Lower(), part->partName);
        if (!added) {
            reporter.Error(wxString::Format(_("The part names '%s' and '%s' are both written as '%s' "
                                              "in an OpenFOAM case, where the names of parts must "
                                              "differ in more than letter case; rename one of them."),
                                            entry->second, part->partName, name));
            return false;
        }
    }
    return true;
}

void OpenFOAM::LogRenamedParts(const PartList& parts) {
    for (const auto& part : parts)
        if (part && CaseName(part->partName) != part->partName)
            PostLogMessage(wxString::Format(_("The part '%s' is written as '%s' in the OpenFOAM case."),
                                            part->partName, CaseName(part->partName)),
                           "YELLOW");
}

bool OpenFOAM::ReadSurfaceLevels(const std::string& text, std::string& levels) {
    // The text is judged word by word: "(1 2)" gives "1" and "2". The order of the tests below
    // matters, since std::stoi may only see words that IsLevel has accepted. On failure levels
    // keeps its old content.
    const std::vector<std::string> words = Words(Unwrapped(text));
    // snappyHexMesh stops at a lowest level above the highest.
    if (words.size() != 2 || !IsLevel(words[0]) || !IsLevel(words[1]) ||
        std::stoi(words[0]) > std::stoi(words[1]))
        return false;
    levels = words[0] + " " + words[1];
    return true;
}

bool OpenFOAM::ReadVolumeLevels(const std::string& text, std::string& levels) {
    std::string inner = Unwrapped(text);
    // The outer pair is already gone here, so a parenthesis that is left belongs to the inner
    // entry.
    if (inner.find('(') != std::string::npos) inner = Unwrapped(inner);  // "((1e15 2))"
    const std::vector<std::string> words = Words(inner);
    if (words.size() != 2 || !IsDistance(words[0]) || !IsLevel(words[1])) return false;
    // Rebuilt from the words, so each accepted spelling ends in the same form: " ( 1e15   2 ) "
    // also becomes "(1e15 2)". The number itself stays as typed.
    levels = "(" + words[0] + " " + words[1] + ")";
    return true;
}

wxString OpenFOAM::RefinementLevelsError(const wxString& property, const std::string& text) {
    std::string levels;
    // Blank text means that the property is not set, which is no error.
    if (text.find_first_not_of(" \t") == std::string::npos) return wxString();
    if (property == kSurfaceLevels && !ReadSurfaceLevels(text, levels))
        return wxString::Format(_("The value '%s' of %s is not two whole numbers, the lowest and the "
                                  "highest level, such as (1 2)."),
                                wxString::FromUTF8(text), property);
    if (property == kVolumeLevels && !ReadVolumeLevels(text, levels))
        return wxString::Format(_("The value '%s' of %s is not a distance and a whole level, such as "
                                  "(1e15 2)."),
                                wxString::FromUTF8(text), property);
    return wxString();
}

bool OpenFOAM::CheckRefinementLevels(const PartList& parts, ReaderReporter& reporter) {
    for (const auto& part : parts) {
        if (!part) continue;
        for (const char* property : {kSurfaceLevels, kVolumeLevels}) {
            // A property that the part leaves blank comes back without an error, so parts without
            // levels pass.
            const wxString error = RefinementLevelsError(property, part->GetPartPropertyValue(property));
            if (error.empty()) continue;
            reporter.Error(wxString::Format(_("Part '%s': %s"), part->partName, error));
            return false;
        }
    }
    return true;
}

// Makes the folder with its missing parents; an existing one counts as made. A folder that cannot be
// made gets our own message in place of the toolkit's log.
bool OpenFOAM::MakeFolder(const wxFileName& folder) {
    bool made = false;
    int error = 0;
    {
        wxLogNull quiet;
        // Cleared first so that a failure which sets no error number shows 0 and not one left over
        // from an earlier call.
        errno = 0;
        made = folder.Mkdir(0777, wxPATH_MKDIR_FULL);
        // Saved at once, because ending the log suppression and building the message can both
        // change errno.
        error = errno;
    }
    if (!made)
        reporter_.Error(wxString::Format(_("Unable to create folder '%s': %lu."), folder.GetPath(),
                                         static_cast<unsigned long>(error)));
    return made;
}

bool OpenFOAM::MakeCaseFolder(bool withRegions, const std::vector<wxString>& names, wxFileName& folder) {
    // Only the folder part of casePath counts; a file name in it is dropped.
    folder = wxFileName::DirName(casePath.GetPath());
    for (const wxString& name : names) folder.AppendDir(name);
    if (!MakeFolder(folder)) return false;
    if (useRegions && withRegions && parts) {
        wxLogNull quiet;  // a region folder that is missing shows as its first file that cannot be written
        for (const auto& part : *parts) RegionFolder(folder, *part).Mkdir(0777, wxPATH_MKDIR_FULL);
    }
    return true;
}

bool OpenFOAM::WriteCase(wxPropertyGrid* generalGrid, const double sceneBounds[6],
                         const double sceneCenter_[3]) {
    // Stored before the writers run, since the snappyHexMeshDict takes its location point from
    // this member.
    std::copy(sceneCenter_, sceneCenter_ + 3, sceneCenter);
    wxFileName systemFolder, constantFolder, zeroFolder;
    // The folders come before the progress, so a folder that cannot be made gives its message
    // without a dialog having opened. Only "system" and "0" get a sub-folder per part.
    if (!MakeCaseFolder(true, {"system"}, systemFolder) ||
        !MakeCaseFolder(false, {"constant"}, constantFolder) || !MakeCaseFolder(true, {"0"}, zeroFolder))
        return false;
    OpenProgress();
    // From here on the writers' own calls of Done leave the finished files waiting, so that one
    // writer cannot put its files in place before the next has succeeded.
    inCase_ = true;
    // The chain stops at the first writer that returns false, whether after an error or a Cancel.
    bool written = WriteSnappyHexMeshFiles(constantFolder, systemFolder) &&
                   WriteBlockMeshFiles(generalGrid, constantFolder, systemFolder, sceneBounds) &&
                   WriteSurfaceFeaturesDicts(systemFolder) &&
                   WriteSolverSettings(constantFolder, systemFolder) &&
                   WriteControlDict(generalGrid, systemFolder) && WriteFieldFiles(generalGrid, zeroFolder);
    // Must be reset before Done is called below, which would otherwise return at once and neither
    // commit nor discard the files. The progress stays open meanwhile, so that Cancel still works
    // during the commit.
    inCase_ = false;
    // The whole case or nothing of it: a failure or Cancel on the way leaves the folder as it was.
    written = Done(written);
    // The last step has been shown; the dialog goes with the work.
    CloseProgress();
    return written;
}

bool OpenFOAM::Done(bool written) {
    if (inCase_) return written;
    if (!written) {
        files_.Discard();
        // The list holds plain pointers to streams and files that files_ manages, so it is emptied
        // together with them.
        open_.clear();
        return false;
    }
    return CommitCase();
}

bool OpenFOAM::CommitCase() {
    open_.clear();
    wxString failed;
    int error = 0;
    // The callback is how a Cancel reaches a commit under way. A failure is reported with the path
    // and error number that Commit filled in, while a Cancel returns false without a message.
    switch (files_.Commit(failed, error, [this] { return KeepAnswering(); })) {
        case SaveFiles::Outcome::Written:
            return true;
        case SaveFiles::Outcome::Failed:
            return ShowWriteError(failed.utf8_string(), error);
        case SaveFiles::Outcome::Cancelled:
            break;
    }
    return false;
}

bool OpenFOAM::KeepAnswering() {
    // Without a dialog there is nobody to cancel, so the work goes on. The clock makes frequent
    // calls cheap, as most of them return here without touching the dialog.
    if (!progressOpen_ || !answerClock_.Due()) return true;
    return reporter_.UpdateProgress(std::min(step, stepCount), progressText);
}

void OpenFOAM::OpenProgress() {
    // One step after each surface file and one at the end of the blockMesh, feature, controlDict and
    // field writers.
    if (progressOpen_) return;
    // For three parts this gives 7 steps.
    stepCount = static_cast<int32_t>(parts ? parts->size() : 0) + 4;
    progressText = wxString::Format(_("Step %d of %d."), 0, stepCount);
    reporter_.StartProgress(_("Export Analysis Data"), progressText, stepCount);
    progressOpen_ = true;
}

void OpenFOAM::CloseProgress() {
    // Makes a second call harmless: WriteCase closes the progress itself, and the destructor calls
    // this again.
    if (!progressOpen_) return;
    reporter_.EndProgress();
    progressOpen_ = false;
}

bool OpenFOAM::NextStep() {
    if (!progressOpen_) return true;
    ++step;
    progressText = wxString::Format(_("Step %d of %d."), step, stepCount);
    // The position is held at stepCount, so a step beyond the expected number cannot leave the
    // range given to StartProgress.
    return reporter_.UpdateProgress(std::min(step, stepCount), progressText);
}

// The result is always false, so that a caller can report the error and fail in one return
// statement.
bool OpenFOAM::ShowWriteError(const std::string& path, int error) {
    reporter_.Error(wxString::Format(_("Unable to write '%s': %s."), wxString::FromUTF8(path),
                                     NumberAndCause(error, ErrnoText(error))));
    return false;
}

std::FILE* OpenFOAM::OpenCaseFile(const wxFileName& folder, const wxString& name, std::string& path) {
    const wxString full = folder.GetPathWithSep() + name;
    path = full.utf8_string();
    int error = 0;
    // There are two ways to fail: Begin gives no replacement and sets error, or it gives one
    // without a stream, which then holds the error number itself.
    platform::FileReplacement* replacement = files_.Begin(full, error);
    std::FILE* file = replacement ? replacement->File() : nullptr;
    if (!file) {
        ShowWriteError(path, replacement ? replacement->Error() : error);
        return nullptr;
    }
    // Remembers which replacement the stream belongs to, because a writer only holds the stream
    // and CloseCaseFile has to find the replacement from it.
    open_.emplace_back(file, replacement);
    return file;
}

bool OpenFOAM::CloseCaseFile(std::FILE* file, const std::string& path) {
    const auto it =
        std::find_if(open_.begin(), open_.end(), [file](const auto& o) { return o.first == file; });
    // A stream that OpenCaseFile did not hand out, or that was closed before, is reported as a bad
    // descriptor and left alone.
    if (it == open_.end()) return ShowWriteError(path, EBADF);
    platform::FileReplacement* replacement = it->second;
    // Removed before finishing, so the entry is gone even when Finish fails. The caller must not
    // use the stream after this call or close it itself.
    open_.erase(it);
    // The stream belongs to the new file, which closes it.
    const int error = replacement->Finish();
    return error == 0 || ShowWriteError(path, error);
}

void OpenFOAM::WriteHeader(std::FILE* file, const char* className, const char* object) {
    std::fprintf(file,
                 "FoamFile {\n"
                 "    version     2.0;\n"
                 "    format      ascii;\n"
                 "    class       %s;\n"
                 "    object      %s;\n"
                 "}\n",
                 className, object);
}

// Copies the grid's "General." properties into the dictionary under their bare names:
// "General.endTime" with the text 100 becomes "endTime 100;".
bool OpenFOAM::WriteControlDict(wxPropertyGrid* generalGrid, const wxFileName& systemFolder) {
    std::string path;
    std::FILE* file = OpenCaseFile(systemFolder, "controlDict", path);
    if (!file) return Done(false);
    WriteHeader(file, "dictionary", "controlDict");
    std::fputs("\n", file);
    const wxString prefix = "General.";
    for (const GridProperty& property : ReadGridProperties(generalGrid)) {
        if (!property.name.StartsWith(prefix)) continue;
        const std::string key = property.name.Mid(prefix.size()).utf8_string();
        // A name that starts with "_" after the prefix is kept out of the dictionary.
        if (key.empty() || key[0] == '_') continue;
        // A switch is written in either state, and any text but "1" counts as false. Other
        // properties are left out when they are empty, since a key without a value would not be a
        // complete entry.
        if (property.isBool) {
            std::fprintf(file, "%s %s;\n", key.c_str(), property.text == "1" ? "true" : "false");
        } else if (!property.text.empty()) {
            std::fprintf(file, "%s %s;\n", key.c_str(), property.text.utf8_string().c_str());
        }
    }
    if (useRegions) {
        std::fputs("regionSolvers {\n", file);
        for (const auto& part : *parts) {
            // A part without a solver gets no line, but the block itself is written even when it
            // stays empty.
            const std::string solver = part->GetPartPropertyValue("regionSolver");
            if (!solver.empty()) std::fprintf(file, "    %s %s;\n", NameOf(*part).c_str(), solver.c_str());
        }
        std::fputs("}\n", file);
    }
    // The single writes above are not checked; a write that failed shows up here, when the file is
    // finished.
    if (!CloseCaseFile(file, path)) return Done(false);
    // A Cancel at this step makes the writer fail although its file is complete. Called on its
    // own, it then discards that file.
    return Done(NextStep());
}

// Does not go through Done and counts no step, so both are left to the writer that calls it.
bool OpenFOAM::WriteRegionProperties(const wxFileName& constantFolder) {
    std::string path;
    std::FILE* file = OpenCaseFile(constantFolder, "regionProperties", path);
    if (!file) return false;
    WriteHeader(file, "dictionary", "regionProperties");
    std::string fluid, solid;
    for (const auto& part : *parts) {
        // Any value other than "1", an empty one included, puts the part among the solids.
        std::string& list = part->GetPartPropertyValue("_isFluid") == "1" ? fluid : solid;
        if (!list.empty()) list += ' ';
        list += NameOf(*part);
    }
    // OpenFOAM reads the regions as pairs of a kind and its list of names.
    std::fputs("\nregions (\n", file);
    // A kind without parts is left out. With a fluid "water" and the solids "pipe" and "wall" the
    // list reads "fluid (water)" and then "solid (pipe wall)".
    if (!fluid.empty()) std::fprintf(file, "    fluid (%s)\n", fluid.c_str());
    if (!solid.empty()) std::fprintf(file, "    solid (%s)\n", solid.c_str());
    std::fputs(");\n", file);
    return CloseCaseFile(file, path);
}
