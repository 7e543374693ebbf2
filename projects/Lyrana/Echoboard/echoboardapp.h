/* EchoboardApp: the stage screen's application object. Start-up: the configuration, the
 * options and the command line, the main window with its song window, the start-up profile
 * chooser (it picks the profile by itself after its countdown; closing the main window under
 * it ends the program), then the leader listener and the discovery thread. Exit stops both threads before the window goes. Main thread only. */
#ifndef ECHOBOARD_ECHOBOARDAPP_H
#define ECHOBOARD_ECHOBOARDAPP_H

#include <Echoboard/echoboardrules.h>
#include <Echoboard/mainwnd.h>

#include <FollowerCore/followerapp.h>

#include <memory>

namespace echoboard {

inline constexpr const char* kExclusionBase = "Echoboard-{07B90D51-A588-44EB-B499-6001A3D0E20E}";
inline constexpr uint32_t kProgramId = 0x45434842u;

class EchoboardApp : public followercore::FollowerApp {
public:
    explicit EchoboardApp(util::VLAppConfig& config, const vell::VLString& exclusionBase = vell::VLString());
    ~EchoboardApp() override;

    /* configure: false skips the song configuration; chooseProfile: false skips the start-up
     * chooser (tests). */
    bool start(const CommandLine& options, bool configure = true, bool chooseProfile = true);
    bool InitInstance() override { return start(m_options); }
    void setCommandLine(const CommandLine& options) { m_options = options; }
    MainWnd* mainWnd() const noexcept { return m_main.get(); }

private:
    CommandLine m_options;
    std::unique_ptr<MainWnd> m_main;
};

int echoboardMain(int argc, char** argv);

} // namespace echoboard

#endif
