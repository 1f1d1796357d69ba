#pragma once

#include <functional>

#include <wx/string.h>

// Message-log lines from any thread. Where a line goes is replaceable: the main frame installs the
// route that posts EVT_LOG_MESSAGE to itself; tests install a recorder.
using LogSink = std::function<void(const wxString& text, const wxString& colour)>;

// Sends one line (with an optional background colour name such as "YELLOW") to the message log.
// Safe from any thread.
void PostLogMessage(const wxString& text, const wxString& colour = wxString());

// Replaces the route of log lines; an empty function drops them. Returns the previous route.
LogSink SetLogSink(LogSink sink);
