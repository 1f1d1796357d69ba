#pragma once

#include <functional>

#include "import/VtkChannel.h"

// What the VTK reader program does with one request, in the process that calls it: VTK's reader of the
// request's format reads the file (which the reader has checked), what it returned is checked before
// any filter walks it, and a data set that is not poly data becomes its outer surface. The program
// runs it on every request (program/VtkReadMain.cpp); the fuzz targets run it in their own process.
// `progress` gets VTK's progress (0 to 1); when it answers false VTK's reader is told to stop
// (AbortExecute) and what it made is taken as it is.
VtkReadResult ReadVtkFormatFile(const VtkReadRequest& request, const std::function<bool(double)>& progress);

// What the program does with one request: ReadVtkFormatFile, or ReadLsDynaStates for an LS-DYNA
// database, each reply handed to `reply` as it is made (false from it ends the request).
void ServeVtkReadRequest(const VtkReadRequest& request, const std::function<bool(double)>& progress,
                         const std::function<bool(VtkReadResult&)>& reply);
