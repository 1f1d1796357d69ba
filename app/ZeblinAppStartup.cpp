// Start-up and shut-down of the program: OnInit's steps in their order, the settings keys of the
// application, and the first line of the message log.
#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <vtkFileOutputWindow.h>
#include <vtkLogger.h>
#include <vtkNew.h>
#include <vtkOutputWindow.h>
#include <wx/dir.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "app/ProgramEnding.h"
#include "app/SettingsFile.h"
#include "app/ZeblinApp.h"
#include "app/ZeblinFrame.h"
#include "app/ZeblinSceneServices.h"
#include "base/PathText.h"
#include "import/ReaderFormats.h"
#include "platform/KnownFolders.h"
#include "scene/KernelConsole.h"

namespace {

void MakeFolder(const wxString& folder) {
    if (!folder.empty() && !wxDirExists(folder)) wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL);
}

// The text of a folder's bytes, or empty with a notice when the folder cannot be named as text: then
// nothing is read from or written to it, and never to another folder in its place.
wxString FolderText(const std::string& bytes, const wxString& what, wxArrayString& notices) {
    const wxString text = PathText(bytes);
    if (text.empty() && !bytes.empty())
        notices.Add(wxString::Format(_("The %s folder '%s' cannot be used: its name cannot be converted."),
                                     what, wxString::From8BitData(bytes.data(), bytes.size())));
    return text;
}

bool IsEnglish(int language) {
    const wxLanguageInfo* info = wxLocale::GetLanguageInfo(language);
    return info && info->CanonicalName.StartsWith("en");
}

}  // namespace

// The scenes reach the operations of the folders above their own through these services, there
// from the first scene on (the tests' main makes the application too).
ZeblinApp::ZeblinApp() {
    SceneServices::Register(std::make_unique<ZeblinSceneServices>());
}

ZeblinApp::~ZeblinApp() {
    delete appBitmap;
    delete appIcon;
    delete settings;
}

void ZeblinApp::SetNames() {
    SetAppName("Zeblin");
    SetAppDisplayName("Zeblin");
    SetVendorName("Osterby Larkmoor Ltd.");
    SetVendorDisplayName("Larkmoor");
}

void ZeblinApp::LoadImages() {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_XPM)) wxImage::AddHandler(new wxXPMHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_GIF)) wxImage::AddHandler(new wxGIFHandler);
    // The icon file is an ICO: without its handler the load fails with a box before any window.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_ICO)) wxImage::AddHandler(new wxICOHandler);

    if (exeFolder.empty()) exeFolder = FolderText(platform::ProgramFolder(), _("program"), startupNotices);
    const wxString images = exeFolder + "/Images/";
    wxLogNull quiet;  // failures are noted in the message log instead of a box
    delete appBitmap;
    appBitmap = new wxBitmap;
    if (wxFileExists(images + "Zeblin32x32.png"))
        appBitmap->LoadFile(images + "Zeblin32x32.png", wxBITMAP_TYPE_PNG);
    delete appIcon;
    appIcon = new wxIcon;
    if (wxFileExists(images + "Zeblin2.ico")) appIcon->LoadFile(images + "Zeblin2.ico", wxBITMAP_TYPE_ICO);
    if (!appIcon->IsOk() && appBitmap->IsOk()) appIcon->CopyFromBitmap(*appBitmap);
    if (!appIcon->IsOk())
        startupNotices.Add(wxString::Format(_("Could not load the icon from '%s'."), images));
}

int ZeblinApp::ParseLanguageArguments(const wxArrayString& args, int startLanguage) {
    int language = startLanguage;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "-lang") {
            ShowError(nullptr, wxString::Format(_("Invalid command line option '%s'."), args[i]), _("Error"));
            break;
        }
        if (i + 1 >= args.size()) {
            ShowError(nullptr, wxString::Format(_("Invalid command line syntax for '%s'."), args[i]),
                      _("Error"));
            break;
        }
        const wxString value = args[++i];
        if (value.IsSameAs("en", false)) {
            language = wxLANGUAGE_ENGLISH;
        } else if (const wxLanguageInfo* info = wxLocale::FindLanguageInfo(value)) {
            language = info->Language;
        }
    }
    return language;
}

