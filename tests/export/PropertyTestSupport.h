#pragma once

// Templates, grids and locales for the tests of the analysis export's property dialogs.

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>

#include <wx/frame.h>
#include <wx/propgrid/propgrid.h>

#include "export/ExportTemplate.h"
#include "support/TestSupport.h"

namespace zeblin::test::exporting {

// Reads the template text from a file of the name; fails the test when it does not read.
inline std::shared_ptr<ExportTemplate> ReadTemplate(const TempDir& dir, const std::string& name,
                                                    const std::string& xml) {
    std::unique_ptr<ExportTemplate> read =
        ExportTemplate::CreateFromFile(wxString::FromUTF8(dir.Write(name, xml)));
    EXPECT_TRUE(read) << name;
    return std::shared_ptr<ExportTemplate>(std::move(read));
}

// The numeric conventions of a language for printf and the grid's texts while it lives.
class ScopedNumericLocale {
  public:
    explicit ScopedNumericLocale(const char* name) : old_(std::setlocale(LC_NUMERIC, nullptr)) {
        ok_ = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    ~ScopedNumericLocale() { std::setlocale(LC_NUMERIC, old_.c_str()); }
    ScopedNumericLocale(const ScopedNumericLocale&) = delete;
    ScopedNumericLocale& operator=(const ScopedNumericLocale&) = delete;
    bool Ok() const { return ok_; }

  private:
    std::string old_;
    bool ok_ = false;
};

// A frame holding a grid, destroyed with the fixture.
class GridFrame {
  public:
    GridFrame() {
        frame = new wxFrame(nullptr, wxID_ANY, "grid");
        grid = new wxPropertyGrid(frame, wxID_ANY);
    }
    ~GridFrame() { frame->Destroy(); }
    GridFrame(const GridFrame&) = delete;
    GridFrame& operator=(const GridFrame&) = delete;

    wxFrame* frame = nullptr;
    wxPropertyGrid* grid = nullptr;
};

}  // namespace zeblin::test::exporting
