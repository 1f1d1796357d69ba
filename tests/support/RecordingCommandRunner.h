#pragma once

#include <string>
#include <vector>

#include "platform/Processes.h"

namespace zeblin::test {

// Takes the place of the system's command runner while it lives: records the argument vector of every
// program the code under test starts, and starts nothing.
class RecordingCommandRunner : public platform::CommandRunner {
  public:
    RecordingCommandRunner() { platform::SetCommandRunner(this); }
    ~RecordingCommandRunner() override { platform::SetCommandRunner(nullptr); }
    RecordingCommandRunner(const RecordingCommandRunner&) = delete;
    RecordingCommandRunner& operator=(const RecordingCommandRunner&) = delete;

    bool Run(const std::vector<std::string>& argv, std::string&, int&) override {
        ran.push_back(argv);
        return false;
    }
    bool Start(const std::vector<std::string>& argv) override {
        started.push_back(argv);
        return true;
    }
    bool StartWatched(const std::vector<std::string>& argv, std::function<void(int)>) override {
        return Start(argv);
    }

    std::vector<std::vector<std::string>> ran, started;
};

}  // namespace zeblin::test
