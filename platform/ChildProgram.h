#pragma once

// What the programs the readers run as child processes (see RunWithResultChannel and ChildProcess in
// Processes.h) do for their parent. Nothing here needs the toolkit, so a child links it alone.
namespace platform {

// The exit status of a child program whose allocation failed: over the address-space limit its parent
// gave it. The parent reports such a child as ended by its memory limit.
constexpr int kChildOutOfMemoryExit = 86;

// The start of a child program's main: an allocation that fails ends the program at once with
// kChildOutOfMemoryExit (and a line on standard error), instead of an exception that a library may
// turn into anything else.
void StartChildProgram();

// Lets this process use `seconds` more CPU time from now; past that the system ends it with SIGXCPU,
// which the parent reports as the CPU-time limit. A child that serves many requests sets it before
// each. False when the limit could not be set.
bool LimitCpuTimeFromNow(double seconds);

}  // namespace platform