void ZeblinApp::InitLocale(int language) {
    // Text is UTF-8 throughout: start from the user's locale, and make sure the codeset is UTF-8.
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");

    if (language == wxLANGUAGE_UNKNOWN || language == wxLANGUAGE_DEFAULT) language = wxLANGUAGE_ENGLISH;
    const wxLanguageInfo* info = wxLocale::GetLanguageInfo(language);
    // A language that the machine lacks would make the toolkit report it in a modal box before the
    // window exists: the interface stays in English and the message log says why.
    if (!wxLocale::IsAvailable(language)) {
        if (!IsEnglish(language))
            startupNotices.Add(wxString::Format(_("The language '%s' is not installed on this system."),
                                                info ? info->Description : wxString::Format("%d", language)));
        return;
    }
    locale = std::make_unique<wxLocale>();
    bool ok;
    {
        wxLogNull quiet;
        ok = locale->Init(language, wxLOCALE_LOAD_DEFAULT);
    }
    if (!ok) {
        startupNotices.Add(wxString::Format(_("The language '%s' could not be set up."),
                                            info ? info->Description : wxString()));
    }
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    if (!IsEnglish(locale->GetLanguage())) {
        wxLocale::AddCatalogLookupPathPrefix(exeFolder + "/Resources");
        // The message identifiers are English; naming the chosen language here would keep the
        // catalogue from ever loading.
        locale->AddCatalog(GetAppName(), wxLANGUAGE_ENGLISH_US, wxString());
        if (locale->GetLanguage() == wxLANGUAGE_JAPANESE) defaultTextFont = "Meiryo UI";
    }
}

void ZeblinApp::InitFolders() {
    const wxString appName = GetAppName();
    // The folders are named by bytes, which need not be UTF-8: each is taken as it is.
    dataFolder = FolderText(platform::DataFolder(), _("data"), startupNotices);
    MakeFolder(dataFolder);

    const wxString documents = FolderText(platform::DocumentsFolder(), _("documents"), startupNotices);
    documentsFolder = documents.empty() ? wxString() : documents + "/" + appName;
    MakeFolder(documentsFolder);

    if (!dataFolder.empty()) {
        vtkNew<vtkFileOutputWindow> vtkLog;
        vtkLog->SetFileName(PathBytes(dataFolder + "/" + _("VTK.log")).c_str());
        vtkOutputWindow::SetInstance(vtkLog);
        // VTK's logger prints every error and warning on the terminal besides handing it to the
        // output window: the file has them all.
        vtkLogger::SetStderrVerbosity(vtkLogger::VERBOSITY_OFF);
    }

    const wxString settingsPath = FolderText(platform::SettingsFilePath(), _("settings"), startupNotices);
    userConfigFolder = settingsPath.empty() ? wxString() : wxFileName(settingsPath).GetPath();
    MakeFolder(userConfigFolder);
}

void ZeblinApp::OpenSettings() {
    delete settings;
    settingsFile = userConfigFolder.empty() ? std::string()
                                            : PathBytes(userConfigFolder + "/" + GetAppName() + ".config");
    SettingsRead read = ReadSettingsFile(settingsFile);
    settings = read.settings.release();
    settingsOnDisk = std::move(read.bytes);
    settingsUnreadable = read.unreadable;
    if (!read.problem.empty()) startupNotices.Add(read.problem);
}

wxString ZeblinApp::SaveSettings() {
    if (!settings || settingsUnreadable) return wxString();
    return WriteSettingsFile(*settings, settingsFile, settingsOnDisk);
}

void ZeblinApp::ReadSettings() {
    wxFileConfig& config = *settings;
    // The lists as the settings hold them, none marked changed.
    ResetServiceState();
    LoadExportFolder(config.Read("/Activity/ExportFolder", wxString()));

    std::vector<wxString> filters;
    for (int i = 0; i < 20; ++i) {
        const wxString key = wxString::Format("%s/%d", "/Filters", i);
        if (!config.HasEntry(key)) break;
        filters.push_back(config.Read(key, wxString()));
    }
    LoadFilterHistory(filters);

    const wxString browser = config.Read("/General/ShowFileBrowser", "1 240");
    int shown = 0, width = 0;
    if (sscanf(browser.utf8_str().data(), "%d %d", &shown, &width) != 2) {
        showFileBrowser = true;
        fileBrowserWidth = 240;
    } else {
        fileBrowserWidth = width <= 64 ? 240 : width;
        showFileBrowser = shown != 0;
    }

    openFileFilterIndex = int(config.ReadLong("/Activity/OpenFileFilterIndex", -1));

    std::vector<wxString> folders;
    for (int i = 0; i < 20; ++i) {
        const wxString key = wxString::Format("%s/%d", "RecentFolders", i);
        if (!config.HasEntry(key)) break;
        const wxString folder = config.Read(key, wxString());
        if (wxDirExists(folder)) folders.push_back(folder);
    }
    if (folders.empty()) folders.push_back(wxGetCwd());
    LoadRecentFolders(folders);
    currentFolder = GetMostRecentFolder();
}

