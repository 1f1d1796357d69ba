#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "modelling/OperationProgress.h"

namespace zeblin::test {

// Replaces the progress dialogs of the modelling operations while it lives: records every progress
// opened and every update, and answers Cancel at the update numbered cancelAt (from 1; 0 never).
class ScriptedProgress {
  public:
    struct Update {
        int percent;
        wxString message;
    };

    explicit ScriptedProgress(int cancelAt = 0) : cancelAt_(cancelAt) {
        previous_ =
            SetOperationProgressFactory([this](wxWindow*, const wxString& title, const wxString& message) {
                titles.push_back(title);
                messages.push_back(message);
                return std::make_unique<Recorder>(*this);
            });
    }
    ~ScriptedProgress() { SetOperationProgressFactory(std::move(previous_)); }
    ScriptedProgress(const ScriptedProgress&) = delete;
    ScriptedProgress& operator=(const ScriptedProgress&) = delete;

    std::vector<wxString> titles;    // of each progress opened
    std::vector<wxString> messages;  // its first message
    std::vector<Update> updates;

  private:
    class Recorder : public OperationProgress {
      public:
        explicit Recorder(ScriptedProgress& script) : script_(script) {}
        bool Update(int percent, const wxString& message) override {
            script_.updates.push_back({percent, message});
            return static_cast<int>(script_.updates.size()) != script_.cancelAt_;
        }

      private:
        ScriptedProgress& script_;
    };

    int cancelAt_;
    OperationProgressFactory previous_;
};

}  // namespace zeblin::test
