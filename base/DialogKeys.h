#pragma once

class wxDialog;

// Enter presses the dialog's default button (its affirmative button when none is the default), as
// the toolkit does for a text field, also where the focused control would keep the key to itself or
// drop it: a drop-down list (GTK opens it), a property grid (the value being edited is taken first;
// one the grid refuses keeps the dialog open), a notebook's tabs, a check box. The key stays with the
// controls that use it: buttons, multi-line text and cell grids. A disabled button takes no key.
void LetEnterPressTheDefaultButton(wxDialog& dialog);
