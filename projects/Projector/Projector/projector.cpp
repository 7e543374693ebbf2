// The Projector application object: instance, command line, window and server.
#include "projector.h"

#include "content/officesocket.h"
#include "content/slideconverter.h"
#include "controllers/receivedimages.h"
#include "mainwin.h"
#include "options/optionswizard.h"
#include "workers/clientmanager.h"
#include "workers/leftovers.h"

#include <Hearth/appconfig.h>
#include <desktop/appmessage.h>
#include <desktop/synchandover.h>
#include <vellrt/vllog.h>

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace projector {

using vell::VLString;

// The instance number is taken here, before the command line is read, so m_port starts as the port
// that goes with the number and InitInstance may replace it. A failed acquire is only kept in
// m_registryStatus, because a constructor has no status to return; InitInstance turns it into
// m_failure.
Projector::Projector(util::VLAppConfig& config, const VLString& instanceBase)
    : CVellApp(&config, true), m_registry(instanceBase), m_log(std::make_unique<vell::VLLog>(VLString("Projector")))
{
    m_log->removeHandlers(); // no output until --log gives it one
    m_registryStatus = m_registry.acquire();
    m_port = m_registry.defaultPort();
    config.setProgramInfo(util::VLAppInfo(0, 0, m_registry.programName(), 1, 0, 5, 0));
}

// The order matters because window and server hold plain pointers to each other. The window's
// close check calls into the server, so it is cleared first; the server's request handler calls
// into the window, so the server goes before the window.
Projector::~Projector()
{
    if (m_window)
        m_window->setCloseWhenNoClients({});
    m_server.reset();
    m_window.reset();
}

VLString Projector::registryKey(const char* section) const { return ProjectorSettings::registryKey(m_port, section); }

// The command line is judged before the registry status, so a refused option is named even when no
// instance number could be had. Each return of false leaves its reason in m_failure, which the
// program's entry prints.
bool Projector::InitInstance()
{
    m_options = parseCommandLine(VLString(commandLine().join(QLatin1Char(' ')).toStdU16String()));
    if (!m_options.error.empty()) {
        m_failure = m_options.error;
        return false;
    }
    if (m_registryStatus != VL_STATUS_SUCCESS) {
        // "0x" and eight hex digits take ten characters, eleven with the terminator, so sixteen
        // are enough.
        char status[16];
        std::snprintf(status, sizeof status, "0x%08X", unsigned(m_registryStatus));
        m_failure = "cannot take an instance number in the runtime folder " + InstanceRegistry::folder() + ": "
                    + vl_status_getText(m_registryStatus) + " (status " + status + ")";
        return false;
    }
    // The port must be final before ProjectorSettings is built below: the settings are kept per
    // port, and an earlier read would give the values of the instance's default port.
    if (m_options.port)
        m_port = *m_options.port;
    // What Projectors that were killed could not remove themselves.
    sweepLeftoverFolders(ReceivedImages::defaultParentFolder(), kReceivedImagesPrefix);
    // The callback receives the path of a work folder and clears the office socket files of the
    // profile inside it, so for a folder /tmp/a it works on /tmp/a/profile.
    sweepLeftoverFolders(SlideConverter::defaultCacheFolder().toStdString(), kSlideWorkPrefix,
                         [](const std::string& folder) {
                             removeOfficeSocketFiles(QFile::decodeName(QByteArray::fromStdString(folder)) + QStringLiteral("/profile"));
                         });
    if (m_options.commandTrace()) {
        m_log->setHandler(VLString("file:") + m_options.logFile);
        // Every line reaches the file at once, so the trace can be followed during a service.
        m_log->setAutoFlush(true);
        m_log->info("Projector started");
    }

    util::VLAppConfig& configuration = *config();
    ProjectorSettings settings(configuration, m_port);
    m_filter.setBits(settings.messageFilter());

    MainWinOptions windowOptions;
    windowOptions.port = m_port;
    windowOptions.savePosition = m_options.savePosition;
    windowOptions.loadPosition = m_options.loadPosition;
    windowOptions.fullScreenOverride = m_options.fullScreenOverride;
    windowOptions.displayNumber = m_options.displayNumber;
    windowOptions.requested = m_options.rect;
    windowOptions.hideMouse = settings.hideMouse();
    windowOptions.instanceName = m_registry.programName();
    m_window = std::make_unique<MainWin>(configuration, m_filter, windowOptions);
    if (m_options.commandTrace()) {
        vell::VLLog* log = m_log.get();
        // The lambda keeps a plain pointer to the log. That holds because m_log is declared before
        // m_window and so outlives it. The line goes through "%s" since it may itself contain
        // percent signs.
        m_window->interpreter().setTrace([log](const std::string& line) { log->trace("%s", line.c_str()); });
        m_log->setLevel(vell::VLLog::LevelTrace);
    }
    if (!m_window->create()) {
        QMessageBox::warning(nullptr, QStringLiteral("Oops"), QStringLiteral("Failed to create window"));
        m_failure = "Failed to create window";
        return false;
    }
    // A monitor that is not there does not stop the start: the window has already been created,
    // and only standard error tells of it.
    if (const std::string& missing = m_window->placement().missingMonitor; !missing.empty())
        std::fprintf(stderr, "Projector: %s\n", missing.c_str());
    SetMainWnd(m_window->widget());
    // The program ends with its output window. A window manager's close hides the window and
    // deletes it once its event is handled, which never counts as the last window closed.
    QObject::connect(m_window->widget(), &QObject::destroyed, QCoreApplication::instance(),
                     [] { QCoreApplication::quit(); });
    writeFrameTimes();
    m_window->setOptionsHandler([this] {
        OptionsWizard sheet(OptionsTarget{*config(), m_filter, *m_window});
        sheet.DoModal();
    });
    // startServer hands this object to the server by reference, so it must exist before that call.
    m_handover = std::make_unique<desktop::SyncHandover>();
    return startServer();
}

// Without a window no destroyed signal can come to end the loop, so in that case the loop is told
// to quit directly.
void Projector::OnStopSignal()
{
    // The path of the window's Exit: content, converters and placement are closed down by the
    // window, and the loop ends when it has gone.
    if (m_window && m_window->hasWindow())
        m_window->closeOutput();
    else
        QCoreApplication::quit();
}

// The file is opened for appending, so the lines of earlier runs stay. If it cannot be opened, the
// Projector runs on without a listener.
void Projector::writeFrameTimes()
{
    if (m_options.frameTimesFile.isEmpty())
        return;
    m_frameTimes.reset(std::fopen(m_options.frameTimesFile.toUtf8().c_str(), "a"));
    if (!m_frameTimes) {
        std::fprintf(stderr, "Projector: cannot write the frame times into %s\n", m_options.frameTimesFile.toUtf8().c_str());
        return;
    }
    // One line per paint, written out at once: whoever measures reads it while the program runs.
    std::FILE* file = m_frameTimes.get();
    // The times come from the steady clock, whose zero point is arbitrary, so only differences
    // count: 5000000000 followed by 5016000000 means 16 ms between two paints. The plain file
    // pointer stays valid because m_frameTimes is declared before m_window.
    m_window->setPaintedListener([file] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::fprintf(file, "%lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        std::fflush(file);
    });
}

bool Projector::startServer()
{
    util::VLAppConfig& configuration = *config();
    ServerOptions options = serverOptionsFor(m_options, m_port, ProjectorSettings(configuration, m_port).allowedClients(),
                                             configuration.program());
    MainWin* window = m_window.get();
    m_server = std::make_unique<ClientManager>(
        options, *m_handover,
        [window](const vell::VLMsg& message, bool local) {
            // The exchange lives on this stack and its reply is read straight after sendMessage,
            // so the code depends on that call returning only when the window has handled it. Once
            // the window has gone, the interpreter gets an empty message instead, and the client's
            // command is not applied.
            ClientExchange exchange{&message, local, vell::VLMsg()};
            if (window->hasWindow())
                window->sendMessage(WM_APP, 0, reinterpret_cast<LPARAM>(&exchange));
            else
                exchange.reply = window->interpreter().handleRequest(vell::VLMsg(), RequestOrigin{local});
            return exchange.reply;
        },
        m_log.get());
    // A connection thread must not touch the window: it posts, and the window decides.
    const desktop::WindowId windowId = window->windowId();
    m_server->setNoClientsLeft([windowId] { desktop::postAppMessage(windowId, WM_NO_CLIENTS_LEFT, 0, 0); });
    ClientManager* server = m_server.get();
    // The window can ask again when it handles the posted message: if a client connected in the
    // meantime, hasClients() is true and the answer is not to close.
    window->setCloseWhenNoClients([server] { return !server->hasClients(); });
    if (!m_server->start()) {
        reportListeningFailure();
        if (m_options.closeOnDisconnect) {
            m_failure = "cannot listen on port " + std::to_string(m_port);
            m_window->destroyWindow();
            return false;
        }
        // This still counts as a successful start: the window stays up, with the failure in its
        // title.
        return true;
    }
    // The port is published only after the server has started, so a failed listen never reaches
    // this line.
    m_registry.publish(m_port);
    return true;
}

void Projector::reportListeningFailure()
{
    const std::string text = "cannot listen on port " + std::to_string(m_port) + " (is it in use?)";
    m_log->error("Projector: %s", text.c_str());
    std::fprintf(stderr, "Projector: %s\n", text.c_str());
    // The window's title shows the display's name: the operator sees why nothing reaches it.
    DisplayStatus& status = m_window->displayStatus();
    const VLString name = status.name().isEmpty() ? m_registry.programName() : status.name();
    // A display named "Stage" on port 12000 becomes "Stage - not listening on port 12000"; one
    // without a name uses the program name in its place.
    status.name(name + VLString::format(" - not listening on port %d", int(m_port)));
    m_window->refresh();
}

// The handover is shut down first, so that requests are refused rather than left waiting for a
// window thread that no longer serves them while the server stops. Both pointers are tested
// because this also runs after an InitInstance that failed before making them.
int Projector::ExitInstance()
{
    if (m_handover)
        m_handover->shutdown();
    if (m_server)
        m_server->stopListening();
    return 0;
}

} // namespace projector
