#pragma once

class wxSpinCtrlDouble;

// The number the text of the spin control holds, as the user typed it (with the locale's or the C
// decimal separator, blanks around it ignored); false for any other text, an empty one and "nan"
// included.
// GTK would read such text as 0 and move the control to the end of its range.
bool TypedSpinValue(const wxSpinCtrlDouble* spin, double* value);