void ZeblinApp::WriteSettings() {
    if (!settings) return;
    wxFileConfig& config = *settings;
    if (FilterHistoryChanged()) {
        config.DeleteGroup("/Filters");
        const std::vector<wxString> filters = GetFilterHistory();
        for (size_t i = 0; i < filters.size(); ++i)
            config.Write(wxString::Format("%s/%d", "/Filters", int(i)), filters[i]);
    }
    if (ExportFolderChanged()) config.Write("/Activity/ExportFolder", GetExportFolder());
    if (RecentFoldersChanged()) {
        config.DeleteGroup("RecentFolders");
        const std::vector<wxString> folders = GetRecentFolders();
        for (size_t i = 0; i < folders.size(); ++i)
            config.Write(wxString::Format("%s/%d", "RecentFolders", int(i)), folders[i]);
    }
}

wxString ZeblinApp::StartupLogLine() {
    const wxString name = wxTheApp ? wxTheApp->GetAppDisplayName() : wxString("Zeblin");
    return wxString::Format("%s %s, built %s.", name, _("3.0.0.0"), wxGetTranslation(__DATE__));
}

bool ZeblinApp::Initialize(int& argc, wxChar** argv) {
    if (!AppBase::Initialize(argc, argv)) return false;
    InstallPathConversion();
    return true;
}

bool ZeblinApp::OnInit() {
    // Caught from the start: a request to terminate while starting up (a box of the command line may
    // be open) closes the window once it is there, and the settings are written as on any close.
    ending = std::make_unique<ProgramEnding>();
    ending->Start();
    // The toolkit's log shows its boxes while someone can answer them, and its error output after.
    delete wxLog::SetActiveTarget(new ProgramLog);
    // The settings are the program's own file: the toolkit makes no settings file of its own, which
    // it would write (and report failing in a box) after the main window is gone.
    wxConfigBase::DontCreateOnDemand();
    // Before any thread uses the kernel: its messages then reach the capture of the thread that
    // caused them, never std::cout behind a read's back.
    InstallKernelConsole();
    LoadImages();  // image handlers first: the icon and bitmap need them
    SetNames();
    wxArrayString args;
    for (int i = 1; i < argc; ++i) args.Add(argv[i]);
    InitLocale(ParseLanguageArguments(args, wxLocale::GetSystemLanguage()));
    InitFolders();
    OpenSettings();
    ReadSettings();
    ReadProfileMap();

    auto* frame = new ZeblinFrame;
    frame->Create("Zeblin", wxSize(1366, 768));
    frame->browserTimer.Start(1000, wxTIMER_CONTINUOUS);
    SetTopWindow(frame);
    if (showFileBrowser) frame->CreateFileBrowser();
    frame->Show();

    // Every file the Open dialog reads can be dropped; "wrl" is taken and refused with its message.
    supportedExtensions = ReaderExtensions();

    frame->AddLogLine(StartupLogLine());
    for (const wxString& notice : startupNotices) frame->AddLogLine(notice, "YELLOW");
    startupNotices.clear();
    return true;
}

int ZeblinApp::OnExit() {
    // Nobody is there to answer any more: a box from here on goes to the error output, and a further
    // signal ends the process at once (the settings file is whole or as it was, whenever that comes).
    if (ending) ending->MainLoopEnded();
    WriteSettings();
    const wxString failure = SaveSettings();
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.utf8_str().data());
        std::fflush(stderr);
    }
    delete settings;
    settings = nullptr;
    return wxApp::OnExit();
}

// The typed accessor of the one application object; defined here rather than by the toolkit's
// application macro so that test programs, which make their own ZeblinApp, have it too.
ZeblinApp& wxGetApp() {
    return *static_cast<ZeblinApp*>(wxApp::GetInstance());
}
