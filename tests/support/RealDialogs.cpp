#include "support/RealDialogs.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

namespace zeblin::test {

namespace {

// A control that shows part of its content and scrolls to the rest: lists, trees, grids, multi-line
// texts. Those need room for a few lines, not for all their content.
bool Scrolls(wxWindow* w) {
    if (dynamic_cast<wxScrollHelperBase*>(w)) return true;
    if (dynamic_cast<wxListBox*>(w) || dynamic_cast<wxListCtrl*>(w) || dynamic_cast<wxTreeCtrl*>(w))
        return true;
    if (auto* text = dynamic_cast<wxTextCtrl*>(w)) return text->IsMultiLine();
    for (const char* name : {"wxStyledTextCtrl", "wxDataViewCtrl", "wxHtmlWindow"})
        if (const wxClassInfo* info = wxClassInfo::FindClass(name))
            if (w->IsKindOf(info)) return true;
    return false;
}

// Windows whose children are the controls: panels, books, splitters (static boxes are walked too, but
// are also checked as the framed box they draw).
bool IsContainer(wxWindow* w) {
    return dynamic_cast<wxPanel*>(w) || dynamic_cast<wxBookCtrlBase*>(w) ||
           dynamic_cast<wxSplitterWindow*>(w);
}

std::string Describe(wxWindow* w) {
    std::ostringstream out;
    out << wxString(w->GetClassInfo()->GetClassName()).utf8_string();
    const wxString label = w->GetLabel();
    if (!label.empty())
        out << " '" << label.utf8_string() << "'";
    else
        out << " #" << w->GetId() << " (" << w->GetName().utf8_string() << ")";
    return out.str();
}

std::string Text(const wxRect& r) {
    std::ostringstream out;
    out << r.width << "x" << r.height << " at " << r.x << "," << r.y;
    return out.str();
}

// A window's rectangle on the screen, from its place in its parent: a static box's own screen position
// is that of its content, below its label, on GTK.
wxRect ScreenRect(wxWindow* w) {
    wxWindow* parent = w->GetParent();
    if (!parent || w->IsTopLevel()) return w->GetScreenRect();
    return wxRect(parent->ClientToScreen(w->GetPosition()), w->GetSize());
}

wxRect ClientScreenRect(wxWindow* w) {
    const wxPoint origin = w->ClientToScreen(wxPoint(0, 0));
    return wxRect(origin, w->GetClientSize());
}

bool Inside(const wxRect& inner, const wxRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.GetRight() <= outer.GetRight() &&
           inner.GetBottom() <= outer.GetBottom();
}

struct Item {
    wxWindow* window;
    wxRect rect;         // on the screen
    bool box;            // a static box, which frames the controls inside it
    wxWindow* scroller;  // the scrolled panel it lies in (it may be scrolled out of sight), or null
};

void Collect(wxWindow* parent, wxWindow* scroller, std::vector<Item>& items) {
    for (wxWindow* child : parent->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown()) continue;
        if (auto* box = dynamic_cast<wxStaticBox*>(child)) {
            items.push_back({box, ScreenRect(box), true, scroller});
            Collect(box, scroller, items);
            continue;
        }
        if (IsContainer(child)) {
            Collect(child, dynamic_cast<wxScrollHelperBase*>(child) ? child : scroller, items);
            continue;
        }
        items.push_back({child, ScreenRect(child), false, scroller});
    }
}

// What a scrolled panel holds, on the screen as it stands scrolled.
wxRect VirtualScreenRect(wxWindow* scroller) {
    auto* helper = dynamic_cast<wxScrollHelperBase*>(scroller);
    const wxPoint origin = helper ? helper->CalcScrolledPosition(wxPoint(0, 0)) : wxPoint(0, 0);
    return wxRect(scroller->ClientToScreen(origin), scroller->GetVirtualSize());
}

}  // namespace

