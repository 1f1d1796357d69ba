// The program the VTK-format readers run to read ".vtk", ".vtp", ".obj", ".ply" and ".stl" files and
// LS-DYNA databases: it serves the requests that come on its descriptor 3, one file at a time
// (VtkChannel.h), reading each with VTK's reader under a CPU-time limit of the file's own and handing
// the surface (of each state, for a database) back in sealed memory files. Should one of VTK's readers
// crash, hang or run out of memory on a damaged file, only this process ends, and the reader reports
// the file as unreadable.
#include <chrono>
#include <functional>
#include <string>

#include "import/ChildVtkMessages.h"
#include "import/VtkChannel.h"
#include "import/VtkFileRead.h"
#include "platform/ChildProgram.h"

int main() {
    platform::StartChildProgram();
    // The messages go to the reader, not to the terminal.
    ChildVtkMessageCollector* collector = CollectChildVtkMessages();
    constexpr int kChannel = 3;
    VtkReadRequest request;
    while (ReceiveVtkReadRequest(kChannel, request)) {
        platform::LimitCpuTimeFromNow(request.cpuSeconds);
        // VTK reports progress thousands of times a second; the reader's dialog moves ten times a
        // second at most, so a percent more or a twentieth of a second is enough to tell it.
        int lastPercent = -1;
        auto lastSent = std::chrono::steady_clock::now();
        std::function<bool(double)> progress;
        if (request.progress) {
            SendVtkReadProgress(kChannel, 0);
            progress = [&](double fraction) {
                const int percent = int(fraction * 100);
                const auto now = std::chrono::steady_clock::now();
                if (percent == lastPercent || now - lastSent < std::chrono::milliseconds(50)) return true;
                lastPercent = percent;
                lastSent = now;
                // A reader that no longer listens ends this program; the read goes on until then.
                SendVtkReadProgress(kChannel, fraction);
                return true;
            };
        }
        bool sent = true;
        ServeVtkReadRequest(request, progress, [&](VtkReadResult& reply) {
            reply.vtkMessages = collector->Take();
            sent = SendVtkReadReply(kChannel, reply);
            return sent;
        });
        if (!sent) return 3;
    }
    // The reader closed the channel: this process has no more to do.
    return 0;
}
