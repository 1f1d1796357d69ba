#pragma once

#include <cstdlib>
#include <functional>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>

#include "app/ZeblinApp.h"
#include "base/LogMessages.h"

// The main of a benchmark program whose benchmarks build pages: the toolkit starts when there is a
// display (wxStarted tells them), log lines are dropped, and the toolkit ends after the runs, once
// beforeCleanup has let go of the windows the benchmarks kept.
inline int RunBenchmarksWithToolkit(int argc, char** argv, bool& wxStarted,
                                    const std::function<void()>& beforeCleanup = {}) {
    benchmark::Initialize(&argc, argv);
    SetLogSink([](const wxString&, const wxString&) {});
    if (std::getenv("DISPLAY")) {
        setenv("GDK_BACKEND", "x11", 0);
        wxApp::SetInstance(new ZeblinApp);
        wxStarted = wxEntryStart(argc, argv);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeCleanup) beforeCleanup();
    if (wxStarted) wxEntryCleanup();
    return 0;
}
