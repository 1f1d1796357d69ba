/*
 * Takes the place of the active wxWidgets log target from construction to destruction and keeps
 * each record in memory for a test to read. Recorders that overlap must end in reverse order, as
 * each puts back the target it found.
 */
#pragma once

#include <vector>

#include <wx/log.h>
#include <wx/string.h>

namespace zeblin::test {

// The records of the toolkit's log (where a text page's save says why it failed) while it lives.
class ToolkitLogRecorder : public wxLog {
  public:
    struct Record {
        wxLogLevel level;
        wxString text;
    };

    ToolkitLogRecorder() : previous_(wxLog::SetActiveTarget(this)) {}
    ~ToolkitLogRecorder() override { wxLog::SetActiveTarget(previous_); }
    // A copy's destructor would put the earlier target back a second time.
    ToolkitLogRecorder(const ToolkitLogRecorder&) = delete;
    ToolkitLogRecorder& operator=(const ToolkitLogRecorder&) = delete;

    std::vector<wxString> Texts() const {
        std::vector<wxString> texts;
        for (const Record& r : records_) texts.push_back(r.text);
        return texts;
    }
    std::vector<wxString> Errors() const {
        std::vector<wxString> texts;
        for (const Record& r : records_)
            if (r.level == wxLOG_Error) texts.push_back(r.text);
        return texts;
    }
    void Clear() { records_.clear(); }

  protected:
    // Passes nothing on to the earlier target, so that one shows nothing meanwhile.
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override {
        records_.push_back({level, message});
    }

  private:
    wxLog* previous_;
    std::vector<Record> records_;
};

}  // namespace zeblin::test
