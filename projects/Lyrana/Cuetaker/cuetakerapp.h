/* CuetakerApp: the musicians' screen's application object. Start-up: the configuration, the
 * options, the main window with its panes, the status "Waiting for connection to leader...",
 * the leader listener and the discovery thread, then the stored profile. Exit stops both
 * threads before the window goes.
 *
 * The command line: "--trace-state FILE" writes one line per applied leader message with the
 * resulting state; "--help" lists the options. Main thread only. */
#ifndef CUETAKER_CUETAKERAPP_H
#define CUETAKER_CUETAKERAPP_H

#include <Cuetaker/mainwnd.h>

#include <FollowerCore/followerapp.h>
#include <FollowerCore/followercommandline.h>

#include <memory>
#include <string>

namespace cuetaker {

inline constexpr const char* kExclusionBase = "Cuetaker-{8F3E5D60-96B1-402A-805E-0D663237E84A}";
inline constexpr uint32_t kProgramId = 0x43544B52u;

/* The program's options; unknown ones are errors. */
using CommandLine = followercore::FollowerCommandLine;
CommandLine parseCommandLine(int argc, const char* const* argv);
const char* usageText();

class CuetakerApp : public followercore::FollowerApp {
public:
    /* exclusionBase: tests give their own. */
    explicit CuetakerApp(util::VLAppConfig& config, const vell::VLString& exclusionBase = vell::VLString());
    ~CuetakerApp() override;

    /* Start-up after the Qt application exists; configure: false skips the song configuration
     * (tests that bring their own). */
    bool start(const CommandLine& options, bool configure = true);
    bool InitInstance() override;
    int ExitInstance() override;

    MainWnd* mainWnd() const noexcept { return m_main.get(); }
    void setCommandLine(const CommandLine& options) { m_options = options; }

private:
    CommandLine m_options;
    std::unique_ptr<MainWnd> m_main;
};

int cuetakerMain(int argc, char** argv);

} // namespace cuetaker

#endif
