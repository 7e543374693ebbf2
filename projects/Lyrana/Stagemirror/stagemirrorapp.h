/* StagemirrorApp: the words follower's application object. Start-up: the configuration, the
 * "Stagemirror" display profile, the options, the main window (a column at the screen's left
 * edge unless placed), then the leader listener and the discovery thread. Exit stops both
 * threads before the window goes and deletes the auto-saved files unless they are kept. Main
 * thread only. */
#ifndef STAGEMIRROR_STAGEMIRRORAPP_H
#define STAGEMIRROR_STAGEMIRRORAPP_H

#include <Stagemirror/mainwnd.h>

#include <FollowerCore/followerapp.h>
#include <FollowerCore/followercommandline.h>

#include <memory>
#include <string>

namespace stagemirror {

inline constexpr const char* kExclusionBase = "Stagemirror-{5B0E2C7A-3D4F-4E21-9A61-2C8D7B1F0E93}";
inline constexpr uint32_t kProgramId = 0x53544d52u;

using CommandLine = followercore::FollowerCommandLine;
CommandLine parseCommandLine(int argc, const char* const* argv);
const char* usageText();

class StagemirrorApp : public followercore::FollowerApp {
public:
    explicit StagemirrorApp(util::VLAppConfig& config, const vell::VLString& exclusionBase = vell::VLString());
    ~StagemirrorApp() override;

    // configure: false skips the song configuration (tests).
    bool start(const CommandLine& options, bool configure = true);
    bool InitInstance() override { return start(m_options); }
    int ExitInstance() override;
    void setCommandLine(const CommandLine& options) { m_options = options; }
    MainWnd* mainWnd() const noexcept { return m_main.get(); }

private:
    CommandLine m_options;
    std::unique_ptr<MainWnd> m_main;
};

int stagemirrorMain(int argc, char** argv);

} // namespace stagemirror

#endif
