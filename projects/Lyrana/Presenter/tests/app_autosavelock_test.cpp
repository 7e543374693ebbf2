// The lock beside the auto-saved playlist: which locks a start honours and which it takes over,
// and two Presenter programs of the build on one home as two computers that share it (each with
// a runtime folder of its own, so that the single-instance lock does not keep them apart).
// Another computer's Presenter is a lock record naming another host, as the editor's lock tests
// write them.
#include <Presenter/app/autosavelock.h>
#include <Presenter/views/playlistview.h>
#include <Presenter/workers/advertlistener.h>
#include <Presenter/workers/localprojectors.h>

#include "projectorprocess.h"

#include <Cantica/cantica.h>
#include <Cantica/songconfig.h>

#include <desktop/offscreenapp.h>
#include <vellrt/vlfile.h>
#include <vellrt/vlholder.h>
#include <vellrt/vltime.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <sys/time.h>
#include <testmain/waituntil.h>
#include <unistd.h>

namespace {

using presenter::AutosaveLock;
using vell::VLHolder;
using vell::VLString;

// Generous: the programs run under the sanitizers on a machine that may be loaded.
constexpr std::chrono::seconds kWait{180};

std::string record(const std::string& host, pid_t pid, uint64_t started)
{
    return "user=ann\nhost=" + host + "\npid=" + std::to_string(pid) + "\nstarted=" + std::to_string(started) +
           "\nsince=" + std::to_string(vell::VLTime::now().seconds()) + "\n";
}

void writeLock(const VLString& path, const std::string& bytes, int64_t touchedSecondsAgo)
{
    std::ofstream(path.toUtf8(), std::ios::binary | std::ios::trunc) << bytes;
    const time_t touched = time(nullptr) - touchedSecondsAgo;
    const timeval times[2] = {{touched, 0}, {touched, 0}};
    ASSERT_EQ(::utimes(path.toUtf8().c_str(), times), 0);
}

// A lock that a start finds: honoured while its Presenter can still keep the playlist, else
// taken over; the lock taken is this process's and goes with release.
TEST(AutosaveLock, HonoursLiveHoldersAndTakesOverStaleOnes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const VLString playlist = VLString::fromUtf8(folder.filePath(QStringLiteral("Presenter/CurrentPlaylist.xml")).toStdString());
    const VLString lockPath = AutosaveLock::lockPathOf(playlist);
    EXPECT_TRUE(lockPath.endsWith(VLString("Presenter/.CurrentPlaylist.xml.presenter"))) << lockPath.toUtf8();
    const std::string here = VLHolder::thisHost().toUtf8();
    const pid_t parent = ::getppid();
    const int64_t bound = AutosaveLock::kStaleOnOtherHostSeconds;
    using Outcome = AutosaveLock::Outcome;
    struct Case {
        const char* name;
        std::string bytes;
        int64_t touchedSecondsAgo;
        Outcome outcome;
        bool tookOver; // a stale lock was replaced
    };
    const Case cases[] = {
        {"none", "", 0, Outcome::taken, false},
        {"a live process here", record(here, parent, VLHolder::processStartOf(parent)), 0, Outcome::heldByOther, false},
        {"a live process here, not touched for long", record(here, parent, VLHolder::processStartOf(parent)), 2 * bound,
         Outcome::heldByOther, false},
        {"a process here that is gone", record(here, parent, VLHolder::processStartOf(parent) + 1), 0, Outcome::taken,
         true},
        {"another computer, touched lately", record("another-computer", 4242, 1), bound / 2, Outcome::heldByOther, false},
        {"another computer, not touched for long", record("another-computer", 4242, 1), bound + 60, Outcome::taken,
         true},
        {"another computer whose clock is far ahead", record("another-computer", 4242, 1), -(bound + 60),
         Outcome::taken, true},
        {"garbage", "no record at all", 0, Outcome::taken, true},
        {"this process", record(here, ::getpid(), VLHolder::processStartOf(::getpid())), 0, Outcome::taken, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        vell::VLFolder::remove(VLString::fromUtf8(folder.filePath(QStringLiteral("Presenter")).toStdString()), true);
        if (!test.bytes.empty()) {
            ASSERT_EQ(vell::VLFolder::create(vell::VLFilename::getFolder(lockPath)), VL_STATUS_SUCCESS);
            ASSERT_NO_FATAL_FAILURE(writeLock(lockPath, test.bytes, test.touchedSecondsAgo));
        }
        AutosaveLock lock;
        EXPECT_EQ(lock.take(playlist), test.outcome);
        VLHolder found;
        ASSERT_TRUE(VLHolder::read(lockPath, found));
        if (test.outcome == Outcome::heldByOther) {
            EXPECT_FALSE(lock.held());
            EXPECT_EQ(found.pid(), lock.holder().pid());
            EXPECT_FALSE(found.isThisProcess());
            continue;
        }
        EXPECT_TRUE(found.isThisProcess());
        EXPECT_EQ(lock.tookOverStale(), test.tookOver);
        EXPECT_TRUE(lock.refresh());
        lock.release();
        EXPECT_FALSE(vell::VLFileInfo::exists(lockPath));
    }

    // A lock that another Presenter took over (it judged this one stale) is left to it.
    AutosaveLock lock;
    ASSERT_EQ(lock.take(playlist), AutosaveLock::Outcome::taken);
    ASSERT_NO_FATAL_FAILURE(writeLock(lockPath, record("another-computer", 4242, 1), 0));
    EXPECT_FALSE(lock.refresh());
    EXPECT_EQ(lock.holder().host(), VLString("another-computer"));
    lock.release();
    EXPECT_TRUE(vell::VLFileInfo::exists(lockPath));
}

// Presenter programs of the build, offscreen, on this test's home, each with a runtime folder of
// its own as on a computer of its own.
class SharedHome {
public:
    SharedHome()
    {
        desktop::ensureOffscreenApplication();
        // Discovery where nothing listens, and the local projectors from a free port on.
        cantica::Cantica module;
        cantica::SongConfig config(VLString(SUITE_BIN_DIR), module);
        const VLString options("presenter/options");
        config.setRegistryInteger(options, VLString(presenter::AdvertListener::kPortSetting), 1);
        config.setRegistryInteger(options, VLString(presenter::LocalProjectors::kBasePortSetting),
                                  presentertest::freeLoopbackPort());
    }

    VLString lockPath() const
    {
        return AutosaveLock::lockPathOf(presenter::PlaylistView::autosavePathIn(presenter::PlaylistView::defaultDataFolder()));
    }

    // Starts a Presenter as on another computer: a runtime folder of its own.
    void start(QProcess& process)
    {
        auto& runtime = m_runtimes.emplace_back(std::make_unique<QTemporaryDir>());
        ASSERT_TRUE(runtime->isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime->path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(SUITE_BIN_DIR "/Presenter"), {});
        ASSERT_TRUE(process.waitForStarted(60000));
    }

    // Waits until the process holds the lock (true) or has ended.
    bool holdsTheLock(QProcess& process) const
    {
        const VLString path = lockPath();
        const auto holds = [&] {
            VLHolder found;
            return VLHolder::read(path, found) && found.pid() == pid_t(process.processId());
        };
        bool ended = false;
        suite_testing::waitUntil([&] { return holds() || (ended = process.waitForFinished(20)); }, kWait);
        return holds() && !ended;
    }

    // Asks the process to end as a logout does; its status, or -1 when it had to be killed.
    static int end(QProcess& process)
    {
        process.terminate();
        if (process.waitForFinished(int(std::chrono::milliseconds(kWait).count())))
            return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        process.kill();
        process.waitForFinished(60000);
        return -1;
    }

private:
    std::vector<std::unique_ptr<QTemporaryDir>> m_runtimes;
};

// Two computers share one home, and the Presenter is started on both: the second is told which
// Presenter keeps the auto-saved playlist and ends, and the first keeps it. Once the first has
// ended, a start goes on. Another computer's lock is honoured while it is touched, and taken
// over once it was not for longer than the bound (its computer switched off).
TEST(AutosaveLock, APresenterOnASecondComputerSharingTheHomeIsRefused)
{
    SharedHome home;
    QProcess first;
    ASSERT_NO_FATAL_FAILURE(home.start(first));
    ASSERT_TRUE(home.holdsTheLock(first)) << first.readAllStandardError().toStdString();

    QProcess second;
    ASSERT_NO_FATAL_FAILURE(home.start(second));
    const bool ended = second.waitForFinished(int(std::chrono::milliseconds(kWait).count()));
    const std::string said = second.readAllStandardError().toStdString();
    EXPECT_TRUE(ended) << "two Presenters run on one auto-saved playlist";
    if (!ended)
        SharedHome::end(second);
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_NE(said.find("already keeps this user's auto-saved playlist"), std::string::npos) << said;
    EXPECT_NE(said.find("(process " + std::to_string(first.processId()) + ")"), std::string::npos) << said;
    EXPECT_FALSE(first.waitForFinished(0)) << "the first Presenter runs on";
    EXPECT_EQ(SharedHome::end(first), 0);
    EXPECT_FALSE(vell::VLFileInfo::exists(home.lockPath())) << "the lock goes with its Presenter";

    // Another computer's Presenter, touched a moment ago: refused.
    ASSERT_NO_FATAL_FAILURE(writeLock(home.lockPath(), record("another-computer", 4242, 1), 0));
    QProcess third;
    ASSERT_NO_FATAL_FAILURE(home.start(third));
    ASSERT_TRUE(third.waitForFinished(int(std::chrono::milliseconds(kWait).count())));
    EXPECT_EQ(third.exitCode(), 1);
    EXPECT_NE(third.readAllStandardError().toStdString().find("on another-computer"), std::string::npos);

    // Not touched for longer than the bound: taken over, with a word on standard error.
    ASSERT_NO_FATAL_FAILURE(
        writeLock(home.lockPath(), record("another-computer", 4242, 1), AutosaveLock::kStaleOnOtherHostSeconds + 60));
    QProcess fourth;
    ASSERT_NO_FATAL_FAILURE(home.start(fourth));
    EXPECT_TRUE(home.holdsTheLock(fourth)) << fourth.readAllStandardError().toStdString();
    EXPECT_EQ(SharedHome::end(fourth), 0);
    EXPECT_NE(fourth.readAllStandardError().toStdString().find("the stale lock was taken over"), std::string::npos);
}

} // namespace
