// The program the DICOM reader runs to read DICOM files: it serves the requests that come on its
// descriptor 3, one file at a time (DicomChannel.h), reading each with vtk-dicom under a CPU-time limit
// of the file's own. Should GDCM or vtk-dicom crash, hang or run out of memory on a damaged file, only
// this process ends, and the reader reports the file as unreadable.
#include <string>
#include <vector>

#include <vtkLogger.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkOutputWindow.h>

#include "import/DicomChannel.h"
#include "import/DicomImageRead.h"
#include "platform/ChildProgram.h"

namespace {

// VTK's messages of one read, kept for the reply: the reader shows them where it shows its own.
class MessageCollector : public vtkOutputWindow {
  public:
    static MessageCollector* New();
    vtkTypeMacro(MessageCollector, vtkOutputWindow);

    void DisplayText(const char* text) override { Keep(DicomVtkMessage::Kind::Text, text); }
    void DisplayErrorText(const char* text) override { Keep(DicomVtkMessage::Kind::Error, text); }
    void DisplayWarningText(const char* text) override { Keep(DicomVtkMessage::Kind::Warning, text); }
    void DisplayGenericWarningText(const char* text) override {
        Keep(DicomVtkMessage::Kind::GenericWarning, text);
    }
    void DisplayDebugText(const char* text) override { Keep(DicomVtkMessage::Kind::Debug, text); }

    std::vector<DicomVtkMessage> Take() { return std::move(messages_); }

  private:
    void Keep(DicomVtkMessage::Kind kind, const char* text) {
        // A read that goes wrong may say the same thing for every frame.
        if (messages_.size() < 100) messages_.push_back({kind, text ? text : ""});
    }
    std::vector<DicomVtkMessage> messages_;
};
vtkStandardNewMacro(MessageCollector);

}  // namespace

int main() {
    platform::StartChildProgram();
    // The messages go to the reader, not to the terminal.
    vtkLogger::SetStderrVerbosity(vtkLogger::VERBOSITY_OFF);
    vtkNew<MessageCollector> collector;
    vtkOutputWindow::SetInstance(collector);
    constexpr int kChannel = 3;
    std::string path;
    double cpuSeconds = 0;
    PixelFiles pixelFiles;
    while (ReceiveDicomRequest(kChannel, path, cpuSeconds)) {
        platform::LimitCpuTimeFromNow(cpuSeconds);
        DicomImage image = ReadDicomImage(path);
        image.vtkMessages = collector->Take();
        if (!SendDicomReply(kChannel, image, pixelFiles)) return 3;
    }
    // The reader closed the channel: this process has no more to do.
    return 0;
}
