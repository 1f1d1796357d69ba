#include <mutex>

#include "base/AppBase.h"
#include "scene/Scene3D.h"

// Cancelling a load: the loader stops after its current file and adds nothing more. The thread is
// forgotten here and joined before the scene is reset or destroyed.
void Scene3D::CancelFileLoad(int generation) {
    if (generation == 0) return;
    std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
    if (!loaderThread || generation != loadGeneration) return;
    if (loadCancelFlag) loadCancelFlag->store(true);
    ForgetLoaderThread();
}
