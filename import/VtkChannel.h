#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <vtkSmartPointer.h>

#include "import/ChildVtkMessages.h"

class vtkDataArray;
class vtkPolyData;

// The messages between the VTK-format readers and the VTK reader program over its channel, a pair of
// sequenced-packet sockets (platform::ChildProcess): one request per file; progress messages, then
// one reply, or for a file of several data sets (the states of an LS-DYNA database) one reply for
// each, all but the last marked as followed by more. The reply's poly data does not pass through the socket:
// its points, cells and arrays come in sealed memory files whose descriptors the reply carries, which the
// reader maps as the arrays' memory after it has checked every count against the files.

// Which of VTK's readers reads the file.
enum class VtkReadFormat { Legacy, Xml, Obj, Ply, Stl, D3plot };

struct VtkReadRequest {
    VtkReadFormat format = VtkReadFormat::Legacy;
    std::string path;
    // The data set kind the file check found ("structured_grid", "PolyData", ...): it picks the reader.
    std::string dataKind;
    // Whether the program reports its progress.
    bool progress = false;
    // An LS-DYNA database: only its first state is read (an assembly page takes no more).
    bool firstStateOnly = false;
    double cpuSeconds = 0;
};

bool SendVtkReadRequest(int channel, const VtkReadRequest& request);
// The next request; false when the reader has closed the channel or sent something else.
bool ReceiveVtkReadRequest(int channel, VtkReadRequest& request);

// What the program made of the file.
struct VtkReadResult {
    enum class Outcome {
        Read,         // polyData holds the file's surface
        ErrorCode,    // VTK's reader set errorCode
        ReadFailure,  // VTK reported `reason` without an error code
        Refused,      // what VTK returned was refused (`reason`): cells naming missing points and the like
        Exception,    // an exception ended the read (`reason`: its text, or "Exception")
        OutOfMemory,  // an allocation failed
    };
    Outcome outcome = Outcome::ReadFailure;
    unsigned long errorCode = 0;
    std::string reason;
    vtkSmartPointer<vtkPolyData> polyData;
    std::vector<ChildVtkMessage> vtkMessages;
    // Further replies follow for the same request. What a reader of several data sets tells of the
    // file besides its data (the states it sends, its parts) goes in the poly data's field data.
    bool more = false;
};

// A result that failed so, with nothing read.
VtkReadResult FailedVtkRead(VtkReadResult::Outcome outcome, std::string reason, unsigned long code = 0);
// The failed result of the exception being handled (call it only inside a catch block): out of memory
// for bad_alloc, else an exception with its text, or "Exception" for one that is no std::exception.
VtkReadResult FailedVtkReadOfException();

// Arrays at least this large go into memory files of their own while VTK fills them, so that the
// reply hands their memory over instead of a copy.
constexpr uint64_t kOwnMemoryFileBytes = uint64_t(1) << 20;

// Gives the array's values memory of a memory file of its own, which the reply then hands over; its
// present values are dropped, so it is called before they are read. False (the array left as it was)
// when it is no plain numeric array or no memory file could be made.
bool PlaceArrayInMemoryFile(vtkDataArray* array);

bool SendVtkReadProgress(int channel, double fraction);

// The reply for the result. The arrays that PlaceArrayInMemoryFile placed are handed over, and with
// them their memory: the program may not touch them afterwards, only release them. Every other array
// is copied into one memory file. False when the channel is broken or no memory file could be made.
bool SendVtkReadReply(int channel, const VtkReadResult& result);

enum class VtkMessageStatus {
    Progress,   // a progress message: `fraction`
    Received,   // a whole reply, every array checked against its counts and its memory file
    Closed,     // the program closed the channel or ended before it replied
    Malformed,  // something that is no whole, consistent message
};

// Receives the next message. A reply's poly data is handed over only when every array's type,
// component and tuple counts agree with the bytes it names in a sealed memory file, points have three
// components and cells come as offsets and ids of one integer width; whether the cells name existing
// points is the reader's check (CheckCellPointIds). `result` is left failed and empty unless Received.
VtkMessageStatus ReceiveVtkMessage(int channel, double& fraction, VtkReadResult& result);
