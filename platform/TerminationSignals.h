#pragma once

namespace platform {

// Catches SIGTERM, SIGINT and SIGHUP: the handler only notes the request, which the GUI thread takes
// with TakeTerminationRequest and answers by ending the program cleanly. A child program is started
// with the standard handlers (Processes.h), so this does not reach the reader programs.
void CatchTerminationSignals();

// Whether a termination signal came since the last call; clears the note.
bool TakeTerminationRequest();

// Makes the request as a signal would (the program's own tests use it).
void RequestTermination();

// Ends a dialog that GTK runs in its own loop (the toolkit's native message, colour and font boxes):
// answers it as its close button would. `widget` is the dialog's GtkWidget (the toolkit window's
// handle). False when the toolkit library offers no such call.
bool CloseNativeDialog(void* widget);

}  // namespace platform
