// The command line: every option, values, ignored words, refused ports and addresses, and
// the program's --help and exit codes.
#include <Projector/commandline.h>

#include "commandrun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>
#include <string>

using projector::CommandLineOptions;
using projector::parseCommandLine;
using vell::VLString;

namespace {

// Each call parses one whole line from scratch, so a case starts from the defaults and carries
// nothing over from the one before.
CommandLineOptions parse(const char* line) { return parseCommandLine(VLString(line)); }

} // namespace

TEST(CommandLine, ReadsEveryOption)
{
    const CommandLineOptions o = parse("--port 13000 --display 2 --log /tmp/p.log --no-advertise --close-on-disconnect "
                                       "--no-save-position --no-load-position --fullscreen --rect 10,20,110,220 "
                                       "--frame-times /tmp/frames.txt");
    EXPECT_TRUE(o.error.empty());
    EXPECT_EQ(o.port, 13000);
    // The command line counts displays from 1 and the field from 0, so 2 is stored as 1; that
    // leaves -1 free to mean no display was chosen.
    EXPECT_EQ(o.displayNumber, 1);
    EXPECT_EQ(o.logFile, VLString("/tmp/p.log"));
    // No option in the line is named for this; it follows from the others given, and the defaults
    // below expect it false.
    EXPECT_TRUE(o.commandTrace());
    EXPECT_EQ(o.frameTimesFile, VLString("/tmp/frames.txt"));
    EXPECT_FALSE(o.advertise);
    EXPECT_TRUE(o.closeOnDisconnect);
    EXPECT_FALSE(o.savePosition);
    EXPECT_FALSE(o.loadPosition);
    EXPECT_EQ(o.fullScreenOverride, 1);
    // An ASSERT rather than an EXPECT, because the next check dereferences the optional and must
    // not run when it is empty.
    ASSERT_TRUE(o.rect);
    // The option is written left, top, right, bottom, while CRect takes top first: 10,20,110,220
    // becomes top 20, left 10, bottom 220, right 110.
    EXPECT_EQ(*o.rect, CRect(20, 10, 220, 110)); // top, left, bottom, right
    EXPECT_FALSE(o.help);

    const CommandLineOptions defaults = parse("");
    EXPECT_FALSE(defaults.port);
    EXPECT_EQ(defaults.displayNumber, -1);
    EXPECT_TRUE(defaults.advertise);
    EXPECT_TRUE(defaults.frameTimesFile.isEmpty());
    EXPECT_TRUE(defaults.savePosition && defaults.loadPosition);
    EXPECT_EQ(defaults.fullScreenOverride, 0);
    EXPECT_FALSE(defaults.rect);
    EXPECT_FALSE(defaults.commandTrace());
}

TEST(CommandLine, ValuesFollowTheirRules)
{
    // Two kinds of bad input are kept apart here. An unusable port sets an error, while an
    // unreadable display or a short or empty rectangle is dropped silently and leaves the default.
    // Digits are read up to the first other character, so 12005abc gives 12005.
    struct {
        const char* line;
        int port;          // 0: not set
        int display;
        bool rect;
        bool refused;
        // 1 for --fullscreen, -1 for --no-fullscreen, 0 when neither is given; the last one wins
        // in the case that has both.
        int fullScreen;
    } cases[] = {
        {"--port 12005abc", 12005, -1, false, false, 0},
        {"--port 65535", 65535, -1, false, false, 0},
        {"--port 0", 0, -1, false, true, 0},
        {"--port 65536", 0, -1, false, true, 0},
        {"--port abc", 0, -1, false, true, 0},
        {"--port 99999999999999999999", 0, -1, false, true, 0},
        {"--port", 0, -1, false, false, 0},                    // the value is missing: ignored
        {"-platform offscreen stray --port 12001", 12001, -1, false, false, 0},
        {"--display x", 0, -1, false, false, 0},
        {"--display 3", 0, 2, false, false, 0},
        {"--rect 1,2,3", 0, -1, false, false, 0},
        {"--rect 10,20,10,220", 0, -1, false, false, 0},      // empty: bottom not below top
        {"--rect 10,20,110,20", 0, -1, false, false, 0},
        {"--rect 0,0,480,640", 0, -1, true, false, 0},
        {"--fullscreen --no-fullscreen", 0, -1, false, false, -1},
        {"\t--no-fullscreen\n", 0, -1, false, false, -1},
    };
    for (const auto& c : cases) {
        const CommandLineOptions o = parse(c.line);
        // 0 can stand for an unset port because parsing refuses it as a value.
        EXPECT_EQ(o.port.value_or(0), c.port) << c.line;
        EXPECT_EQ(o.displayNumber, c.display) << c.line;
        EXPECT_EQ(o.rect.has_value(), c.rect) << c.line;
        EXPECT_EQ(!o.error.empty(), c.refused) << c.line;
        EXPECT_EQ(o.fullScreenOverride, c.fullScreen) << c.line;
    }
}

TEST(CommandLine, ListenTakesAnIPv4AddressOnly)
{
    EXPECT_EQ(parse("--listen 192.168.1.5").listenHost, VLString("192.168.1.5"));
    EXPECT_TRUE(parse("--listen 127.0.0.1").listenGiven);
    // An IPv6 address, a host name and an address with three parts: each must set an error and
    // leave listenGiven false.
    for (const char* bad : {"--listen ::1", "--listen localhost", "--listen 1.2.3"}) {
        const CommandLineOptions o = parse(bad);
        EXPECT_FALSE(o.error.empty()) << bad;
        EXPECT_FALSE(o.listenGiven) << bad;
    }
}

TEST(CommandLine, HelpAndRefusalsFromTheProgram)
{
    const std::string program = std::string(SUITE_BIN_DIR) + "/Projector";
    struct {
        const char* arguments;
        int exitCode;
        const char* output;
    } cases[] = {
        {"--help", 0, "Usage: Projector"},
        {"--port 70000", 2, "--port 70000: the port must be a number from 1 to 65535"},
        {"--listen everywhere", 2, "--listen everywhere"},
    };
    for (const auto& c : cases) {
        std::string output;
        // Joining stderr to stdout lets the text be found on whichever stream the program writes
        // it.
        EXPECT_EQ(projectortest::runCommand(program + " " + c.arguments + " 2>&1", output), c.exitCode) << c.arguments;
        // Only a part of the output has to match, so the rest of the help text can change without
        // breaking this.
        EXPECT_NE(output.find(c.output), std::string::npos) << output;
    }
}
