#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "import/CadKernelRead.h"

// The name of the program that reads CAD exchange files for the readers; it sits beside the running
// program.
constexpr const char* kCadKernelProgram = "zeblin-cad-read";

// Seconds the kernel may take on a file of this size before its read counts as hung: a minute, and
// twenty seconds for every megabyte (the kernel reads and transfers about two megabytes a second).
double CadKernelTimeLimit(uintmax_t fileBytes);

// What the reader program does for a request, done in this process: ReadWithKernel, the shapes meshed
// for the display (MeshCadKernelShapes), and the result through its bytes and back. False, with a
// message in `error`, when the bytes do not read back.
bool ReadAsTheProgramWould(const CadKernelRequest& request, CadKernelResult& result, std::string& error);

// How the mesh shape readers (ReadObjFileAsShape, ReadStlFileAsShape) run the kernel: by default
// ReadInKernelProcess with the program beside this one (platform::ProgramFolder). The fuzz targets put
// ReadAsTheProgramWould in its place, so that their coverage reaches the kernel's parsing, which a
// process of its own would hide from them. The arguments are those of ReadInKernelProcess without the
// folder. An empty runner restores the default; returns the previous one.
using CadKernelRunner = std::function<bool(const CadKernelRequest& request, double seconds,
                                           const std::function<bool()>& keepWaiting, CadKernelResult& result,
                                           std::string& error)>;
CadKernelRunner SetMeshKernelRunner(CadKernelRunner runner);
bool RunMeshKernel(const CadKernelRequest& request, double seconds, const std::function<bool()>& keepWaiting,
                   CadKernelResult& result, std::string& error);

// Runs ReadWithKernel for the request in a process of its own (kCadKernelProgram in `programFolder`),
// so that the kernel crashing on a damaged file does not end this one. True with the child's result
// (which may itself be a failed read); false with a clear message in `error` for a child that could
// not start, crashed, ran past its limit or gave back no whole result, and false with `error` empty
// when `keepWaiting` answered false and the child was ended.
bool ReadInKernelProcess(const CadKernelRequest& request, const std::string& programFolder, double seconds,
                         const std::function<bool()>& keepWaiting, CadKernelResult& result,
                         std::string& error);
