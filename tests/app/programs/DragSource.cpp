// A program that drags files as a file manager does, for the tests of the main window's drop target:
// one small window titled "Zeblin drag source" at the position given; a press of the left button in
// it followed by a move starts a drag of the files named on the command line. When the drag has
// ended the program prints how it ended ("copy", "move", "link", "none", "cancel", "error") and exits.
//
// zeblin_test_drag_source <x> <y> <file>...
#include <cstdio>
#include <cstdlib>

#include <wx/app.h>
#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/panel.h>

namespace {

const char* ResultName(wxDragResult result) {
    switch (result) {
        case wxDragCopy:
            return "copy";
        case wxDragMove:
            return "move";
        case wxDragLink:
            return "link";
        case wxDragNone:
            return "none";
        case wxDragCancel:
            return "cancel";
        default:
            return "error";
    }
}

class SourceFrame : public wxFrame {
  public:
    SourceFrame(const wxPoint& at, const wxArrayString& files)
        : wxFrame(nullptr, wxID_ANY, "Zeblin drag source", at, wxSize(160, 120)), files_(files) {
        auto* panel = new wxPanel(this);
        panel->SetBackgroundColour(*wxBLUE);
        panel->Bind(wxEVT_MOTION, [this, panel](wxMouseEvent& event) {
            if (!event.LeftIsDown() || started_) return;
            started_ = true;
            wxFileDataObject data;
            for (const wxString& file : files_) data.AddFile(file);
            wxDropSource source(data, panel);
            std::printf("%s\n", ResultName(source.DoDragDrop(wxDrag_CopyOnly)));
            std::fflush(stdout);
            Close(true);
        });
    }

  private:
    wxArrayString files_;
    bool started_ = false;
};

class SourceApp : public wxApp {
  public:
    bool OnInit() override {
        if (argc < 4) {
            std::fprintf(stderr, "usage: zeblin_test_drag_source <x> <y> <file>...\n");
            return false;
        }
        wxArrayString files;
        for (int i = 3; i < argc; ++i) files.Add(argv[i]);
        auto* frame =
            new SourceFrame(wxPoint(std::atoi(argv[1].utf8_str()), std::atoi(argv[2].utf8_str())), files);
        frame->Show();
        return true;
    }
};

}  // namespace

wxIMPLEMENT_APP(SourceApp);
