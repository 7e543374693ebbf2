// The command line: modes, port options, and install/uninstall outcomes as exit codes; install
// starts the service and uninstall stops it, also when systemctl leaves a helper holding its
// output.
#include <TesselServer/commandline.h>
#include <TesselServer/serverconfig.h>

#include <vellrt/vlregistry.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

using tessel::CommandLine;

// Checks the command line from three sides: the parser alone, the whole program entry called in
// this process, and the settings that registry values override. The runs through the entry point
// get a temporary folder holding a unit directory and a shell script in place of systemctl, so
// what they install lands there. Each of them is judged by its exit code, the text it printed, the
// unit file it left or removed and, in one case, the log the script wrote. Since the folder lives
// as long as its fixture object, an uninstall meets the unit that the install before it wrote.
TEST(CommandLineParse, ModesAndPortOptions)
{
    using Mode = CommandLine::Mode;
    struct Case {
        std::vector<std::string> args;
        Mode mode;
        int notifyPort; // -1: not given
    };
    // Bad ports come in four kinds: no value, 65536 as one past the largest port, a negative
    // number, and digits with a trailing letter. Port 0 is accepted and must stay distinct from a
    // port that was not given.
    const Case cases[] = {
        {{"TesselServer"}, Mode::Service, -1},
        {{"TesselServer", "--install"}, Mode::Install, -1},
        {{"TesselServer", "--uninstall", "--test"}, Mode::Uninstall, -1}, // the first decides
        {{"TesselServer", "--test", "--notify-port", "0"}, Mode::Test, 0},
        {{"TesselServer", "--notify-port", "19997", "--test"}, Mode::Test, 19997},
        {{"TesselServer", "--notify-port", "19997"}, Mode::Service, 19997},
        {{"TesselServer", "start"}, Mode::Usage, -1},
        {{"TesselServer", "--notify-port"}, Mode::BadOption, -1},
        {{"TesselServer", "--notify-port", "65536"}, Mode::BadOption, -1},
        {{"TesselServer", "--advert-port", "-1", "--test"}, Mode::BadOption, -1},
        {{"TesselServer", "--request-port", "9x"}, Mode::BadOption, -1},
    };
    for (const Case& c : cases) {
        const CommandLine line = tessel::parseCommandLine(c.args);
        EXPECT_EQ(line.mode, c.mode) << c.args.back();
        // After a bad option only the mode is checked; what the port fields then hold is left
        // open.
        if (c.mode != Mode::BadOption) {
            EXPECT_EQ(line.notifyPort ? int(*line.notifyPort) : -1, c.notifyPort) << c.args.back();
        }
    }

    tessel::ServerSettings settings;
    // The first argument stands for the program name and is not parsed. Only ports that were given
    // are written, so the notify port keeps its default.
    tessel::parseCommandLine({"x", "--advert-port", "1", "--request-port", "2"}).applyTo(settings);
    EXPECT_EQ(settings.advertPort, 1);
    EXPECT_EQ(settings.requestPort, 2);
    EXPECT_EQ(settings.notifyPort, tessel::ServerSettings::kDefaultNotifyPort);
}

namespace {

// A unit folder and a stand-in systemctl that records its arguments and succeeds, fails as on a
// machine that was not started with systemd, or succeeds leaving a helper that holds its
// standard output and error (as an agent or a started daemon can).
class FakeSystemd {
public:
    enum class Behaviour { succeeds, failsWithoutSystemd, leavesHelper };

