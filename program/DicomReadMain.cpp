// The program the DICOM reader runs to read DICOM files: it serves the requests that come on its
// descriptor 3, one file at a time (DicomChannel.h), reading each with vtk-dicom under a CPU-time limit
// of the file's own. Should GDCM or vtk-dicom crash, hang or run out of memory on a damaged file, only
// this process ends, and the reader reports the file as unreadable.
#include <string>
#include <vector>

#include "import/ChildVtkMessages.h"
#include "import/DicomChannel.h"
#include "import/DicomImageRead.h"
#include "platform/ChildProgram.h"

int main() {
    platform::StartChildProgram();
    // The messages go to the reader, not to the terminal.
    ChildVtkMessageCollector* collector = CollectChildVtkMessages();
    constexpr int kChannel = 3;
    std::string path;
    double cpuSeconds = 0;
    PixelFiles pixelFiles;
    DicomImageReader reader;
    while (ReceiveDicomRequest(kChannel, path, cpuSeconds)) {
        platform::LimitCpuTimeFromNow(cpuSeconds);
        DicomImage image = reader.Read(path);
        image.vtkMessages = collector->Take();
        if (!SendDicomReply(kChannel, image, pixelFiles)) return 3;
        // The pixels are in the reply's memory file: an idle program holds no image.
        image = DicomImage();
        reader.Release();
    }
    // The reader closed the channel: this process has no more to do.
    return 0;
}
