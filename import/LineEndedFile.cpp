/*
 * Probes the last byte of a file and, when it is not a line feed, writes a copy that ends in one.
 * The early returns before the copy keep the original path and stay ready.
 */
#include "import/LineEndedFile.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "import/MeshShapes.h"

namespace fs = std::filesystem;

LineEndedFile::LineEndedFile(const std::string& path, bool skipBinaryStl) : path_(path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return;  // the kernel reports a file it cannot open
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size <= 0) return;
    if (skipBinaryStl && KernelReadsStlAsBinary(path)) return;
    char last = '\n';
    in.seekg(size - 1);
    if (!in.get(last) || last == '\n') return;

    // From here each early return reports failure; only a verified copy sets this back to true.
    ready_ = false;
    std::string pattern = (fs::temp_directory_path() / "zeblin-mesh-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    folder_ = pattern;
    const std::string copy = (fs::path(folder_) / fs::path(path).filename()).string();
    in.seekg(0);
    std::ofstream out(copy, std::ios::binary);
    out << in.rdbuf();
    out.put('\n');
    out.close();
    std::error_code ec;
    // A 120-byte source must give exactly 121 bytes, which catches a short write.
    if (!out || fs::file_size(copy, ec) != static_cast<std::uintmax_t>(size) + 1 || ec) return;
    path_ = copy;
    ready_ = true;
}

LineEndedFile::~LineEndedFile() {
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
}