    explicit FakeSystemd(bool failing) : FakeSystemd(failing ? Behaviour::failsWithoutSystemd : Behaviour::succeeds) {}
    explicit FakeSystemd(Behaviour behaviour)
    {
        // A writable array, because mkdtemp replaces the six X characters in place.
        char pattern[] = "/tmp/tessel-unitsXXXXXX";
        m_root = ::mkdtemp(pattern);
        std::filesystem::create_directories(m_root + "/units");
        std::ofstream script(m_root + "/systemctl");
        // Each call appends its arguments as one line, so the log keeps the order of calls across
        // several program runs.
        script << "#!/bin/sh\necho \"$*\" >> '" << m_root << "/calls.log'\n";
        if (behaviour == Behaviour::failsWithoutSystemd)
            script << "echo \"System has not been booted with systemd as init system (PID 1). Can't operate.\" >&2\n"
                      "exit 1\n";
        else if (behaviour == Behaviour::leavesHelper)
            script << "echo \"done\"\nsleep 300 &\necho $! >> '" << m_root << "/helpers'\nexit 0\n";
        else
            script << "exit 0\n";
        // Closed before anything runs it: the text may still be buffered, and Linux refuses to
        // execute a file that is open for writing.
        script.close();
        ::chmod((m_root + "/systemctl").c_str(), 0755);
    }
    ~FakeSystemd()
    {
        // The helpers must be killed before the folder goes, since their process ids are stored in
        // it. Without that file the loop does not run.
        std::ifstream helpers(m_root + "/helpers");
        for (pid_t pid = 0; helpers >> pid;)
            ::kill(pid, SIGKILL);
        std::filesystem::remove_all(m_root);
    }

    util::VLServiceManagerPaths paths() const
    {
        util::VLServiceManagerPaths paths;
        paths.unitRoot = vell::VLString(m_root + "/units");
        paths.systemctl = vell::VLString(m_root + "/systemctl");
        return paths;
    }
    std::string unitFile() const { return m_root + "/units/TesselServer.service"; }
    // Returns an empty string when the script was never called, as there is no log then.
    std::string calls() const
    {
        std::ifstream log(m_root + "/calls.log");
        std::ostringstream text;
        text << log.rdbuf();
        return text.str();
    }

private:
    std::string m_root;
};

// Captures standard output only, so the outcome messages, failures included, must be printed
// there. The output of an earlier run is replaced.
int runCaptured(const std::vector<std::string>& args, const util::VLServiceManagerPaths& paths,
                std::string& output)
{
    testing::internal::CaptureStdout();
    const int code = tessel::tesselMain(args, paths);
    output = testing::internal::GetCapturedStdout();
    return code;
}

} // namespace

