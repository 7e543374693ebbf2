// The media remote's application object: start-up, the Projector records and the buttons.
#include "reelcast.h"

#include "commandline.h"
#include "controllers/projectorplace.h"
#include "workers/projectorfinder.h"

#include <desktop/exitsignals.h>
#include <Hearth/appconfig.h>
#include <vellrt/vlfile.h>
#include <vellrt/vlprocess.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QScreen>
#include <QWidget>

#include <atomic>
#include <memory>
#include <sys/wait.h>

namespace reelcast {

using vell::VLString;

namespace {

const VLString kHost("localhost");
// How long the exit waits for the started Projector to take its shutdown.
constexpr int32_t kShutdownReplyMs = 1000;

// Whether child process pid has not ended yet; it is not reaped here.
bool childRunning(pid_t pid)
{
    siginfo_t info{};
    if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return false;
    return info.si_pid != pid;
}

} // namespace

Reelcast::Reelcast(util::VLAppConfig& config, ReelcastOptions options)
    : CVellApp(&config, true), m_config(config), m_options(std::move(options))
{
    if (m_options.instanceBase.isEmpty())
        m_options.instanceBase = VLString(projector::kInstanceBaseName);
    if (m_options.fallbackPort <= 0)
        m_options.fallbackPort = firstInstancePort();
    if (m_options.imageFolder.isEmpty())
        m_options.imageFolder = vell::VLFilename::concatPaths(config.getResourceDir(), VLString("Reelcast"));
    config.setProgramInfo(util::VLAppInfo(0, 0, VLString("Reelcast"), 1, 0, 1, 0));
}

Reelcast::~Reelcast()
{
    ExitInstance();
    m_window.reset();
}

bool Reelcast::InitInstance()
{
    m_requestedPort = parseCommandLine(commandLine()).port;
    m_window = std::make_unique<MainWnd>(*this, m_config, m_options.imageFolder);
    m_window->setClosedHandler([this] {
        if (m_quitOnClose)
            QCoreApplication::exit(0);
    });
    if (!m_window->createWindow())
        return false;
    SetMainWnd(m_window->widget());
    findOrStartProjector();
    return true;
}

int Reelcast::ExitInstance()
{
    // The Projector this program started goes with it. Left to itself it would close only
    // after the grace it gives a client that comes back (a second after its last client went,
    // and then its own ending), well after the remote has gone; the Projectors found running
    // are others' and stay. A reply that is late on a loaded machine still leaves the request
    // on its way.
    bool asked = false;
    if (m_startedRecord && m_started && m_startedRecord->isConnected()) {
        m_startedRecord->setReplyTimeoutMs(kShutdownReplyMs);
        m_startedRecord->shutdown();
        asked = true;
    }
    m_startedRecord = nullptr;
    m_records.clear();
    endStartedProjector(asked);
    return 0;
}

void Reelcast::endStartedProjector(bool askedToShutDown)
{
    if (!m_started)
        return;
    // One that was never reached (still starting when a stop signal came, or slower than the
    // start window) has no client to lose and would stay on the screen for good.
    if (!askedToShutDown || m_started->wait(m_options.endWaitMs) != VL_STATUS_SUCCESS) {
        m_started->terminate();
        if (m_started->wait(m_options.terminateWaitMs) != VL_STATUS_SUCCESS) {
            m_started->terminate(true);
            m_started->wait();
        }
    }
    m_started.reset();
}

ProjectorRecord* Reelcast::currentProjector()
{
    return m_current >= 0 && size_t(m_current) < m_records.size() ? m_records[size_t(m_current)].get() : nullptr;
}

int64_t Reelcast::startedPid() const noexcept { return m_started ? int64_t(m_started->pid()) : 0; }

void Reelcast::findOrStartProjector()
{
    for (int port : runningProjectorPorts(m_options.instanceBase))
        m_records.push_back(std::make_unique<ProjectorRecord>(kHost, port));
    if (m_records.empty()) {
        startProjector();
    } else {
        m_offThread.run([this] {
            for (const auto& record : m_records)
                record->reconnect();
            return true;
        });
    }
    m_current = 0;
    if (m_window)
        m_window->updateButtons();
}

void Reelcast::startProjector()
{
    // Beside this program, then in the install folder; never the current folder, where
    // anybody's file could be named "Projector".
    const VLString program = findProjectorProgram({m_config.getProgDir(), m_config.getInstallDir()});
    if (!program.isEmpty()) {
        m_started = std::make_unique<vell::VLProcess>();
        if (m_started->start(program, projectorArguments(projectorRect())) != VL_STATUS_SUCCESS)
            m_started.reset();
    }
    // Whether or not one was started, the record is made: a later press may still reach a
    // Projector that comes up on the first instance port.
    auto record = std::make_unique<ProjectorRecord>(kHost, m_options.fallbackPort);
    ProjectorRecord* target = record.get();
    m_records.push_back(std::move(record));
    if (m_started)
        m_startedRecord = target;
    const VLString base = m_options.instanceBase;
    if (!m_started) {
        m_offThread.run([target] { return target->reconnect(); });
        return;
    }
    const pid_t pid = m_started->pid();
    const int windowMs = m_options.startWindowMs;
    // A stop signal during the wait (it closes what runs a nested loop) ends it: the program
    // ends at once, and its exit ends the Projector wherever its start has got to.
    const auto stopped = std::make_shared<std::atomic<bool>>(false);
    const desktop::NestedLoopCloser closer([stopped] { stopped->store(true); });
    m_offThread.run([target, base, pid, windowMs, stopped] {
        const auto connect = [target](int port) {
            target->setConnectionParameters(kHost, port);
            return target->reconnect();
        };
        const auto waitOn = [pid, stopped] { return !stopped->load() && childRunning(pid); };
        return connectToStarted(base, pid, connect, waitOn, windowMs) != 0;
    });
}

std::optional<CRect> Reelcast::projectorRect() const
{
    const QWidget* window = m_window ? m_window->widget() : nullptr;
    if (!window || !window->screen())
        return std::nullopt;
    return projectorRectBeside(CRect(window->frameGeometry()), CRect(window->screen()->availableGeometry()));
}

void Reelcast::onPlayerCommand(int id)
{
    ProjectorRecord* record = currentProjector();
    if (!record || id < kFirstPlayerButton || id > kLastPlayerButton)
        return;
    // A lost connection is noticed here: the press connects again before it acts.
    bool connected = record->isConnected();
    if (!connected && !m_offThread.run([record] { return record->reconnect(); }, &connected))
        return;
    if (!connected)
        return;
    if (id == ID_OPEN) {
        openFile(*record);
        return;
    }
    const PlayerState before = record->player;
    PlayerState after = before;
    if (!m_offThread.run([&] {
            after = runPlayerCommand(*record, before, id);
            return true;
        }))
        return;
    record->player = after;
    record->takeReportedPosition();
}

void Reelcast::openFile(ProjectorRecord& record)
{
    PlayerState state = record.player;
    bool stopped = false;
    if (!m_offThread.run([&] { return stopForOpen(record, state); }, &stopped))
        return;
    record.player = state;
    record.takeReportedPosition();
    if (!stopped)
        return;
    QWidget* owner = m_window ? m_window->widget() : nullptr;
    const VLString path = m_options.chooseFile
                              ? m_options.chooseFile(owner)
                              : VLString(QFileDialog::getOpenFileName(owner, QString(), QString(), videoFileFilter())
                                             .toStdU16String());
    if (!path.isEmpty())
        chooseFile(record.player, path);
}

void Reelcast::refreshPlayingStatus()
{
    ProjectorRecord* record = currentProjector();
    if (!record || !record->isConnected())
        return;
    const int state = record->player.playState;
    if (state != STATE_PLAYING && state != STATE_WINDING)
        return;
    bool valid = false;
    if (!m_offThread.run([record] { return record->updateDisplayStatus(); }, &valid))
        return;
    record->takeReportedPosition();
    if (m_window)
        m_window->invalidate();
}

QString Reelcast::videoFileFilter()
{
    return QStringLiteral("Video Files (*.mpg *.avi *.wmv *.divx *.mp4);;All Files (*)");
}

} // namespace reelcast
