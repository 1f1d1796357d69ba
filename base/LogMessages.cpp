/*
 * Passes log lines to one process-wide sink, which a mutex guards against being replaced while it
 * is read. Without a sink the line is dropped.
 */
#include "base/LogMessages.h"

#include <mutex>

namespace {

std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}

LogSink& CurrentSink() {
    static LogSink sink;
    return sink;
}

}  // namespace

LogSink SetLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(LogMutex());
    LogSink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void PostLogMessage(const wxString& text, const wxString& colour) {
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(LogMutex());
        // Copied under the lock but called outside it, so that a sink may itself log or replace
        // the route without deadlock.
        sink = CurrentSink();
    }
    if (sink) sink(text, colour);
}