std::vector<std::string> DialogLayoutFaults(wxWindow* dialog) {
    std::vector<std::string> faults;
    if (!dialog) return {"no dialog"};
    std::vector<Item> items;
    Collect(dialog, nullptr, items);
    const wxRect client = ClientScreenRect(dialog);
    constexpr int kSlack = 1;  // rounding of the toolkit's allocations
    for (const Item& item : items) {
        wxWindow* w = item.window;
        const std::string name = Describe(w);
        if (!w->IsShownOnScreen()) {
            faults.push_back(name + " is not shown");
            continue;
        }
        const wxSize size = w->GetSize();
        wxSize best = w->GetBestSize();
        if (Scrolls(w)) best = wxSize(std::min(best.x, 120), std::min(best.y, 3 * w->GetCharHeight()));
        if (size.x + kSlack < best.x || size.y + kSlack < best.y) {
            std::ostringstream out;
            out << name << " is " << size.x << "x" << size.y << ", smaller than the " << best.x << "x"
                << best.y << " it needs";
            faults.push_back(out.str());
        }
        if (item.scroller) {
            // Scrolling brings it into sight: it must lie in what the panel holds.
            if (!Inside(item.rect, VirtualScreenRect(item.scroller)))
                faults.push_back(name + " " + Text(item.rect) + " lies outside its scrolled " +
                                 Describe(item.scroller));
            continue;
        }
        if (!Inside(item.rect, client)) faults.push_back(name + " " + Text(item.rect) + " leaves the dialog");
        // The panels that hold it show only what lies in their client area.
        for (wxWindow* up = w->GetParent(); up && up != dialog; up = up->GetParent()) {
            if (!IsContainer(up) || dynamic_cast<wxBookCtrlBase*>(up)) continue;
            if (!Inside(item.rect, ClientScreenRect(up))) {
                faults.push_back(name + " " + Text(item.rect) + " is cut by its " + Describe(up));
                break;
            }
        }
    }
    for (size_t i = 0; i < items.size(); ++i) {
        for (size_t j = i + 1; j < items.size(); ++j) {
            const Item& a = items[i];
            const Item& b = items[j];
            if (a.scroller != b.scroller) continue;  // one of them may be scrolled out of sight
            const wxRect common = a.rect.Intersect(b.rect);
            if (common.width <= 0 || common.height <= 0) continue;
            // A box frames what lies wholly inside it.
            if ((a.box && Inside(b.rect, a.rect)) || (b.box && Inside(a.rect, b.rect))) continue;
            faults.push_back(Describe(a.window) + " " + Text(a.rect) + " overlaps " + Describe(b.window) +
                             " " + Text(b.rect));
        }
    }
    return faults;
}

const wxString EscapeKey = "<Escape>";
const wxString EnterKey = "<Enter>";

namespace {

wxString WithoutMnemonics(const wxString& label) {
    return wxControl::RemoveMnemonics(label);
}

wxButton* FindButton(wxWindow* parent, const wxString& label) {
    for (wxWindow* child : parent->GetChildren()) {
        if (child->IsTopLevel()) continue;
        if (auto* button = dynamic_cast<wxButton*>(child))
            if (button->IsShown() && WithoutMnemonics(button->GetLabel()) == label) return button;
        if (wxButton* inner = FindButton(child, label)) return inner;
    }
    return nullptr;
}

std::vector<wxBookCtrlBase*> Books(wxWindow* parent) {
    std::vector<wxBookCtrlBase*> books;
    for (wxWindow* child : parent->GetChildren()) {
        if (child->IsTopLevel()) continue;
        if (auto* book = dynamic_cast<wxBookCtrlBase*>(child)) books.push_back(book);
        for (wxBookCtrlBase* inner : Books(child)) books.push_back(inner);
    }
    return books;
}

// The size and place of every control, to see when the toolkit has finished laying the dialog out.
std::string Geometry(wxWindow* w) {
    std::ostringstream out;
    const wxRect r = w->GetScreenRect();
    out << r.x << "," << r.y << "," << r.width << "," << r.height << ";";
    for (wxWindow* child : w->GetChildren())
        if (!child->IsTopLevel()) out << Geometry(child);
    return out.str();
}

// Runs the event loop that is active (a modal dialog's own, when one runs) for a while, or a loop of
// its own when none runs.
void Pump(int ms) {
    wxEventLoopBase* active = wxEventLoopBase::GetActive();
    wxEventLoop temporary;
    wxEventLoopActivator activator(active ? active : &temporary);
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (loop)
            while (loop->Pending()) loop->Dispatch();
        wxTheApp->ProcessPendingEvents();
        wxMilliSleep(2);
    }
}

// Waits until the dialog is on screen and its controls stay where they are.
bool Settle(wxDialog* dialog, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string last;
    int still = 0;
    while (std::chrono::steady_clock::now() < end) {
        Pump(50);
        if (!dialog->IsShownOnScreen()) continue;
        const std::string now = Geometry(dialog);
        still = now == last ? still + 1 : 0;
        last = now;
        if (still >= 3) return true;
    }
    return false;
}

void Screenshot(const wxString& title, const std::string& suffix) {
    const char* folder = std::getenv("ZEBLIN_DIALOG_SHOTS");
    if (!folder || !*folder) return;
    std::string name = title.utf8_string() + suffix;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    const std::string command =
        "import -window root '" + std::string(folder) + "/" + name + ".png' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) fprintf(stderr, "no screenshot of %s\n", name.c_str());
}

wxDialog* NewShownDialog(const std::set<wxWindow*>& before) {
    for (wxWindow* w : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(w);
        if (dialog && dialog->IsShown() && !before.count(dialog) && !dialog->IsBeingDeleted()) return dialog;
    }
    return nullptr;
}

// Handles the dialog from inside the event loop that shows it (a timer of its own, so that a modal
// dialog's loop runs it).
class DialogWatcher : public wxTimer {
  public:
    DialogWatcher(std::set<wxWindow*> before, wxString cancelLabel, DialogInspection inspect,
                  RealDialogRun& run)
        : before_(std::move(before)),
          cancelLabel_(std::move(cancelLabel)),
          inspect_(std::move(inspect)),
          run_(run) {}

