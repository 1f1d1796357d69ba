#pragma once

#include <atomic>
#include <memory>

#include <wx/arrstr.h>
#include <wx/filename.h>

#include "import/FileOptionsData.h"

class Profile;
class Scene3D;

// The body of a scene's loader thread: reads files[startIndex..] one after the other and hands each
// file's objects to the scene on the GUI thread, where the time-series field check runs and the
// objects are added; reports "File %d / %d" and posts the end of the load once. The hand-over carries
// liveness (the scene's LivenessToken, taken on the GUI thread) and generation, so that it is dropped
// for a closed page, a newer load or a cancelled one. The scene joins this thread before it is reset
// or destroyed; until then scene stays valid, but the thread touches it only under the application
// lock, and it never waits for that lock once the load is cancelled.
void FileLoaderThread(int startIndex, std::shared_ptr<const wxArrayString> files, int generation,
                      Scene3D* scene, FileOptionsData options, std::shared_ptr<std::atomic<bool>> cancelFlag,
                      std::shared_ptr<Profile> profile, std::weak_ptr<Scene3D*> liveness);

// True when the names (no folder, no extension) agree up to their first decimal digit, case-sensitive:
// "run12.csv" and "run7.csv" are one series.
bool SameNameIgnoringDigits(const wxFileName& a, const wxFileName& b);
