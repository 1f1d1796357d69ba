#pragma once

#include <wx/string.h>

// The toolkit's file dialogs take their start folder and the file name they propose apart, and fail an
// assertion on a proposed name that holds a folder. Every prompt that proposes a name goes through
// these two.

// The prompts that tests install: a name that holds a folder fails an assertion here as it would in
// the toolkit, which tests turn into a failure, so that such a call is seen without the real dialog.
void CheckProposedFileName(const wxString& name);

// The real dialog: a name that holds a folder is taken apart, its folder becoming the start folder, so
// that the user never meets the toolkit's assertion.
void SplitProposedFileName(wxString& folder, wxString& name);
