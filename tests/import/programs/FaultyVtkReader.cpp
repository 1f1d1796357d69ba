// A stand-in for the VTK reader program that takes each request as the real one does, under the
// request's CPU-time limit, and then does what the requested path's last extension says: "crash"
// (SIGSEGV), "abort", "spin" (never answers, using CPU), "sleep" (never answers), "progress" (says
// 50 per cent, then sleeps), "exit" (ends without a reply), "far" (a whole reply whose triangle names
// a point that is not there). Anything else is read as the real program reads it. A damaged file that keeps
// one of VTK's readers busy takes seconds on one machine and a fraction of one on another; this one ends the
// same way on any.
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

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

}  // namespace

int main() {
    platform::StartChildProgram();
    constexpr int kChannel = 3;
    VtkReadRequest request;
    while (ReceiveVtkReadRequest(kChannel, request)) {
        if (!platform::LimitCpuTimeFromNow(request.cpuSeconds)) return 4;
        const std::string& path = request.path;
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
        } else {
            result = ReadVtkFormatFile(request, {});
        }
        if (!SendVtkReadReply(kChannel, result)) return 3;
    }
    return 0;
}