TEST(CommandLineRun, InstallAndUninstallReportTheirOutcome)
{
    FakeSystemd systemd(false);
    std::string output;
    EXPECT_EQ(runCaptured({"TesselServer", "--install"}, systemd.paths(), output), 0);
    EXPECT_NE(output.find("Service successfully installed"), std::string::npos);
    std::ifstream unit(systemd.unitFile());
    const std::string text((std::istreambuf_iterator<char>(unit)), std::istreambuf_iterator<char>());
    // With Type=notify systemd counts the service as started once it reports ready, and with
    // Restart=on-failure a clean exit with code 0 does not bring it back.
    EXPECT_NE(text.find("Type=notify"), std::string::npos);
    EXPECT_NE(text.find("Restart=on-failure"), std::string::npos);
    EXPECT_NE(text.find("DynamicUser=yes"), std::string::npos);

    // Installing over an existing unit fails, and says so in the exit code and why.
    EXPECT_EQ(runCaptured({"TesselServer", "--install"}, systemd.paths(), output), 1);
    EXPECT_NE(output.find("Service NOT installed: the unit file " + systemd.unitFile() + " exists already"),
              std::string::npos)
        << output;

    EXPECT_EQ(runCaptured({"TesselServer", "--uninstall"}, systemd.paths(), output), 0);
    EXPECT_NE(output.find("Service successfully uninstalled"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(systemd.unitFile()));
    // The first uninstall removed the unit file, so the same command now has nothing to remove and
    // must fail.
    EXPECT_EQ(runCaptured({"TesselServer", "--uninstall"}, systemd.paths(), output), 1);
    EXPECT_NE(output.find("Service NOT uninstalled: the unit file " + systemd.unitFile() + " does not exist"),
              std::string::npos)
        << output;
}

TEST(CommandLineRun, InstallStartsTheServiceAndUninstallStopsItThoughSystemctlLeavesAHelperHoldingItsOutput)
{
    FakeSystemd systemd(FakeSystemd::Behaviour::leavesHelper);
    util::VLServiceManagerPaths paths = systemd.paths();
    // The helper sleeps 300 s, ten times this limit, so a run that waited for the output to close
    // would reach the limit first.
    paths.commandTimeoutMs = 30000; // far beyond a program's exit, short of the helper's end
    std::string output;
    EXPECT_EQ(runCaptured({"TesselServer", "--install"}, paths, output), 0) << output;
    EXPECT_NE(output.find("Service successfully installed"), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::exists(systemd.unitFile()));
    EXPECT_EQ(runCaptured({"TesselServer", "--uninstall"}, paths, output), 0) << output;
    EXPECT_NE(output.find("Service successfully uninstalled"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(systemd.unitFile()));
    // The exact text fixes the order as well as the number of calls: a reload makes systemd read
    // the new unit before it is enabled, and the service is stopped before the reload that forgets
    // it.
    EXPECT_EQ(systemd.calls(), "daemon-reload\nenable --now -- TesselServer.service\n"
                               "disable --now -- TesselServer.service\ndaemon-reload\n");
}

TEST(CommandLineRun, FailedInstallExitsNonZeroAndSaysWhy)
{
    FakeSystemd systemd(true);
    std::string output;
    // The script fails on its first call, the reload, and its standard error must appear in the
    // printed reason.
    EXPECT_EQ(runCaptured({"TesselServer", "--install"}, systemd.paths(), output), 1);
    EXPECT_NE(output.find("Service NOT installed: systemctl daemon-reload failed (exit status 1): System has not "
                          "been booted with systemd as init system (PID 1). Can't operate.\n"),
              std::string::npos)
        << output;
    EXPECT_FALSE(std::filesystem::exists(systemd.unitFile())); // nothing left behind

    // Only the systemctl path changes; the unit folder is still the temporary one.
    util::VLServiceManagerPaths missing = systemd.paths();
    missing.systemctl = "/nonexistent/systemctl";
    EXPECT_EQ(runCaptured({"TesselServer", "--install"}, missing, output), 1);
    EXPECT_NE(output.find("Service NOT installed: /nonexistent/systemctl was not found"), std::string::npos) << output;
}

TEST(CommandLineRun, UnknownArgumentPrintsUsage)
{
    FakeSystemd systemd(false);
    std::string output;
    EXPECT_EQ(runCaptured({"./TesselServer", "--help"}, systemd.paths(), output), 0);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    // The usage line repeats the program name as it was typed.
    EXPECT_EQ(output.rfind("usage: ./TesselServer --install | --uninstall | --test\n", 0), 0u) << output;
    EXPECT_NE(output.find("--test       run the service in this console"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(systemd.unitFile()));
}

TEST(ServerConfigSettings, RegistryOverridesDefaultsWithinRange)
{
    const vell::VLString key = "Software/Orvanta/Tessel";
    vl_registry_setInteger(VL_REGISTRY_HIVE_MACHINE, key, "NotifyPort", 19997);
    vl_registry_setInteger(VL_REGISTRY_HIVE_MACHINE, key, "MaxWatchers", 0); // out of range
    // More adverts than one list reply holds: a table that large could never be listed.
    vl_registry_setInteger(VL_REGISTRY_HIVE_MACHINE, key, "MaxAdverts",
                           static_cast<int32_t>(tessel::kMaxListedAdverts) + 1);
    tessel::ServerConfig config;
    const tessel::ServerSettings settings = config.serverSettings();
    // Removed before the checks, as the settings are already read and the values should not reach
    // later tests.
    vl_registry_removeValue(VL_REGISTRY_HIVE_MACHINE, key, "NotifyPort");
    vl_registry_removeValue(VL_REGISTRY_HIVE_MACHINE, key, "MaxWatchers");
    vl_registry_removeValue(VL_REGISTRY_HIVE_MACHINE, key, "MaxAdverts");

    EXPECT_EQ(settings.notifyPort, 19997);
    EXPECT_EQ(settings.requestPort, 9998);
    EXPECT_EQ(settings.maxWatchers, tessel::ServerSettings().maxWatchers);
    // Only the upper bound is checked, so both a clamped value and the default would pass.
    EXPECT_LE(settings.maxAdverts, tessel::kMaxListedAdverts);
    EXPECT_EQ(config.getProductName(), vell::VLString("Tessel System"));
}
