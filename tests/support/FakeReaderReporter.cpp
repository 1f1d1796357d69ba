/*
 * Stands in for a reader's reporter by recording each call, so that a test can look afterwards at
 * what was reported. One mutex guards all the records, so calls may come from several threads. The
 * accessors return copies made under the lock, which stay valid while more calls arrive.
 */
#include "support/FakeReaderReporter.h"

namespace zeblin::test {

void FakeReaderReporter::Error(const wxString& message) {
    std::lock_guard<std::mutex> lock(mutex_);
    errors_.push_back(message);
}

void FakeReaderReporter::Log(const wxString& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.push_back(text);
}

bool FakeReaderReporter::AskToContinue(const wxString& message, const wxString& caption) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Kept as one string, "caption|message"; the answer is the preset one, whatever the question.
    questions_.push_back(caption + "|" + message);
    return continueAnswer;
}

void FakeReaderReporter::StartProgress(const wxString& title, const wxString& message, int maximum) {
    std::lock_guard<std::mutex> lock(mutex_);
    titles_.push_back(title);
    startMessages_.push_back(message);
    maximums_.push_back(maximum);
    // Earlier updates are not cleared here, so cancelAtUpdate counts through all progress runs.
    ++starts_;
}

bool FakeReaderReporter::UpdateProgress(int percent, const wxString& message) {
    std::lock_guard<std::mutex> lock(mutex_);
    updates_.push_back({percent, message});
    // Called with the mutex held, so cancelWhen must not call back into this object, or it would
    // deadlock. Once it has returned true, later updates are refused too.
    if (cancelWhen && cancelWhen(updates_.back())) cancelledWhen_ = true;
    // The current update is already counted: with cancelAtUpdate 3 the first two return true, the
    // third and all later ones false. Zero or less turns this off.
    return !cancelledWhen_ && (cancelAtUpdate <= 0 || static_cast<int>(updates_.size()) < cancelAtUpdate);
}

void FakeReaderReporter::EndProgress() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counted apart from the starts, so a test can compare the two.
    ++ends_;
}

void FakeReaderReporter::Yield() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++yields_;
}

std::vector<wxString> FakeReaderReporter::Errors() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return errors_;
}
std::vector<wxString> FakeReaderReporter::LogLines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}
std::vector<wxString> FakeReaderReporter::Questions() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return questions_;
}
std::vector<FakeReaderReporter::Progress> FakeReaderReporter::Updates() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return updates_;
}
std::vector<wxString> FakeReaderReporter::ProgressTitles() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return titles_;
}
std::vector<wxString> FakeReaderReporter::ProgressStartMessages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return startMessages_;
}
std::vector<int> FakeReaderReporter::ProgressMaximums() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return maximums_;
}
int FakeReaderReporter::Yields() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return yields_;
}
int FakeReaderReporter::Starts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return starts_;
}
int FakeReaderReporter::Ends() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ends_;
}

}  // namespace zeblin::test
