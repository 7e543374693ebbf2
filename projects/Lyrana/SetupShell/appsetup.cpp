// AppSetup: the setup programs' start and end sequence.
#include <vellrt/vlstdstreams.h>
#include <SetupShell/appsetup.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <QApplication>
#include <QDialog>

#include <Cantica/songconfig.h>
#include <Hearth/appconfig.h>
#include <Hearth/appinfo.h>
#include <Trellis/htmlmessagebox.h>
#include <desktop/exitsignals.h>
#include <desktop/testhooks.h>
#include <vellrt/vlregistry.h>

#include <SetupShell/setupstore.h>
#include <SetupShell/setupwizard.h>

using vell::VLString;

AppSetup::AppSetup(util::VLAppConfig& config, SetupStore& store, const Identity& identity)
    : CVellApp(&config, true), m_config(config), m_store(store), m_identity(identity)
{
    config.setProgramInfo(util::VLAppInfo(cantica::SongConfig::kProductId, 0, VLString(identity.name), identity.major,
                                          identity.minor, identity.revision, identity.build));
}

AppSetup::~AppSetup() = default;

bool AppSetup::InitInstance()
{
    return CVellApp::InitInstance();
}

void AppSetup::showMessage(const VLString& text, UINT flags)
{
    if (m_messages)
        m_messages(text, flags);
    else
        HtmlMessageBox(text, flags, 0, 10.0);
}

int AppSetup::runSheet(SetupWizard& sheet)
{
    return sheet.DoModal();
}

void AppSetup::interrupt(int signalNumber)
{
    m_interruptedBy = signalNumber;
    // A menu or box over the sheet is closed first, then the sheet is cancelled.
    desktop::closeMenusAndDialogs();
    if (m_sheet && m_sheet->isVisible())
        m_sheet->PressCancel();
    // A box the program shows instead of the sheet is answered with Cancel too.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
            dialog->reject();
    }
}

int AppSetup::runSetup()
{
    if (!InitInstance())
        return kSetupExitStartFailed;
    const int machine = VL_REGISTRY_HIVE_MACHINE;
    m_store.writeInteger("setuppid", int32_t(::getpid()), machine);

    SetupWizard sheet;
    addPages(sheet);
    m_sheet = &sheet;
    SetMainWnd(&sheet);
    desktop::openTestNestedLoopIfAsked(&sheet);
    const int result = m_interruptedBy != 0 ? IDCANCEL : (m_runner ? m_runner(sheet) : runSheet(sheet));
    // Setup is complete only when what the user confirmed was recorded; after a failed write
    // the next start must ask again.
    if (result == IDOK && m_interruptedBy == 0 && !m_store.failed())
        m_store.writeInteger("setupcomplete", 1, m_identity.completionHive);
    m_store.writeInteger("setuppid", 0, machine);
    SetMainWnd(nullptr);
    m_sheet = nullptr;

    if (m_store.failed()) {
        showMessage(m_store.failureMessage(), MB_OK | MB_ICONERROR);
        return kSetupExitFailed;
    }
    return kSetupExitOk;
}

// ---- the program ------------------------------------------------------------------------------

int setupProgramMain(int argc, char** argv, const char* programName, const char* what,
                     const std::function<std::unique_ptr<AppSetup>(util::VLAppConfig&, SetupStore&)>& make)
{
    if (setupAsksForHelp(argc, argv)) {
        // Nothing written (its reader gone, or no room) is no success.
        return vell::writeStandardOutput(setupUsageText(VLString(programName), VLString(what)).toUtf8().c_str()) ? 0 : 1;
    }
    // The suite's windows live on X11; a -platform option or the environment still wins.
    ::setenv("QT_QPA_PLATFORM", "xcb", 0);
    QApplication application(argc, argv);
    SetupStore store(cantica::theAppConfig().getRegistryKey());
    const std::unique_ptr<AppSetup> app = make(cantica::theAppConfig(), store);
    // A stop signal cancels the sheet, as its Cancel button would.
    const desktop::ExitSignals stopSignals([&app](int signalNumber) { app->interrupt(signalNumber); });
    return app->runSetup();
}

// ---- command line ------------------------------------------------------------------------------

bool setupAsksForHelp(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "-?") == 0
            || std::strcmp(arg, "/?") == 0)
            return true;
    }
    return false;
}

VLString setupUsageText(const VLString& programName, const VLString& what)
{
    return VLString("Usage: ") + programName + VLString(" [--help]\n\n") + what
           + VLString("\n\nThe program shows its sheet; OK records the choice, Cancel changes nothing.\n"
                      "Exit status: 0 done or cancelled, 1 a setting could not be saved, 2 the start failed.\n");
}
