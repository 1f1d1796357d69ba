#pragma once

#include <string>

// Open CASCADE's text mesh readers (OBJ, text STL) read the last line of a file past the end of
// their line buffer when no line feed closes it, as happens in a file cut short or saved without a
// final line end. Such a file is handed to them as a copy with the line feed added, in a folder of
// its own that is removed with this object; any other file is handed over as it is.
class LineEndedFile {
  public:
    // skipBinaryStl: an STL file the kernel reads as binary (KernelReadsStlAsBinary), by its triangle
    // counts rather than by lines, is never copied.
    explicit LineEndedFile(const std::string& path, bool skipBinaryStl = false);
    ~LineEndedFile();
    LineEndedFile(const LineEndedFile&) = delete;
    LineEndedFile& operator=(const LineEndedFile&) = delete;

    // False when a copy was needed and could not be made; the file must then not be handed over.
    bool IsReady() const { return ready_; }
    // The path to hand to the kernel: the copy, or the file itself.
    const std::string& Path() const { return path_; }
    bool IsCopy() const { return !folder_.empty(); }

  private:
    std::string folder_;
    std::string path_;
    bool ready_ = true;
};
