#pragma once

namespace platform {
class FileReplacement;
}

// Starts the new file of a replacement made for a path's bytes (FileReplacement of PathBytes(path)):
// the errno of a failure, EILSEQ when the path had no bytes (a path the file system cannot be given,
// reported as such, never written under another name); 0 once begun.
int BeginReplacement(platform::FileReplacement& replacement);
