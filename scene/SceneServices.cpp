/*
 * Holds the one process-wide services object: Register swaps it in, and Current falls back to a
 * do-nothing instance while none is held.
 */
#include "scene/SceneServices.h"

#include <utility>

namespace {

// The registered services; null until the program registers its own.
std::unique_ptr<SceneServices>& Registered() {
    static std::unique_ptr<SceneServices> services;
    return services;
}

}  // namespace

SceneServices& SceneServices::Current() {
    static SceneServices defaults;
    std::unique_ptr<SceneServices>& registered = Registered();
    return registered ? *registered : defaults;
}

std::unique_ptr<SceneServices> SceneServices::Register(std::unique_ptr<SceneServices> services) {
    // After the swap the parameter owns the replaced services, and returning it hands them to the
    // caller.
    std::swap(Registered(), services);
    return services;
}
