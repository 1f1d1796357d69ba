#pragma once

#include <string>
#include <vector>

namespace platform {

// The file or folder names that a GTK file chooser has chosen (the widget of a file or folder dialog of
// the toolkit), as the file system has them, in their order. Empty when it has chosen none, when the
// widget is no file chooser or when the toolkit library offers no such call.
std::vector<std::string> FileChooserNames(void* chooser);

}  // namespace platform
