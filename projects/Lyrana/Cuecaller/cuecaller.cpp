// The leader program's application object: identity, start-up and the follower server.
#include <Cuecaller/cuecaller.h>
#include <Cuecaller/controllers/leaderstartup.h>

#include <Cantica/canticalog.h>
#include <Hearth/appconfig.h>

#include <filesystem>
#include <system_error>

using vell::VLString;

namespace cuecaller {

namespace {
// The product id every song program of the suite carries.
constexpr uint32_t kSuiteProductId = 0x4C59;

// The follower server writes into the program's log (the song library's, which the program's
// configuration sends to its log file): refused hosts, once per host and interval, and
// followers dropped. Its step-by-step lines (each accept) stay out.
vell::VLLog& followerServerLog()
{
    vell::VLLog& log = cantica::canticaLog();
    if (log.level() > vell::VLLog::LevelInfo)
        log.setLevel(vell::VLLog::LevelInfo);
    return log;
}
} // namespace

util::VLAppInfo programIdentity()
{
    return util::VLAppInfo(kSuiteProductId, 0, "Cuecaller", 1, 0, 11, 100);
}

Cuecaller::Cuecaller(util::VLAppConfig& config, cantica::SongDatabase& songDB, LeaderWindows& windows,
                     LeaderDialogs& dialogs, leadersync::FollowerManager::OwnerPost post,
                     leadersync::FollowerManagerOptions serverOptions)
    : m_config((config.setProgramInfo(programIdentity()), config)),
      m_controller(config, songDB, windows, dialogs),
      m_server(std::move(serverOptions), std::move(post), [this] { return m_controller.broadcast().snapshot(); },
               &followerServerLog())
{
    m_controller.broadcast().setFollowerServer(&m_server);
}

Cuecaller::~Cuecaller()
{
    m_controller.broadcast().setFollowerServer(nullptr);
    m_server.stop();
}

bool Cuecaller::start(const std::vector<VLString>& arguments, const std::function<void()>& createWindows)
{
    const VLString group = VLString("options/") + m_config.program().name();
    const int profile = startupProfileIndex(
        m_config.getRegistryString(group, VLString(kOptionSelectedProfile), VLString("Chords")));
    m_controller.live().setModes(m_config.getRegistryInteger(group, VLString(kOptionLiveMode), 1) != 0,
                          m_config.getRegistryInteger(group, VLString(kOptionBlockMode), 0) != 0);
    m_controller.songs().selectProfile(profile, ProfileDefaults::keep);
    if (createWindows)
        createWindows();
    const bool listening = m_server.start();
    const StartupSet set = chooseStartupSet(
        arguments, m_config.getRegistryString(group, VLString(kOptionSelectedSongSet), VLString()),
        m_config.getRegistryInteger(group, VLString(kOptionSelectedSong), 0), [](const VLString& path) {
            std::error_code error;
            return !path.isEmpty() && std::filesystem::is_regular_file(path.toUtf8(), error);
        });
    const Remember remember = set.remember ? Remember::yes : Remember::no;
    if (!set.path.isEmpty() && m_controller.songs().loadSongSet(set.path, remember))
        m_controller.songs().selectSong(set.selectSong, remember);
    m_controller.songs().selectProfile(profile, ProfileDefaults::keep);
    return listening;
}

} // namespace cuecaller
