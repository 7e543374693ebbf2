// The media player over the output window.
#include "mediapane.h"

#include "parentcover.h"

#include <Beamcore/projectorprotocol.h>

#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace projector {

using namespace beamcore;

// Plays one medium into a video widget laid over the parent and answers the media subcommands.
// Commands go through play, stop, startReverse and seekBy to the player, while cover shows or
// hides the widget and tells the owner through m_coverChanged. Fast reverse is not a player mode:
// the player is paused and the m_reverse timer seeks backwards step by step. reading combines the
// player's state with that timer, m_opened and m_started into one play state. The player draws
// into the widget's window, so the widget is made first and destroyed last.
MediaPane::MediaPane(QWidget* parent, std::function<void(bool)> coverChanged)
    : m_coverChanged(std::move(coverChanged))
{
    m_video = new VideoSurface(parent);
    m_video->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_video->hide();
    keepCoveringParent(m_video);
    m_player = std::make_unique<MediaPlayback>(m_video->windowHandle());
    m_player->setVideoSize(m_video->size() * m_video->devicePixelRatio());
    m_video->sizeChanged = [this](QSize size) { m_player->setVideoSize(size); };
    m_video->windowChanged = [this](uintptr_t window) { m_player->setWindow(window); };
    m_video->redraw = [this] {
        m_player->expose();
        return m_player->hasPicture();
    };
    // A medium that cannot be played leaves the screen to what is around it, not to black.
    m_player->failed = [this] {
        m_reverse->stop();
        cover(false);
    };
    m_reverse = new QTimer;
    m_reverse->setInterval(kReverseTickMs);
    QObject::connect(m_reverse, &QTimer::timeout, [this] { stepBack(); });
}

MediaPane::~MediaPane()
{
    // Cleared first because the callback uses m_reverse, which is deleted next.
    m_player->failed = nullptr;
    delete m_reverse;
    // The pipeline ends before the window it draws into.
    m_player.reset();
    if (m_video) {
        // These callbacks use m_player, which is gone by now, and deleting the widget could still
        // set one off.
        m_video->redraw = nullptr;
        m_video->sizeChanged = nullptr;
        m_video->windowChanged = nullptr;
        delete m_video.data();
    }
}

bool MediaPane::open(const QString& pathOrUrl)
{
    stop();
    const QUrl url = QFileInfo(pathOrUrl).isAbsolute() || !pathOrUrl.contains(QLatin1Char(':'))
                         ? QUrl::fromLocalFile(QFileInfo(pathOrUrl).absoluteFilePath())
                         : QUrl(pathOrUrl);
    // The last medium's picture is not this one's: black until this one's first.
    m_player->setSource(url);
    if (m_video)
        m_video->update();
    m_opened = true;
    m_started = false;
    // Accepts every source; one that cannot be played shows up later through failure() and
    // reading().
    return true;
}

bool MediaPane::command(int32_t subcommand, int32_t value)
{
    switch (subcommand) {
    case MEDIA_PLAY:
        play();
        break;
    case MEDIA_PAUSE:
        m_reverse->stop();
        m_player->pause();
        break;
    case MEDIA_STOP:
        stop();
        m_started = true; // stopped, no longer ready: as one played and stopped
        break;
    case MEDIA_FAST_FORWARD:
        m_reverse->stop();
        // play() also shows the video and sets the rate to 1.0, so the fast rate has to be set
        // after it.
        if (m_player->playbackState() != MediaPlayback::PlaybackState::Playing)
            play();
        m_player->setPlaybackRate(kFastRate);
        break;
    case MEDIA_FAST_REVERSE:
        startReverse();
        break;
    case MEDIA_NEXT:
        seekBy(kSkipMs);
        break;
    case MEDIA_PREVIOUS:
        seekBy(-kSkipMs);
        break;
    case MEDIA_VOLUME:
        // The player takes 0.0 to 1.0: 35 becomes 0.35, and 150 is held to 1.0.
        m_player->setVolume(double(std::clamp(value, 0, 100)) / 100.0);
        break;
    case MEDIA_SEEK:
        // In the state it is in; one that comes while the medium still loads is made once it
        // has.
        m_player->setPosition(std::max(0, value));
        break;
    default:
        break;
    }
    return true;
}

