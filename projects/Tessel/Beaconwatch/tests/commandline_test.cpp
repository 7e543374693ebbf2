// The monitor's command line, and help from the built program without a display.
#include <Beaconwatch/commandline.h>

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

using beaconwatch::CommandLine;

TEST(CommandLine, ReadsHostPortAndHelp)
{
    struct Case {
        std::vector<std::string> args;
        CommandLine::Mode mode;
        const char* host;
        int port;
    };
    using Mode = CommandLine::Mode;
    const std::vector<Case> cases = {
        {{"Beaconwatch"}, Mode::Run, "localhost", 9997},
        {{"Beaconwatch", "stage-pc"}, Mode::Run, "stage-pc", 9997},
        {{"Beaconwatch", "--port", "19997", "10.0.0.5"}, Mode::Run, "10.0.0.5", 19997},
        {{"Beaconwatch", "stage-pc", "--port", "65535"}, Mode::Run, "stage-pc", 65535},
        {{"Beaconwatch", "--help"}, Mode::Help, "localhost", 9997},
        {{"Beaconwatch", "stage-pc", "-h"}, Mode::Help, "stage-pc", 9997},
        {{"Beaconwatch", "--port"}, Mode::BadOption, "localhost", 9997},
        {{"Beaconwatch", "--port", "0"}, Mode::BadOption, "localhost", 9997},
        {{"Beaconwatch", "--port", "65536"}, Mode::BadOption, "localhost", 9997},
        {{"Beaconwatch", "--port", "12ab"}, Mode::BadOption, "localhost", 9997},
        {{"Beaconwatch", "--verbose"}, Mode::BadOption, "localhost", 9997},
        {{"Beaconwatch", "a", "b"}, Mode::BadOption, "a", 9997},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "(none)");
        const CommandLine line = beaconwatch::parseCommandLine(c.args);
        EXPECT_EQ(line.mode, c.mode);
        EXPECT_EQ(line.host.toUtf8(), c.host);
        EXPECT_EQ(line.port, c.port);
        EXPECT_EQ(line.error.empty(), c.mode != Mode::BadOption);
        EXPECT_EQ(beaconwatch::asksForHelp(c.args), c.mode == Mode::Help);
    }
}

TEST(CommandLine, ProgramPrintsHelpWithoutADisplay)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(SUITE_BIN_DIR "/Beaconwatch"), {QStringLiteral("--help")});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QString output = QString::fromUtf8(program.readAllStandardOutput());
    EXPECT_TRUE(output.startsWith(QStringLiteral("Usage: "))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("--port N"))) << output.toStdString();
}
