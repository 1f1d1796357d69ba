#pragma once

#include <cstddef>
#include <cstdint>

// The nodal results of a finite-element model: the ".out" file beside a ".fe" model, one block of
// node lines per time step. ReadNodalResultsFile (import/Readers.h) turns each block into a copy of
// the model's mesh moved by the block's displacements and carrying its result fields.

// Counts the lines of the file that begin with "time/step", from the line that starts at offset to
// the end of the file, reading blocks of chunkBytes; the file position of fd is not used or moved.
int64_t CountTimeStepLines(int fd, uint64_t offset, size_t chunkBytes = size_t(8) << 20);