void MediaPane::play()
{
    m_reverse->stop();
    m_started = true;
    // A medium known to be unplayable must not bring up the cover, which would only put black over
    // the screen.
    if (m_player->status() == MediaPlayback::Status::Invalid)
        return;
    m_player->setPlaybackRate(1.0);
    cover(true);
    m_player->play();
}

void MediaPane::stop()
{
    m_reverse->stop();
    // Takes back a fast forward, so that the next start runs at normal speed.
    m_player->setPlaybackRate(1.0);
    m_player->stop();
    cover(false);
}

void MediaPane::startReverse()
{
    if (m_player->status() == MediaPlayback::Status::Invalid)
        return;
    m_player->setPlaybackRate(1.0);
    cover(true);
    m_started = true;
    // Paused while stepping, so the picture holds still between the backward seeks.
    m_player->pause();
    m_reverse->start();
}

void MediaPane::stepBack()
{
    // At the beginning the stepping ends by itself; the player was paused for it, so it stays
    // paused there.
    if (m_player->positionMs() <= 0) {
        m_reverse->stop();
        return;
    }
    seekBy(-kReverseStepMs);
}

void MediaPane::seekBy(qint64 deltaMs)
{
    const qint64 duration = m_player->durationMs();
    qint64 target = m_player->positionMs() + deltaMs;
    // The upper limit holds only when the length is known. With a length of 60000, position 58000
    // and a step of 5000 the target is 60000; a step back past the start gives 0.
    target = std::max<qint64>(0, duration > 0 ? std::min(target, duration) : target);
    m_player->setPosition(target);
}

void MediaPane::cover(bool on)
{
    if (m_video) {
        m_video->setVisible(on);
        // Raised each time it is shown, as a sibling widget may have come to lie above it.
        if (on)
            m_video->raise();
    }
    if (m_coverChanged)
        m_coverChanged(on);
}

QString MediaPane::failure() const { return m_opened ? m_player->failure() : QString(); }

MediaReading MediaPane::reading() const
{
    MediaReading r;
    // Rounded, not cut off: 0.29 * 100.0 is slightly below 29 in floating point and would
    // otherwise read as 28.
    r.volume = int32_t(std::lround(m_player->volume() * 100.0));
    r.opened = m_opened;
    r.durationMs = m_player->durationMs();
    r.positionMs = m_player->positionMs();
    if (!m_opened || m_player->status() == MediaPlayback::Status::NoMedia) {
        r.playState = PLAY_STATE_NONE;
        return r;
    }
    // Nothing plays, whatever was asked: stopped, without a length (failure() says why).
    if (m_player->status() == MediaPlayback::Status::Invalid) {
        r.playState = PLAY_STATE_STOPPED;
        r.opened = false;
        return r;
    }
    // Asked before the player's own state, which is paused during fast reverse.
    if (m_reverse->isActive()) {
        r.playState = PLAY_STATE_FAST_REVERSE;
        return r;
    }
    switch (m_player->playbackState()) {
    case MediaPlayback::PlaybackState::Playing:
        r.playState = m_player->playbackRate() > 1.0 ? PLAY_STATE_FAST_FORWARD : PLAY_STATE_PLAYING;
        break;
    case MediaPlayback::PlaybackState::Paused:
        r.playState = PLAY_STATE_PAUSED;
        break;
    case MediaPlayback::PlaybackState::Stopped:
        // A stopped player means three things: still loading is opening, never started since
        // open() is ready, and anything else is stopped.
        if (m_player->status() == MediaPlayback::Status::Loading)
            r.playState = PLAY_STATE_OPENING;
        else
            r.playState = m_started ? PLAY_STATE_STOPPED : PLAY_STATE_READY;
        break;
    }
    return r;
}

} // namespace projector
