// The media player over the output window.
#include "mediapane.h"

#include "parentcover.h"
#include "videosurface.h"

#include <Beamcore/projectorprotocol.h>

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>

#include <algorithm>
#include <cmath>

namespace projector {

using namespace beamcore;

MediaPane::MediaPane(QWidget* parent, std::function<void(bool)> coverChanged)
    : m_coverChanged(std::move(coverChanged))
{
    m_player = new QMediaPlayer;
    m_audio = new QAudioOutput(m_player);
    m_player->setAudioOutput(m_audio);
    if (videoDrawsWithGl()) {
        auto* widget = new QVideoWidget(parent);
        widget->setAspectRatioMode(Qt::KeepAspectRatio);
        m_player->setVideoOutput(widget);
        m_video = widget;
    } else {
        auto* surface = new VideoSurface(parent);
        m_player->setVideoSink(surface->sink());
        m_video = surface;
    }
    m_video->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_video->hide();
    m_reverse = new QTimer(m_player);
    m_reverse->setInterval(kReverseTickMs);
    QObject::connect(m_reverse, &QTimer::timeout, m_player, [this] { stepBack(); });
    keepCoveringParent(m_video);
}

MediaPane::~MediaPane()
{
    m_reverse->stop();
    m_player->stop();
    // Clears the output whichever way it was given (a widget or a sink).
    m_player->setVideoSink(nullptr);
    delete m_video.data();
    delete m_player;
}

bool MediaPane::open(const QString& pathOrUrl)
{
    stop();
    const QUrl url = QFileInfo(pathOrUrl).isAbsolute() || !pathOrUrl.contains(QLatin1Char(':'))
                         ? QUrl::fromLocalFile(QFileInfo(pathOrUrl).absoluteFilePath())
                         : QUrl(pathOrUrl);
    m_player->setSource(url);
    m_opened = true;
    m_started = false;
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
        break;
    case MEDIA_FAST_FORWARD:
        m_reverse->stop();
        m_player->setPlaybackRate(kFastRate);
        if (m_player->playbackState() != QMediaPlayer::PlayingState)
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
        m_audio->setVolume(float(std::clamp(value, 0, 100)) / 100.0f);
        break;
    default:
        break;
    }
    return true;
}

void MediaPane::play()
{
    m_reverse->stop();
    m_player->setPlaybackRate(1.0);
    cover(true);
    m_player->play();
    m_started = true;
}

void MediaPane::stop()
{
    m_reverse->stop();
    m_player->setPlaybackRate(1.0);
    m_player->stop();
    cover(false);
}

void MediaPane::startReverse()
{
    m_player->setPlaybackRate(1.0);
    cover(true);
    m_started = true;
    // Paused while stepping, so the picture holds still between the backward seeks.
    m_player->pause();
    m_reverse->start();
}

void MediaPane::stepBack()
{
    if (m_player->position() <= 0) {
        m_reverse->stop();
        return;
    }
    seekBy(-kReverseStepMs);
}

void MediaPane::seekBy(qint64 deltaMs)
{
    const qint64 duration = m_player->duration();
    qint64 target = m_player->position() + deltaMs;
    target = std::max<qint64>(0, duration > 0 ? std::min(target, duration) : target);
    m_player->setPosition(target);
}

void MediaPane::cover(bool on)
{
    if (m_video) {
        m_video->setVisible(on);
        if (on)
            m_video->raise();
    }
    if (m_coverChanged)
        m_coverChanged(on);
}

MediaReading MediaPane::reading() const
{
    MediaReading r;
    r.volume = int32_t(std::lround(m_audio->volume() * 100.0f));
    r.opened = m_opened;
    r.durationMs = m_player->duration();
    r.positionMs = m_player->position();
    if (!m_opened || m_player->mediaStatus() == QMediaPlayer::NoMedia) {
        r.playState = PLAY_STATE_NONE;
        return r;
    }
    if (m_reverse->isActive()) {
        r.playState = PLAY_STATE_FAST_REVERSE;
        return r;
    }
    switch (m_player->playbackState()) {
    case QMediaPlayer::PlayingState:
        r.playState = m_player->playbackRate() > 1.0 ? PLAY_STATE_FAST_FORWARD : PLAY_STATE_PLAYING;
        break;
    case QMediaPlayer::PausedState:
        r.playState = PLAY_STATE_PAUSED;
        break;
    case QMediaPlayer::StoppedState:
        if (m_player->mediaStatus() == QMediaPlayer::LoadingMedia)
            r.playState = PLAY_STATE_OPENING;
        else
            r.playState = m_started ? PLAY_STATE_STOPPED : PLAY_STATE_READY;
        break;
    }
    return r;
}

} // namespace projector
