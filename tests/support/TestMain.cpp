// The main of every test executable: a wx app object when a display is there, wx log to stderr,
// wx asserts as test failures, message boxes that fail the test unless a test records them, and in a
// sanitizer build the reports of its child programs, read after every test.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <vector>

#include <unistd.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "app/ZeblinApp.h"
#include "base/PathText.h"
#include "support/ChildReportWatch.h"
#include "support/SanitizerReports.h"
#include "support/TestSupport.h"

namespace {

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str().data(), line) << "wx assert in " << func.utf8_str().data() << ": "
                                                 << cond.utf8_str().data() << " " << msg.utf8_str().data();
}

void FailOnUnexpectedBox(MessageKind, wxWindow*, const wxString& text, const wxString& caption) {
    ADD_FAILURE() << "unexpected message box '" << caption.utf8_str().data()
                  << "': " << text.utf8_str().data();
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread starts: the watch forks its copier.
    std::unique_ptr<zeblin::test::ChildReportWatch> watch;
    if (zeblin::test::kSanitizerBuild) watch = zeblin::test::ChildReportWatch::Start();
    // Kept before gtest takes its flags out, for the one restart below.
    std::vector<char*> originalArgv(argv, argv + argc);
    originalArgv.push_back(nullptr);
    ::testing::InitGoogleTest(&argc, argv);
    setenv("GDK_BACKEND", "x11", 0);
    std::setlocale(LC_ALL, "C.UTF-8");

    ZeblinApp::SetMessageSink(FailOnUnexpectedBox);
    wxSetAssertHandler(FailOnAssert);

    bool wxStarted = false;
    if (zeblin::test::HasDisplay()) {
        // The app object exists so that wxGetApp() and the toolkit work, but its OnInit (the whole
        // program) never runs; tests build the windows they need.
        wxApp::SetInstance(new ZeblinApp);
        wxStarted = wxEntryStart(argc, argv);
        if (!wxStarted) {
            // Under a heavily loaded X server GTK now and then fails to connect; one restart of the
            // test process tells that apart from a display that is really unusable.
            fprintf(stderr, "wx could not start on DISPLAY=%s\n", std::getenv("DISPLAY"));
            if (!std::getenv("ZEBLIN_TEST_WX_RESTARTED")) {
                setenv("ZEBLIN_TEST_WX_RESTARTED", "1", 1);
                usleep(500 * 1000);
                execv("/proc/self/exe", originalArgv.data());
            }
            return 1;
        }
    }
    // As the program has it: paths keep every byte, with or without the toolkit started.
    InstallPathConversion();
    delete wxLog::SetActiveTarget(new wxLogStderr);

    zeblin::test::ChildReportWatch* reports = watch.get();
    if (watch) ::testing::UnitTest::GetInstance()->listeners().Append(watch.release());  // which owns it
    int rc = RUN_ALL_TESTS();
    if (reports && reports->FaultsAfterTheTests()) rc = 1;

    if (wxStarted) wxEntryCleanup();
    return rc;
}
