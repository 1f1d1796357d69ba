#pragma once

#include <cstdint>

#include <wx/string.h>

// The options of one open request. The option dialogs fill it, the frame hands it to the scene, and the
// loader thread gets its own copy.
class FileOptionsData {
  public:
    FileOptionsData() = default;
    FileOptionsData(const FileOptionsData&) = default;
    FileOptionsData& operator=(const FileOptionsData&) = default;
    virtual ~FileOptionsData() = default;

    wxString profileName;
    bool append = false;
    bool generatePointIds = false;
    wxString groupName;
    bool loadIndividualObjects = false;
    int32_t everyNth = 1;
    bool assemblyMode = false;
    bool useBackgroundImage = false;
    bool useExtendedReader = false;
    bool createLithophane = false;
    bool invertLithophane = false;
    double lithophaneScale = 100.0;
};
