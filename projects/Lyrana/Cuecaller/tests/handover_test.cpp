// The program's command line, the checks on paths a second start hands over, and the hand-over
// itself between two real processes: a second start with two song set files hands both to the
// running leader and ends; the leader loads them in turn, as its followers see.
#include <gtest/gtest.h>

#include <Cuecaller/app/commandline.h>

#include "leaderfakes.h"

#include <Cantica/cantica.h>
#include <Cantica/songconfig.h>
#include <Cantica/songset.h>
#include <LeaderSync/leaderprotocol.h>
#include <desktop/offscreenapp.h>
#include <desktop/testing/listeningport.h>
#include <desktop/testing/reservedports.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <set>

using vell::VLString;

namespace {

TEST(LeaderCommandLine, OptionsAndFiles)
{
    const auto line = cuecaller::parseLeaderCommandLine({"--no-advertise", "a.songset", "b c.songset"});
    EXPECT_FALSE(line.advertise);
    EXPECT_FALSE(line.help);
    EXPECT_EQ(line.files, (QStringList{"a.songset", "b c.songset"}));
    EXPECT_TRUE(cuecaller::parseLeaderCommandLine({"--help"}).help);
    EXPECT_FALSE(cuecaller::parseLeaderCommandLine({"--bogus"}).error.isEmpty());
}

TEST(HandedOverPaths, OnlyCleanExistingFilesOfSaneLengthArePassedOn)
{
    const std::set<QString> files{"/set/a.songset", "/set/b.songset", "/set/with blank.songset"};
    const auto isFile = [&files](const QString& path) { return files.count(path) > 0; };
    const auto paths = [&](const QString& folder, const QStringList& arguments) {
        QStringList out;
        for (const VLString& path : cuecaller::handedOverPaths(folder, arguments, isFile))
            out << QString::fromStdString(path.toUtf8());
        return out;
    };
    EXPECT_EQ(paths("/set", {"a.songset", "missing.songset", "/set/../set/b.songset"}),
              (QStringList{"/set/a.songset", "/set/b.songset"}));
    // The whole command line names one file: that path alone.
    EXPECT_EQ(paths("/set", {"with", "blank.songset"}), (QStringList{"/set/with blank.songset"}));
    EXPECT_EQ(paths("/set", {"--no-advertise", "a.songset"}), (QStringList{"/set/a.songset"}));
    // Too long, undecodable, a NUL, empty, or relative to no folder: dropped before any look-up.
    const QString longPath = "/set/" + QString(cuecaller::kMaxHandedOverPathBytes, QLatin1Char('x'));
    const QString broken = QString::fromUtf8("/set/a\xff.songset");
    EXPECT_TRUE(paths("/set", {longPath, broken, QString("/set/a.songset") + QChar(0), ""}).isEmpty());
    EXPECT_TRUE(paths("relative", {"a.songset"}).isEmpty());
}

// ---- two processes --------------------------------------------------------------------------

const QString kProgram = QString::fromUtf8(SUITE_BIN_DIR) + QStringLiteral("/Cuecaller");

void endByPid(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(30000)) {
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(30000);
    }
}

TEST(LeaderProgram, AnswersHelp)
{
    QProcess help;
    help.start(kProgram, {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(60000));
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(help.readAllStandardOutput().contains("Usage: Cuecaller"));
}

TEST(LeaderProgram, SecondStartHandsItsFilesOverAndEnds)
{
    desktop::ensureOffscreenApplication();
    QTemporaryDir home, runtime, registry, sets;
    ASSERT_TRUE(home.isValid() && runtime.isValid() && registry.isValid() && sets.isValid());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The leader's follower port, set where the programs read it.
    const auto setFollowerPort = [&registry](uint16_t port) {
        const QByteArray previousRegistry = qgetenv("VL_REGISTRY_DIR");
        qputenv("VL_REGISTRY_DIR", registry.path().toUtf8());
        {
            cantica::SongConfig config(VLString(SUITE_BIN_DIR), cantica::theBaseApp);
            config.setRegistryInteger(VLString("options/Cuecaller"), VLString("FollowerPort"), port);
        }
        qputenv("VL_REGISTRY_DIR", previousRegistry);
    };

    const auto writeSet = [&sets](const char* name, std::vector<const char*> titles) {
        cantica::SongSet set;
        for (const char* title : titles)
            set.add(leadertest::makeSong(title), cantica::SongOwnership::owned, cantica::SongOrigin::file);
        const QString path = sets.filePath(QString::fromLatin1(name));
        EXPECT_EQ(set.saveToFile(VLString(path.toStdString()), cantica::OwnSongs::embedded), 0);
        return path;
    };
    writeSet("alpha.songset", {"Alpha Song"});
    const QString beta = writeSet("beta.songset", {"Beta One", "Beta Two"});

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.remove("XDG_DOCUMENTS_DIR");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("VL_REGISTRY_DIR", registry.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The port is held until the leader starts; another process may still take it before the
    // leader listens there. The leader then runs without its follower server: start it again on
    // another port.
    QProcess leader;
    leader.setProcessEnvironment(env);
    uint16_t port = 0;
    bool listening = false;
    for (int attempt = 0; attempt < 5 && !listening; ++attempt) {
        endByPid(leader);
        desktop::testing::ReservedPorts reserved(1);
        port = reserved.first();
        ASSERT_NE(port, 0);
        setFollowerPort(port);
        reserved.release();
        leader.start(kProgram, {"--no-advertise"});
        ASSERT_TRUE(leader.waitForStarted(60000));
        const pid_t pid = pid_t(leader.processId());
        desktop::processEventsUntil(
            [&] {
                const auto state = desktop::testing::portsState(pid, {port});
                listening = state == desktop::testing::PortsState::Listening;
                return state != desktop::testing::PortsState::Waiting || leader.state() == QProcess::NotRunning;
            },
            60000);
    }
    ASSERT_TRUE(listening) << leader.readAllStandardError().constData();

    // The leader is up once its follower server takes a follower.
    std::unique_ptr<TestFollower> follower;
    const bool joined = desktop::processEventsUntil(
        [&] {
            follower = std::make_unique<TestFollower>(port);
            return follower->connected() || leader.state() == QProcess::NotRunning;
        },
        60000);
    ASSERT_TRUE(joined && follower->connected()) << leader.readAllStandardError().constData();

    // A relative path (from the second start's folder) and an absolute one.
    QProcess again;
    again.setProcessEnvironment(env);
    again.setWorkingDirectory(sets.path());
    again.start(kProgram, {"alpha.songset", beta});
    ASSERT_TRUE(again.waitForFinished(60000));
    EXPECT_EQ(again.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(again.exitCode(), 0) << again.readAllStandardError().constData();

    // Both sets are loaded in turn: the followers get Alpha's song, then Beta's two.
    std::vector<std::string> added;
    const bool loaded = desktop::processEventsUntil(
        [&] {
            added.clear();
            for (const vell::VLMsg& message : follower->messages()) {
                leadersync::LeaderMessageReader reader(message);
                if (reader.action() == leadersync::ACTION_ADD_SONG && reader.songText()) {
                    const std::string text = reader.songText()->toUtf8();
                    for (const char* title : {"Alpha Song", "Beta One", "Beta Two"})
                        if (text.find(title) != std::string::npos)
                            added.push_back(title);
                }
            }
            return added.size() >= 3;
        },
        60000);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(added, (std::vector<std::string>{"Alpha Song", "Beta One", "Beta Two"}));
    EXPECT_EQ(leader.state(), QProcess::Running);

    follower.reset();
    endByPid(leader);
}

} // namespace
