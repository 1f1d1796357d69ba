#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

#include "platform/ReplaceFile.h"

// The files of one save (the parts of an assembly a file each, a series, an OpenFOAM case), each
// written to a new file beside its target (platform::FileReplacement) and all put in place together
// by Commit. Until then every file the save would replace is as it was, and a save that fails or is
// cancelled (Discard, or the object going without Commit) leaves them all so: a failure on the third
// part leaves the first two as they were too. Every file is synced to the disk before the first is
// renamed into place, so only a failure of a rename itself, after that, leaves the files renamed
// before it in place (each of them whole).
class SaveFiles {
  public:
    enum class Outcome { Written, Failed, Cancelled };

    SaveFiles() = default;
    ~SaveFiles();
    SaveFiles(const SaveFiles&) = delete;
    SaveFiles& operator=(const SaveFiles&) = delete;

    // The new file for the path, replacing one begun before for the same path in this save; null when
    // it cannot be made, with the errno in error: a missing or read-only folder, a refused target, a
    // path the file system cannot be given (EILSEQ).
    platform::FileReplacement* Begin(const wxString& path, int& error);
    // Whether the save holds a file for the path.
    bool Holds(const wxString& path) const;
    // The paths of the save's files, in the order they were begun.
    std::vector<wxString> Paths() const;

    // Puts every file in place (see above); the save holds no file afterwards. After a failure the
    // path and errno of the file that failed are given. With answering, the disk work runs on a thread
    // of its own while answering is called on this thread fifty times a second (it lets the progress
    // dialog answer when that is due: AnswerClock); its false before the renames have begun cancels
    // the save (nothing is put in place), later it comes too late and the save completes.
    Outcome Commit(wxString& failedPath, int& error, const std::function<bool()>& answering = {});
    // Drops every file of the save; the targets stay as they were.
    void Discard();

  private:
    struct File {
        wxString path;
        std::unique_ptr<platform::FileReplacement> replacement;
    };
    // Syncs every file, then renames them; goOn is asked before each sync and once before the renames
    // (renaming true), and its false cancels.
    Outcome CommitFiles(wxString& failedPath, int& error, const std::function<bool(bool renaming)>& goOn);

    std::vector<File> files_;
};

// When long work on the GUI thread lets its progress dialog answer again: Due is true once a tenth of
// a second has passed since it last was, so the dialog moves, takes Cancel and lets a signal end the
// program while the work goes on. The work asks it often (every few thousand steps); one clock for
// the whole of one export, so that its pieces together keep that pace.
class AnswerClock {
  public:
    bool Due();

  private:
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};