    bool Done() const { return done_; }

    void Notify() override {
        if (busy_ || done_) return;
        busy_ = true;  // the pumping below runs this timer's events too
        if (wxDialog* dialog = NewShownDialog(before_)) Examine(dialog);
        busy_ = false;
    }

  private:
    void Examine(wxDialog* dialog) {
        run_.seen = true;
        run_.title = dialog->GetTitle();
        if (!Settle(dialog, 5000)) run_.faults.push_back("the dialog never settled on the screen");
        // A fault outside the books shows on every page: it is told once.
        std::set<std::string> told;
        auto check = [&](const std::string& where) {
            for (const std::string& fault : DialogLayoutFaults(dialog))
                if (told.insert(fault).second) run_.faults.push_back(where + fault);
        };
        check("");
        // With Enter, the inspection runs last, so that the focus it gives stays for the key.
        const bool enter = cancelLabel_ == EnterKey;
        if (inspect_ && !enter) inspect_(dialog, run_.faults);
        Screenshot(run_.title, "");
        // Every page of every book once.
        for (wxBookCtrlBase* book : Books(dialog)) {
            const int shown = book->GetSelection();
            for (size_t page = 0; page < book->GetPageCount(); ++page) {
                if (int(page) == shown) continue;
                book->ChangeSelection(page);
                Settle(dialog, 3000);
                const std::string where = "page '" + book->GetPageText(page).utf8_string() + "': ";
                check(where);
                Screenshot(run_.title, "_" + std::to_string(page));
            }
            if (shown != wxNOT_FOUND) book->ChangeSelection(size_t(shown));
            Settle(dialog, 3000);
        }

        const bool key = cancelLabel_ == EscapeKey || cancelLabel_ == EnterKey;
        wxButton* cancel = key ? nullptr : FindButton(dialog, cancelLabel_);
        // The dialog is given 5 s to close after the key or the click.
        auto waitUntilHidden = [&] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (dialog->IsShown() && std::chrono::steady_clock::now() < end) Pump(20);
        };
        wxUIActionSimulator input;
        // The X server moves the pointer to the middle of the window.
        auto pointAt = [&](const wxRect& r) {
            input.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
            Pump(100);
        };
        if (cancelLabel_ == EscapeKey) {
            // The key goes where the X server sends it, to the focused control of the dialog.
            pointAt(dialog->GetScreenRect());
            input.Char(WXK_ESCAPE);
            waitUntilHidden();
            run_.cancelled = !dialog->IsShown() && dialog->GetReturnCode() == wxID_CANCEL;
            if (!run_.cancelled) run_.faults.push_back("the Escape key did not cancel it");
        } else if (enter) {
            pointAt(dialog->GetScreenRect());
            if (inspect_) inspect_(dialog, run_.faults);
            Settle(dialog, 3000);
            input.Char(WXK_RETURN);
            waitUntilHidden();
            run_.accepted = !dialog->IsShown() && dialog->GetReturnCode() == wxID_OK;
            if (!run_.accepted) run_.faults.push_back("the Enter key did not take its default button");
        } else if (!cancel) {
            run_.faults.push_back("no shown button '" + cancelLabel_.utf8_string() + "'");
        } else if (!cancel->IsEnabled()) {
            run_.faults.push_back("its button '" + cancelLabel_.utf8_string() + "' is disabled");
        } else {
            // A real click: the X server moves the pointer and presses the button.
            pointAt(cancel->GetScreenRect());
            input.MouseClick(wxMOUSE_BTN_LEFT);
            waitUntilHidden();
            run_.cancelled = !dialog->IsShown();
            if (!run_.cancelled)
                run_.faults.push_back("a click on '" + cancelLabel_.utf8_string() + "' left it open");
        }
        if (dialog->IsShown()) {
            // Never left hanging: closed as the title bar's close box would.
            if (dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
            else
                dialog->Hide();
        }
        done_ = true;
    }

    std::set<wxWindow*> before_;
    wxString cancelLabel_;
    DialogInspection inspect_;
    RealDialogRun& run_;
    bool busy_ = false;
    bool done_ = false;
};

}  // namespace

RealDialogRun ShowDialogForReal(const std::function<void()>& open, const wxString& cancelLabel,
                                const DialogInspection& inspect, int timeoutMs) {
    RealDialogRun run;
    std::set<wxWindow*> before;
    for (wxWindow* w : wxTopLevelWindows)
        if (w->IsShown()) before.insert(w);
    DialogWatcher watcher(before, cancelLabel, inspect, run);
    watcher.Start(50);
    open();
    // A dialog that does not block (a tool window) is handled after the command returns.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!watcher.Done() && std::chrono::steady_clock::now() < end) Pump(20);
    watcher.Stop();
    return run;
}

}  // namespace zeblin::test
