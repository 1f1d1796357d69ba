// A stand-in for the VTK reader program that takes each request as the real one does, under the
// request's CPU-time limit, and then does what the requested path's last extension says: "crash"
// (SIGSEGV), "abort", "spin" (never answers, using CPU), "sleep" (never answers), "progress" (says
// 50 per cent, then sleeps), "exit" (ends without a reply), "far" (a whole reply whose triangle names
// a point that is not there), "lie" (a reply whose layout counts a point more than its memory file
// holds). An LS-DYNA database is read as the real program reads it but for those faults and
// "crash-later" (SIGSEGV after the first state), "sleep-later" (never answers after the first
// state), "more" (every reply says that more follow) and "facts" (the first reply names a
// dimensionality of 7). Anything else is read as the real program reads it. A damaged file that keeps
// one of VTK's readers busy takes seconds on one machine and a fraction of one on another; this one
// ends the same way on any.
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <vtkCellArray.h>
#include <vtkDataArray.h>
#include <vtkFieldData.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include "import/LsDynaRead.h"
#include "import/ReaderChannel.h"
#include "import/VtkChannel.h"
#include "import/VtkFileRead.h"
#include "platform/ChildProgram.h"

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A triangle of three points, its last id `last`.
vtkSmartPointer<vtkPolyData> Triangle(vtkIdType last) {
    auto triangle = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    points->InsertNextPoint(0, 0, 0);
    points->InsertNextPoint(1, 0, 0);
    points->InsertNextPoint(0, 1, 0);
    triangle->SetPoints(points);
    vtkNew<vtkCellArray> cells;
    const vtkIdType ids[3] = {0, 1, last};
    cells->InsertNextCell(3, ids);
    triangle->SetPolys(cells);
    return triangle;
}

// Sends the reply for `result` with the tuple count of its points, the first array of its layout, one
// more than it is: the reply made as the real program makes it, caught, and its layout file copied
// with the lie into a sealed memory file of its own.
bool SendLyingReply(int channel, const VtkReadResult& result) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return false;
    std::string message;
    std::vector<int> fds;
    const bool caught = SendVtkReadReply(pair[1], result) &&
                        ReceiveChannelMessage(pair[0], message, fds, kChannelMessageDescriptors) ==
                            ChannelReceived::Message &&
                        !fds.empty();
    close(pair[0]);
    close(pair[1]);
    bool sent = false;
    if (caught) {
        std::string layout(size_t(lseek(fds[0], 0, SEEK_END)), '\0');
        // The layout's mark and its points flag, then the points: kind, type, components, tuples.
        const size_t tuplesAt = size_t(kMemoryFileHeader) + 8 + 8 + 24;
        uint64_t tuples = 0;
        if (pread(fds[0], layout.data(), layout.size(), 0) == ssize_t(layout.size()) &&
            layout.size() >= tuplesAt + 8) {
            std::memcpy(&tuples, layout.data() + tuplesAt, sizeof tuples);
            ++tuples;
            std::memcpy(layout.data() + tuplesAt, &tuples, sizeof tuples);
            const int lying = NewMemoryFile(layout.size());
            if (lying >= 0 && WriteToMemoryFile(lying, 0, layout.data(), layout.size()) &&
                SealMemoryFile(lying)) {
                std::vector<int> sending = fds;
                sending[0] = lying;
                sent = SendChannelMessage(channel, message, sending);
            }
            if (lying >= 0) close(lying);
        }
    }
    for (int fd : fds) close(fd);
    return sent;
}

}  // namespace

int main() {
    platform::StartChildProgram();
    constexpr int kChannel = 3;
    VtkReadRequest request;
    while (ReceiveVtkReadRequest(kChannel, request)) {
        if (!platform::LimitCpuTimeFromNow(request.cpuSeconds)) return 4;
        const std::string& path = request.path;
        bool generic = false;
        for (const char* fault : {".crash", ".abort", ".spin", ".sleep", ".progress", ".exit"})
            generic = generic || EndsWith(path, fault);
        if (request.format == VtkReadFormat::D3plot && !generic) {
            int replies = 0;
            bool sent = true;
            ServeVtkReadRequest(request, {}, [&](VtkReadResult& reply) {
                ++replies;
                if (replies == 3 && EndsWith(path, ".crash-later")) raise(SIGSEGV);
                if (replies == 3 && EndsWith(path, ".sleep-later"))
                    for (;;) pause();
                if (EndsWith(path, ".more")) reply.more = true;
                vtkDataArray* facts =
                    reply.polyData ? reply.polyData->GetFieldData()->GetArray(kLsDynaDatabaseArray) : nullptr;
                if (facts && EndsWith(path, ".facts")) facts->SetComponent(1, 0, 7);
                sent = SendVtkReadReply(kChannel, reply);
                return sent;
            });
            if (!sent) return 3;
            continue;
        }
        VtkReadResult result;
        result.outcome = VtkReadResult::Outcome::Read;
        if (EndsWith(path, ".crash")) {
            raise(SIGSEGV);
        } else if (EndsWith(path, ".abort")) {
            abort();
        } else if (EndsWith(path, ".spin")) {
            for (volatile unsigned long turns = 0;; turns = turns + 1) {
            }
        } else if (EndsWith(path, ".sleep")) {
            for (;;) pause();
        } else if (EndsWith(path, ".progress")) {
            SendVtkReadProgress(kChannel, 0.5);
            for (;;) pause();
        } else if (EndsWith(path, ".exit")) {
            return 0;
        } else if (EndsWith(path, ".far")) {
            result.polyData = Triangle(7);
        } else if (EndsWith(path, ".lie")) {
            result.polyData = Triangle(2);
            if (!SendLyingReply(kChannel, result)) return 3;
            continue;
        } else {
            result = ReadVtkFormatFile(request, {});
        }
        if (!SendVtkReadReply(kChannel, result)) return 3;
    }
    return 0;
}
