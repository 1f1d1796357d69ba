/*
 * Sends progress values to the reporter, and between them repeats the last one whenever the
 * interval has run out.
 */
#include "views/ProgressPulse.h"

#include <wx/string.h>

#include "base/ReaderReporter.h"

std::chrono::steady_clock::duration ProgressPulse::interval = std::chrono::milliseconds(100);

bool ProgressPulse::Update(int value) {
    value_ = value;
    shown_ = std::chrono::steady_clock::now();
    // The flag is only ever set, so a later true from the reporter does not undo a cancel.
    if (!reporter_.UpdateProgress(value, wxString())) cancelled_ = true;
    return !cancelled_;
}

bool ProgressPulse::Pulse() {
    if (std::chrono::steady_clock::now() - shown_ < interval) return !cancelled_;
    return Update(value_);
}
