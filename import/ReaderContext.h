#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <wx/string.h>

#include "base/ReaderReporter.h"
#include "platform/MachineCores.h"

class Scene3D;
class SceneData;
class Profile;
class FileOptionsData;

// How many files after the one being read a reader is told of: one for each core this process may run
// on, two to eight. A reader that reads in programs of its own reads them all at once, each in a
// program, so that a series of small files is not held up by the round trip to one program after
// another; more programs than cores would only take turns on them.
inline size_t ReadAheadFiles() {
    return std::clamp<size_t>(platform::UsableCores(), 2, 8);
}

using SceneDataList = std::vector<std::shared_ptr<SceneData>>;

// Everything a reader gets besides its own arguments: the owning scene, whether it runs on the loader
// thread, the load's abort flag, the profile that types its fields and the reporter.
// The abort flag is only ever set by a reader (on Cancel), never cleared: its creator owns that.
struct ReaderContext {
    ReaderContext(Scene3D* scene, bool inThread, std::atomic<bool>& abortFlag,
                  std::shared_ptr<Profile> profile, ReaderReporter& reporter)
        : scene(scene),
          inThread(inThread),
          abortFlag(abortFlag),
          profile(std::move(profile)),
          reporter(reporter) {}

    bool Aborted() const { return abortFlag.load(std::memory_order_relaxed); }
    void Abort() { abortFlag.store(true); }

    Scene3D* scene;  // may be null where a reader is used without a page (tests, tools)
    bool inThread;
    std::atomic<bool>& abortFlag;
    std::shared_ptr<Profile> profile;
    ReaderReporter& reporter;
    // The files the load reads next with the same reader, in order (ReadAheadFiles() at most): a reader
    // that reads in other processes may ask for them ahead, so that their reading overlaps this one's
    // and the hand-over of this file.
    std::vector<wxString> nextFiles;
};

// The uniform form of a reader in the dispatch table of Scene3D::LoadFile: the table's entry passes
// the subset of the options that its reader takes.
using ReaderFunction = bool (*)(ReaderContext& context, const wxString& fileName,
                                const FileOptionsData& options, SceneDataList& objects);
