#pragma once

#include <vector>

namespace platform {

// Catches SIGTERM, SIGINT and SIGHUP: the handler only notes the request, which the GUI thread takes
// with TakeTerminationRequest and answers by ending the program cleanly. A child program is started
// with the standard handlers (Processes.h), so this does not reach the reader programs.
void CatchTerminationSignals();

// Whether a termination signal came since the last call; clears the note.
bool TakeTerminationRequest();

// Gives the signals their standard actions back: once nothing watches for them, a signal ends the
// process at once.
void RestoreTerminationSignals();

// Ends a dialog that GTK runs in its own loop (the toolkit's native message, colour and font boxes):
// answers it as its close button would. `widget` is the dialog's GtkWidget (the toolkit window's
// handle). False when the toolkit library offers no such call.
bool CloseNativeDialog(void* widget);

// Ends the innermost modal dialog that GTK shows on its own, as its close button would: a box that a
// GTK widget runs in a loop of its own (the file chooser's "could not read the contents" error, its
// question before replacing a file), which the toolkit never sees. Candidates are the visible modal
// GTK dialogs that are none of `known` (the toolkit's own windows' widgets); the innermost is one that
// no other candidate is transient for. False when there is none.
bool CloseInnermostGtkDialog(const std::vector<void*>& known);

}  // namespace platform
