/*
 * Begins a file replacement and reports the outcome as an errno, refusing an empty target first.
 */
#include "base/ReplacementStart.h"

#include <cerrno>

#include "platform/ReplaceFile.h"

int BeginReplacement(platform::FileReplacement& replacement) {
    if (replacement.Target().empty()) return EILSEQ;
    const platform::ReplaceFileResult begun = replacement.Begin();
    return begun ? 0 : begun.error;
}
