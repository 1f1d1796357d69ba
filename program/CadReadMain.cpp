// The program the CAD readers run for each IGES or STEP file, and for each OBJ or STL file read as a
// CAD shape: it reads the file named by its arguments with the kernel (read and transfer, or the
// triangles made faces), meshes the shapes for the display and writes the result to descriptor 3.
// Should the kernel crash on a damaged file, or run out of the memory it may take, only this process
// ends, and the reader reports the file as unreadable.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "import/CadKernelRead.h"
#include "platform/ChildProgram.h"
#include "scene/KernelConsole.h"

namespace {

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    platform::StartChildProgram();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    CadKernelRequest request;
    if (!ParseCadKernelArguments(arguments, request)) {
        std::fprintf(
            stderr,
            "usage: %s iges|step|named-step|obj|stl single|individual FILE (result on descriptor 3)\n",
            argc > 0 ? argv[0] : "zeblin-cad-read");
        return 2;
    }
    InstallKernelConsole();
    const CadKernelResult result = ReadWithKernel(request);
    if (result.ok) MeshCadKernelShapes(result);
    std::ostringstream bytes;
    WriteCadKernelResult(result, bytes, request.format);
    const int status = WriteAll(3, bytes.str()) ? 0 : 3;
    // The kernel's caches need no tearing down in a process that ends here; what was printed is kept.
    std::cout.flush();
    std::fflush(nullptr);
    _exit(status);
}
