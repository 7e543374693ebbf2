// A temporary unit folder and a stand-in systemctl (a small shell script) that records its
// arguments and answers "show" from files, for the service control and service host tests.
#ifndef HEARTH_TESTS_SERVICETESTSUPPORT_H
#define HEARTH_TESTS_SERVICETESTSUPPORT_H

#include <Hearth/servicecontrol.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

class FakeServiceManager {
public:
    FakeServiceManager()
    {
        char pattern[] = "/tmp/hearth-svcXXXXXX";
        m_folder = ::mkdtemp(pattern);
        std::filesystem::create_directories(m_folder + "/units");
        std::filesystem::create_directories(m_folder + "/state");
        // show: prints state/<unit> (not-found when missing); start/stop switch the state as
        // systemd would; exit-<verb> holds an exit code to make a verb fail, and
        // error-<verb> what it then prints on standard error; hang-<verb> makes it never finish.
        write("systemctl",
              "#!/bin/sh\n"
              "dir='" + m_folder + "'\n"
              "echo \"$*\" >> \"$dir/calls.log\"\n"
              "for a; do last=\"$a\"; done\n"
              "if [ -f \"$dir/error-$1\" ]; then cat \"$dir/error-$1\" >&2; fi\n"
              "if [ -f \"$dir/exit-$1\" ]; then exit \"$(cat \"$dir/exit-$1\")\"; fi\n"
              "if [ -f \"$dir/hang-$1\" ]; then exec sleep 600; fi\n"
              "case \"$1\" in\n"
              "show) if [ -f \"$dir/state/$last\" ]; then cat \"$dir/state/$last\"; "
              "else echo LoadState=not-found; fi ;;\n"
              "start) printf 'LoadState=loaded\\nActiveState=active\\nSubState=running\\n' > \"$dir/state/$last\" ;;\n"
              "stop) printf 'LoadState=loaded\\nActiveState=inactive\\nSubState=dead\\n' > \"$dir/state/$last\" ;;\n"
              "esac\n"
              "exit 0\n");
        ::chmod((m_folder + "/systemctl").c_str(), 0755);
    }
    ~FakeServiceManager() { std::filesystem::remove_all(m_folder); }

    util::VLServiceManagerPaths paths() const
    {
        util::VLServiceManagerPaths paths;
        paths.unitRoot = vell::VLString(m_folder + "/units");
        paths.systemctl = vell::VLString(m_folder + "/systemctl");
        paths.commandTimeoutMs = 10000;
        return paths;
    }
    // What "systemctl show" answers for a unit.
    void setUnitState(const std::string& unit, const std::string& properties)
    {
        write("state/" + unit, properties);
    }
    void failVerb(const std::string& verb, const std::string& errorText = std::string())
    {
        write("exit-" + verb, "1\n");
        if (!errorText.empty())
            write("error-" + verb, errorText + "\n");
    }
    // The verb never finishes (until the caller's time limit ends it).
    void hangVerb(const std::string& verb) { write("hang-" + verb, "\n"); }
    void clearVerb(const std::string& verb)
    {
        std::filesystem::remove(m_folder + "/exit-" + verb);
        std::filesystem::remove(m_folder + "/error-" + verb);
        std::filesystem::remove(m_folder + "/hang-" + verb);
    }
    std::string calls() const { return read("calls.log"); }
    void clearCalls() { std::filesystem::remove(m_folder + "/calls.log"); }
    std::string unitRoot() const { return m_folder + "/units"; }
    std::string read(const std::string& relative) const
    {
        std::ifstream stream(m_folder + "/" + relative);
        std::ostringstream text;
        text << stream.rdbuf();
        return text.str();
    }
    void write(const std::string& relative, const std::string& text)
    {
        std::ofstream(m_folder + "/" + relative) << text;
    }

private:
    std::string m_folder;
};

#endif
