#include "export/X3dWriter.h"

#include <sys/stat.h>

#include <vtkRenderWindow.h>
#include <vtkX3DExporter.h>

#include "base/AppBase.h"
#include "export/WritingProgress.h"
#include "platform/CNumericLocale.h"

bool WriteX3dFile(const wxString& path, bool text, vtkRenderWindow* window) {
    const wxCharBuffer name = path.utf8_str();
    bool written = false;
    if (window) {
        WritingProgress progress;  // the exporter reports no progress: the dialog stays at 0
        platform::CNumericLocale numbers;
        vtkNew<vtkX3DExporter> exporter;
        exporter->SetBinary(text ? 0 : 1);
        exporter->SetFileName(name.data());
        exporter->SetRenderWindow(window);
        // The exporter tells nobody when it cannot write: only a file that this call made or changed
        // counts, and an existing file it could not open stays as it was.
        struct stat before, after;
        const bool existed = ::stat(name.data(), &before) == 0;
        exporter->Write();
        written =
            ::stat(name.data(), &after) == 0 && S_ISREG(after.st_mode) && after.st_size > 0 &&
            (!existed || after.st_ino != before.st_ino || after.st_mtim.tv_sec != before.st_mtim.tv_sec ||
             after.st_mtim.tv_nsec != before.st_mtim.tv_nsec);
    }
    if (!written)
        AppBase::ShowError(nullptr, wxString::Format(_("Unable to write '%s': %s."), path, _("Write failed")),
                           _("Error"));
    return written;
}
