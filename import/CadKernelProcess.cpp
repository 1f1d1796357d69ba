/*
 * Runs a CAD kernel read in a child process and turns every way the child can end into a result or
 * an error text. A request becomes command-line arguments, the child's answer comes back as bytes
 * over a result channel, and ReadCadKernelResult rebuilds the shapes from them. Mesh reads enter
 * through RunMeshKernel, which goes to a replaceable runner held for the whole process, or to the
 * child process when none is set.
 */
#include "import/CadKernelProcess.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <utility>

#include <wx/intl.h>
#include <wx/string.h>

#include "platform/KnownFolders.h"
#include "platform/Processes.h"

namespace {

CadKernelRunner& MeshKernelRunner() {
    static CadKernelRunner runner;
    return runner;
}

// The kernel builds some hundred megabytes of small objects for a large file, and in a process just
// started every page of them costs a fault of its own: with huge pages for the heap the program
// reads a large file about a fifth faster. The C library reads this when the program starts.
std::string HeapTunables() {
    // A value already in the environment is kept and the new setting joined to it with a colon:
    // "a=1" gives "a=1:glibc.malloc.hugetlb=1".
    const char* own = std::getenv("GLIBC_TUNABLES");
    const std::string hugePages = "glibc.malloc.hugetlb=1";
    return "GLIBC_TUNABLES=" + (own && *own ? std::string(own) + ":" + hugePages : hugePages);
}

}  // namespace

double CadKernelTimeLimit(uintmax_t fileBytes) {
    // A 3 MB file gets 60 + 20 × 3 = 120 seconds; a size of 0, which ReadThroughKernel passes when
    // it can't get the size, still gets the full minute.
    return 60.0 + 20.0 * static_cast<double>(fileBytes) / 1e6;
}

bool ReadInKernelProcess(const CadKernelRequest& request, const std::string& programFolder, double seconds,
                         const std::function<bool()>& keepWaiting, CadKernelResult& result,
                         std::string& error) {
    // Both outputs are emptied first, so no early return leaves values of an earlier read behind.
    result = CadKernelResult();
    error.clear();
    const std::string program = programFolder + "/" + kCadKernelProgram;
    std::vector<std::string> argv{program};
    for (std::string& argument : CadKernelArguments(request)) argv.push_back(std::move(argument));
    const platform::ChildRun run =
        platform::RunWithResultChannel(argv, seconds, keepWaiting, {HeapTunables()});
    switch (run.end) {
        case platform::ChildRun::End::NotStarted:
            error = wxString::Format(_("The CAD reader program '%s' could not be started"),
                                     wxString::FromUTF8(program))
                        .utf8_string();
            return false;
        case platform::ChildRun::End::Signalled:
            error =
                wxString::Format(_("The CAD kernel crashed on the file (signal %d)"), run.code).utf8_string();
            return false;
        case platform::ChildRun::End::TimedOut:
            // Rounded up for the message: a limit of 60.04 seconds is shown as 61.
            error = wxString::Format(_("The CAD kernel did not finish reading the file within %d seconds"),
                                     static_cast<int>(std::ceil(seconds)))
                        .utf8_string();
            return false;
        case platform::ChildRun::End::CpuLimit:
            error = wxString::Format(
                        _("The CAD kernel ran past its limit of %d seconds of CPU time on the file"),
                        static_cast<int>(std::ceil(platform::DefaultChildLimits(seconds).cpuSeconds)))
                        .utf8_string();
            return false;
        case platform::ChildRun::End::MemoryLimit:
            error =
                wxString(_("The CAD kernel needed more memory than it may take on the file")).utf8_string();
            return false;
        case platform::ChildRun::End::Stopped:
            // The error stays empty here, which is how the caller tells a cancel from a failure.
            return false;
        case platform::ChildRun::End::Exited:
            break;
    }
    // A read that failed inside the kernel still passes here when its bytes are whole; the caller
    // must look at result.ok as well.
    if (run.code != 0 || !ReadCadKernelResult(run.result, result)) {
        result = CadKernelResult();
        error = wxString(_("The CAD kernel gave back no readable result")).utf8_string();
        return false;
    }
    return true;
}

bool ReadAsTheProgramWould(const CadKernelRequest& request, CadKernelResult& result, std::string& error) {
    error.clear();
    const CadKernelResult read = ReadWithKernel(request);
    // A failed read has had its shapes cleared, so there is nothing to mesh, but its error and
    // console text still make the trip through the bytes.
    if (read.ok) MeshCadKernelShapes(read);
    std::ostringstream bytes;
    WriteCadKernelResult(read, bytes, request.format);
    if (ReadCadKernelResult(bytes.str(), result)) return true;
    error = wxString(_("The CAD kernel gave back no readable result")).utf8_string();
    return false;
}

CadKernelRunner SetMeshKernelRunner(CadKernelRunner runner) {
    CadKernelRunner previous = std::move(MeshKernelRunner());
    // The swap takes no lock, so it belongs where no other thread is in RunMeshKernel.
    MeshKernelRunner() = std::move(runner);
    return previous;
}

bool RunMeshKernel(const CadKernelRequest& request, double seconds, const std::function<bool()>& keepWaiting,
                   CadKernelResult& result, std::string& error) {
    // An empty std::function tests false, which leads to the child process below.
    if (const CadKernelRunner& runner = MeshKernelRunner())
        return runner(request, seconds, keepWaiting, result, error);
    return ReadInKernelProcess(request, platform::ProgramFolder(), seconds, keepWaiting, result, error);
}
