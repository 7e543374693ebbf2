// Reelcast and the Projector's real command server in one process: the server's requests are
// applied on this (the window) thread, which Reelcast shares, so this only works because
// Reelcast's exchanges leave the window thread free. The media player is a fake that follows
// the commands, and the state the Projector reports follows Reelcast's buttons.
#include "projectortesting.h"
#include "reelcasttesting.h"

#include <Projector/content/contentparts.h>
#include <Projector/workers/clientmanager.h>

#include <desktop/synchandover.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace reelcast;
using projector::ClientManager;
using projector::RequestOrigin;
using projector::ServerOptions;
using projectortest::InterpreterBench;
using vell::VLString;

namespace {

// A media player that takes the commands as a real one does, with a position that moves on
// every time it is asked.
class FollowingMedia : public projector::ForeignContent {
public:
    std::vector<std::string> calls;
    int32_t volume = 0;
    int32_t playState = projector::PLAY_STATE_NONE;
    int64_t positionMs = 0;

    bool mediaOpen(const VLString& path) override
    {
        calls.push_back("open " + path.toUtf8());
        playState = projector::PLAY_STATE_READY;
        return true;
    }
    bool mediaCommand(int32_t sub, int32_t value) override
    {
        calls.push_back("media " + std::to_string(sub) + " " + std::to_string(value));
        switch (sub) {
        case beamcore::MEDIA_PLAY: playState = projector::PLAY_STATE_PLAYING; break;
        case beamcore::MEDIA_PAUSE: playState = projector::PLAY_STATE_PAUSED; break;
        case beamcore::MEDIA_STOP: playState = projector::PLAY_STATE_STOPPED; break;
        case beamcore::MEDIA_VOLUME: volume = value; break;
        default: break;
        }
        return true;
    }
    bool mediaState(int32_t& v, int32_t& state) override
    {
        v = volume;
        state = playState;
        return true;
    }
    bool mediaTimes(int64_t& durationMs, int64_t& position) override
    {
        durationMs = 600000;
        if (playState == projector::PLAY_STATE_PLAYING)
            positionMs += 1000;
        position = positionMs;
        return playState != projector::PLAY_STATE_NONE;
    }
    void closeSlideShow() override {}
    bool slideShowCommand(int32_t, const vell::VLValue&) override { return true; }
    bool browserCommand(int32_t, const vell::VLValue&) override { return true; }
};

class InProcess : public reeltest::ReelcastTest {};

} // namespace

TEST_F(InProcess, ReelcastOpensAndPlaysThroughTheProjectorsCommandServer)
{
    InterpreterBench bench;
    FollowingMedia media;
    bench.host.content = &media;
    desktop::SyncHandover handover;
    ServerOptions serverOptions;
    serverOptions.listenHost = VLString("127.0.0.1");
    serverOptions.port = 0;
    serverOptions.advertise = false;
    serverOptions.acceptTimeoutMs = 200;
    ClientManager server(serverOptions, handover, [&bench](const vell::VLMsg& message, bool local) {
        return bench.interpreter.handleRequest(message, RequestOrigin{local});
    });
    ASSERT_TRUE(server.start());
    m_entries.push_back(std::make_unique<reeltest::PublishedEntry>(m_base, server.port()));

    {
        auto app = startApp();
        ProjectorRecord* record = app->currentProjector();
        ASSERT_NE(record, nullptr);
        ASSERT_TRUE(record->isConnected());

        // The Projector opens only files that exist.
        QTemporaryDir videos;
        const std::string video = videos.path().toStdString() + "/evening.mp4";
        std::ofstream(video) << "not really a video";
        m_chosenFile = VLString(video);
        app->mainWnd()->onCommand(ID_OPEN);
        app->mainWnd()->onCommand(ID_PLAY);
        EXPECT_EQ(media.calls, (std::vector<std::string>{"media 8 100", "open " + video, "media 1 0"}));
        EXPECT_EQ(record->player.playState, STATE_PLAYING);
        EXPECT_EQ(record->displayStatus().getMediaPlayState(), projector::PLAY_STATE_PLAYING);

        // Timer 2 asks again while playing: the position text moves on.
        const VLString first = record->positionText;
        EXPECT_TRUE(desktop::processEventsUntil([&] { return record->positionText != first; }, 20000))
            << "position stays at " << first.toUtf8();

        app->mainWnd()->onCommand(ID_PAUSE);
        EXPECT_EQ(record->player.playState, STATE_PAUSED);
        EXPECT_EQ(record->displayStatus().getMediaPlayState(), projector::PLAY_STATE_PAUSED);
        app->mainWnd()->onCommand(ID_STOP);
        EXPECT_EQ(record->displayStatus().getMediaPlayState(), projector::PLAY_STATE_STOPPED);
        EXPECT_EQ(record->player.playState, STATE_STOPPED);
    }
    server.stopListening();
}
