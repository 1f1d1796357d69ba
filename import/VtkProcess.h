#pragma once

#include <functional>
#include <string>

#include "import/ReaderProgram.h"
#include "import/VtkChannel.h"

// The name of the program that reads VTK-format files for the readers; it sits beside the running
// program.
constexpr const char* kVtkReaderProgram = "zeblin-vtk-read";

struct VtkProcessRead {
    ReaderProgramEnd end = ReaderProgramEnd::NotStarted;
    int signal = 0;
    std::string program;         // the program's path
    ReaderProgramLimits limits;  // those the read had
    VtkReadResult result;        // what the program made of the file, when it replied
};

// Reads the file with ReadVtkFormatFile in the VTK reader program of `programFolder`, so that one of
// VTK's readers crashing, hanging or running out of memory on a damaged file ends only that process.
// The program serves one file after another and is kept for the next read after a good one; after a
// failure it is ended, since a damaged file may have left its memory damaged too. The VTK messages of
// the read are shown where this process shows its own. `progress` (may be empty) gets the program's
// progress, and at least every tenth of a second the last one again; the program is ended when it
// answers false, or when `keepWaiting` (may be empty) does, and the read ends Stopped. A file of several
// data sets (an LS-DYNA database) is answered by one reply for each: `more` gets every reply but the
// last, which the read holds, as it comes; when it answers false (or is empty) the program is ended and
// the read ends Stopped. Safe to call on several threads at once: each read has a program of its own.
using VtkReplyHandler = std::function<bool(VtkReadResult& reply)>;
VtkProcessRead ReadVtkFormatInChild(const VtkReadRequest& request, const std::string& programFolder,
                                    const std::function<bool(double)>& progress,
                                    const std::function<bool()>& keepWaiting,
                                    const VtkReplyHandler& more = {});

// What the program does for a request, done in this process: ReadVtkFormatFile, and the result
// through the channel's reply and back (over a pair of sockets of this process), so that the fuzz
// targets reach what the program runs and what the reader checks of its reply.
VtkProcessRead ReadVtkFormatAsTheProgramWould(const VtkReadRequest& request,
                                              const std::function<bool(double)>& progress,
                                              const VtkReplyHandler& more = {});

// How the VTK-format readers read: by default ReadVtkFormatInChild with the program beside this one
// (platform::ProgramFolder). The fuzz targets put ReadVtkFormatAsTheProgramWould in its place, so that
// their coverage reaches VTK's parsing, which a process of its own would hide from them; tests put a
// program of their own there. An empty runner restores the default; returns the previous one.
using VtkFormatRunner =
    std::function<VtkProcessRead(const VtkReadRequest& request, const std::function<bool(double)>& progress,
                                 const std::function<bool()>& keepWaiting, const VtkReplyHandler& more)>;
VtkFormatRunner SetVtkFormatRunner(VtkFormatRunner runner);
VtkProcessRead ReadVtkFormat(const VtkReadRequest& request, const std::function<bool(double)>& progress,
                             const std::function<bool()>& keepWaiting, const VtkReplyHandler& more = {});

// The reason a read that ended without a reply gives in "Unable to read '%s': %s." (translated);
// empty for a reply and for a stopped read.
std::string VtkProcessFailureReason(const VtkProcessRead& read);

// Starts a program for the next read unless one waits already, so that it starts while the reader
// checks the file.
void PrepareVtkReaderProgram();

struct ReaderContext;
class wxString;

// What a reader of VTK-format files hands the program: `request` read by ReadVtkFormat, with the
// progress dialog of the reader contract when `showProgress` ("Reading %s", "%d%% processed."). Cancel
// in the dialog ends the program at once (`cancelled` is then set), and so does a cancel of the load
// that comes while the program reads; the read then ends Stopped.
VtkProcessRead ReadInVtkReaderProgram(ReaderContext& context, const wxString& fileName,
                                      const VtkReadRequest& request, bool showProgress, bool& cancelled);
