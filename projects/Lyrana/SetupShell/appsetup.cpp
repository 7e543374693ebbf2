// AppSetup: the setup programs' start and end sequence, and their signal handling.
#include <SetupShell/appsetup.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>

#include <Cantica/songconfig.h>
#include <Hearth/appconfig.h>
#include <Hearth/appinfo.h>
#include <Trellis/htmlmessagebox.h>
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
    if (m_sheet && m_sheet->isVisible())
        m_sheet->PressCancel();
    // A box the program shows instead of the sheet (or over it) is answered with Cancel too.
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
    return m_interruptedBy != 0 ? 128 + m_interruptedBy : kSetupExitOk;
}

// ---- signals -----------------------------------------------------------------------------------

namespace {

int g_signalPipe[2] = {-1, -1};

extern "C" void onSetupSignal(int signalNumber)
{
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    const int saved = errno;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

struct SetupSignalGuard::Impl {
    AppSetup& app;
    QSocketNotifier* notifier = nullptr;
    struct sigaction oldTerm {};
    struct sigaction oldInt {};
};

SetupSignalGuard::SetupSignalGuard(AppSetup& app) : m_impl(new Impl{app})
{
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_signalPipe[0] = g_signalPipe[1] = -1;
        return;
    }
    m_impl->notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(m_impl->notifier, &QSocketNotifier::activated, m_impl->notifier, [impl = m_impl] {
        unsigned char byte = 0;
        while (::read(g_signalPipe[0], &byte, 1) == 1)
            impl->app.interrupt(int(byte));
    });
    struct sigaction action {};
    action.sa_handler = onSetupSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &m_impl->oldTerm);
    ::sigaction(SIGINT, &action, &m_impl->oldInt);
}

SetupSignalGuard::~SetupSignalGuard()
{
    if (g_signalPipe[0] >= 0) {
        ::sigaction(SIGTERM, &m_impl->oldTerm, nullptr);
        ::sigaction(SIGINT, &m_impl->oldInt, nullptr);
        delete m_impl->notifier;
        ::close(g_signalPipe[0]);
        ::close(g_signalPipe[1]);
        g_signalPipe[0] = g_signalPipe[1] = -1;
    }
    delete m_impl;
}

// ---- the program ------------------------------------------------------------------------------

int setupProgramMain(int argc, char** argv, const char* programName, const char* what,
                     const std::function<std::unique_ptr<AppSetup>(util::VLAppConfig&, SetupStore&)>& make)
{
    if (setupAsksForHelp(argc, argv)) {
        std::fputs(setupUsageText(VLString(programName), VLString(what)).toUtf8().c_str(), stdout);
        return 0;
    }
    // The suite's windows live on X11; a -platform option or the environment still wins.
    ::setenv("QT_QPA_PLATFORM", "xcb", 0);
    QApplication application(argc, argv);
    SetupStore store(cantica::theAppConfig().getRegistryKey());
    const std::unique_ptr<AppSetup> app = make(cantica::theAppConfig(), store);
    SetupSignalGuard signalGuard(*app);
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
