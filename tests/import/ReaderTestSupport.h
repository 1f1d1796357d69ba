#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "import/ReaderContext.h"
#include "scene/Profile.h"
#include "scene/SceneData.h"
#include "support/FakeReaderReporter.h"

namespace zeblin::test {

// A reader's surroundings without a page: a recording reporter, an abort flag and the built-in profile.
struct ReaderHarness {
    explicit ReaderHarness(bool inThread = true) : context(nullptr, inThread, abort, profile, reporter) {}

    FakeReaderReporter reporter;
    std::atomic<bool> abort{false};
    std::shared_ptr<Profile> profile = std::make_shared<Profile>();
    ReaderContext context;
    SceneDataList objects;
};

// The names of an object's field table, in its order.
inline std::vector<std::string> FieldNames(const SceneData& object) {
    std::vector<std::string> names;
    if (object.fieldTable)
        for (const auto& entry : *object.fieldTable) names.push_back(entry.first);
    return names;
}

}  // namespace zeblin::test
