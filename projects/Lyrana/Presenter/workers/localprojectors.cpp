// Finding, starting and counting the local projectors.
#include <Presenter/workers/localprojectors.h>

#include <Presenter/models/filetypes.h>
#include <Presenter/workers/remotedisplaymanager.h>

#include <desktop/monitorlist.h>

#include <Hearth/appconfig.h>

#include <vellrt/vllistening.h>
#include <vellrt/vlprocess.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace presenter {

namespace {

// The process's id is looked at from the displays' threads, so it is never looked at once the
// process was reaped: the system may have given the id to another process by then.
class SystemProcess : public LaunchedProcess {
public:
    explicit SystemProcess(std::unique_ptr<vell::VLProcess> process) : m_process(std::move(process)) {}
    bool hasEnded() override
    {
        std::lock_guard guard(m_mutex);
        if (!m_ended)
            m_ended = !m_process->isRunning();
        return m_ended;
    }
    bool holdsPort(int port) override
    {
        std::lock_guard guard(m_mutex);
        return !m_ended && port > 0 && port <= 65535 && vell::ownsLoopbackPort(m_process->pid(), uint16_t(port));
    }
    void terminate() override
    {
        std::lock_guard guard(m_mutex);
        if (!m_ended)
            m_process->terminate();
    }

private:
    std::mutex m_mutex; // guards everything below
    std::unique_ptr<vell::VLProcess> m_process;
    bool m_ended = false;
};

bool isProgram(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::shared_ptr<LaunchedProcess> SystemProcessLauncher::launch(const vell::VLString& program,
                                                               const vell::VLStringArray& arguments)
{
    auto process = std::make_unique<vell::VLProcess>();
    if (process->start(program, arguments) != VL_STATUS_SUCCESS)
        return nullptr;
    return std::make_shared<SystemProcess>(std::move(process));
}

LocalProjectors::LocalProjectors(RemoteDisplayManager& displays, util::VLAppConfig& store, ProcessLauncher& launcher)
    : m_displays(displays), m_store(store), m_launcher(launcher),
      m_nextPort(store.getRegistryInteger(Options::kGroup, kBasePortSetting, kDefaultBasePort))
{
    m_listenPoll.setInterval(kListenPollMs);
    QObject::connect(&m_listenPoll, &QTimer::timeout, [this] { addListeningDisplays(); });
    m_reapPoll.setInterval(kReapPollMs);
    QObject::connect(&m_reapPoll, &QTimer::timeout, [this] { reapEnded(); });
}

LocalProjectors::~LocalProjectors()
{
    m_listenPoll.stop();
    m_reapPoll.stop();
    for (Started& starting : m_starting)
        starting.process->terminate();
}

bool LocalProjectors::findProjectorProgram()
{
    if (!m_programPath.isEmpty())
        return true;
    const vell::VLString folders[] = {
        m_store.getRegistryString(kInstallKey, kInstallValue, vell::VLString(), util::VLAppConfig::HiveMachine),
        m_store.getInstallDir(),
        m_store.getProgDir(),
    };
    for (const vell::VLString& folder : folders) {
        if (folder.isEmpty())
            continue;
        const std::filesystem::path candidate = std::filesystem::path(folder.toUtf8()) / kProgramName;
        if (isProgram(candidate)) {
            m_programPath = vell::VLString(candidate.string());
            return true;
        }
    }
    return false;
}

vell::VLStringArray LocalProjectors::arguments(int port, std::optional<int> displayNumber)
{
    vell::VLStringArray args;
    for (const char* fixed : {"--close-on-disconnect", "--no-advertise", "--port"})
        args.add(vell::VLString(fixed));
    args.add(vell::VLString::number(port));
    if (displayNumber) {
        args.add(vell::VLString("--fullscreen"));
        args.add(vell::VLString("--display"));
        args.add(vell::VLString::number(*displayNumber));
    }
    return args;
}

Connection LocalProjectors::localConnection(int port)
{
    return Connection(vell::VLString("localhost"), vell::VLString("127.0.0.1"), port);
}

bool LocalProjectors::isListening(int port)
{
    return port > 0 && port <= 65535 && !vell::listeningSockets(uint16_t(port)).empty();
}

int LocalProjectors::takePort()
{
    int port = m_nextPort++;
    for (int passed = 0; passed < kPortAttempts && isListening(port); ++passed)
        port = m_nextPort++;
    return port;
}

void LocalProjectors::addDisplay(int port, const std::shared_ptr<LaunchedProcess>& process)
{
    // Without a program nothing of the Presenter's can ever listen there: whatever does is a
    // stranger, and the row stays disconnected.
    PeerCheck ownProgram = [] { return false; };
    if (process)
        ownProgram = [process, port] { return process->holdsPort(port); };
    m_displays.add(localConnection(port), true, std::move(ownProgram));
}

void LocalProjectors::startOne(std::optional<int> displayNumber, int attempt)
{
    const int port = takePort();
    std::shared_ptr<LaunchedProcess> process;
    if (!m_programPath.isEmpty())
        process = m_launcher.launch(m_programPath, arguments(port, displayNumber));
    if (!process) {
        // Without a program the display is added all the same and stays disconnected; it is
        // kept with its kind, so that removing its row lowers the count only for a windowed one.
        addDisplay(port, nullptr);
        m_started.push_back(Started{port, displayNumber, nullptr, {}, attempt});
        return;
    }
    const auto listenBy = std::chrono::steady_clock::now() + std::chrono::milliseconds(kListenLimitMs);
    m_starting.push_back(Started{port, displayNumber, std::move(process), listenBy, attempt});
    addListeningDisplays();
}

void LocalProjectors::addListeningDisplays()
{
    const auto now = std::chrono::steady_clock::now();
    std::vector<Started> again;
    for (auto it = m_starting.begin(); it != m_starting.end();) {
        const bool holds = it->process->holdsPort(it->port);
        const bool ended = !holds && it->process->hasEnded();
        if (!holds && !ended && now < it->listenBy) {
            ++it;
            continue;
        }
        // A program that could not listen because another program took its port first (that
        // one listens there now) is started again on the next port.
        if (ended && it->attempt < kPortAttempts && isListening(it->port)) {
            again.push_back(std::move(*it));
            it = m_starting.erase(it);
            continue;
        }
        // A program that ended or never listens gets its display too: it stays disconnected.
        addDisplay(it->port, it->process);
        m_started.push_back(std::move(*it));
        it = m_starting.erase(it);
        watchForEnds();
    }
    for (const Started& failed : again)
        startOne(failed.displayNumber, failed.attempt + 1);
    if (m_starting.empty())
        m_listenPoll.stop();
    else if (!m_listenPoll.isActive())
        m_listenPoll.start();
}

bool LocalProjectors::startWindowed()
{
    if (m_programPath.isEmpty())
        return false;
    Options options(m_store);
    const int32_t count = options.localProjectorCount();
    startOne(std::nullopt);
    options.setLocalProjectorCount(count + 1);
    return true;
}

void LocalProjectors::autoStart(const std::vector<CRect>& monitors, const CRect& mainWindow)
{
    Options options(m_store);
    if (options.autoStartLocalProjectors()) {
        const CPoint centre = mainWindow.CenterPoint();
        for (size_t i = 0; i < monitors.size(); ++i)
            if (!monitors[i].PtInRect(centre))
                startOne(desktop::displayNumberOf(static_cast<int>(i)));
    }
    const int32_t windowed = std::max(0, options.localProjectorCount());
    for (int32_t i = 0; i < windowed; ++i)
        startOne(std::nullopt);
}

void LocalProjectors::lowerCount()
{
    Options options(m_store);
    options.setLocalProjectorCount(std::max(0, options.localProjectorCount() - 1));
}

void LocalProjectors::remove(const Connection& address)
{
    const bool removed = m_displays.remove(address);
    const auto it = std::find_if(m_started.begin(), m_started.end(),
                                 [&](const Started& started) { return localConnection(started.port) == address; });
    if (it == m_started.end())
        return;
    // Only the windowed projectors are counted: the full-screen ones follow the monitors.
    if (removed && it->windowed())
        lowerCount();
    // The process ends because it was asked to: that end must not lower the count again, but
    // the process is still collected once it has ended.
    if (it->process) {
        m_leaving.push_back(std::move(it->process));
        watchForEnds();
    }
    m_started.erase(it);
}

void LocalProjectors::watchForEnds()
{
    if (!m_reapPoll.isActive())
        m_reapPoll.start();
}

void LocalProjectors::reapEnded()
{
    // hasEnded collects the process it finds ended; its handle is dropped only then.
    for (auto it = m_started.begin(); it != m_started.end();) {
        if (!it->process || !it->process->hasEnded()) {
            ++it;
            continue;
        }
        if (it->windowed() && m_counting) {
            if (m_displays.remove(localConnection(it->port)))
                lowerCount();
            it = m_started.erase(it);
            continue;
        }
        // A full-screen projector's row stays, disconnected, as a missing program's does.
        it->process.reset();
        ++it;
    }
    std::erase_if(m_leaving, [](const std::shared_ptr<LaunchedProcess>& process) { return process->hasEnded(); });
    const bool running = std::any_of(m_started.begin(), m_started.end(),
                                     [](const Started& started) { return started.process != nullptr; });
    if (!running && m_leaving.empty())
        m_reapPoll.stop();
}

void LocalProjectors::stopCounting()
{
    m_counting = false;
}

} // namespace presenter
