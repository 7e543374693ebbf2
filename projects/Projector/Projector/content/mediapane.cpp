// The media player over the output window.
#include "mediapane.h"

#include "parentcover.h"

#include <Beamcore/projectorprotocol.h>

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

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
    m_video = new VideoSurface(parent);
    m_player->setVideoSink(m_video->sink());
    m_video->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_video->hide();
    m_reverse = new QTimer(m_player);
    m_reverse->setInterval(kReverseTickMs);
    QObject::connect(m_reverse, &QTimer::timeout, m_player, [this] { stepBack(); });
    m_pictureWatch = new QTimer(m_player);
    m_pictureWatch->setSingleShot(true);
    m_pictureWatch->setInterval(kPictureWaitMs);
    QObject::connect(m_pictureWatch, &QTimer::timeout, m_player, [this] { askForPicture(); });
    // A seek that came while the medium loaded is made once it has, a turn later: the backend
    // drops one made while the medium it just loaded still settles.
    QObject::connect(
        m_player, &QMediaPlayer::mediaStatusChanged, m_player,
        [this] {
            const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
            if (m_pendingSeekMs < 0 || status == QMediaPlayer::LoadingMedia)
                return;
            if (status != QMediaPlayer::InvalidMedia && status != QMediaPlayer::NoMedia)
                m_player->setPosition(m_pendingSeekMs);
            m_pendingSeekMs = -1;
        },
        Qt::QueuedConnection);
    keepCoveringParent(m_video);
}

MediaPane::~MediaPane()
{
    m_reverse->stop();
    m_pictureWatch->stop();
    m_player->stop();
    m_player->setVideoSink(nullptr);
    delete m_video.data();
    delete m_player;
}

bool MediaPane::open(const QString& pathOrUrl)
{
    stop();
    if (m_video)
        m_video->clear(); // the last medium's picture is not this one's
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
        watchForPicture();
        break;
    case MEDIA_STOP:
        stop();
        m_started = true; // stopped, no longer ready: as one played and stopped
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
    case MEDIA_SEEK:
        seekTo(std::max(0, value));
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
    watchForPicture();
}

void MediaPane::stop()
{
    m_pendingSeekMs = -1;
    m_reverse->stop();
    m_player->setPlaybackRate(1.0);
    m_pictureWatch->stop();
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
    watchForPicture();
}

void MediaPane::stepBack()
{
    if (m_player->position() <= 0) {
        m_reverse->stop();
        return;
    }
    seekBy(-kReverseStepMs);
}

void MediaPane::watchForPicture()
{
    m_pictureRetries = 0;
    if (m_video && !m_video->hasPicture())
        m_pictureWatch->start();
}

void MediaPane::askForPicture()
{
    if (!m_video || !m_video->isVisible() || m_video->hasPicture()
        || m_player->playbackState() == QMediaPlayer::StoppedState)
        return;
    // Still opening on a slow machine: the picture is not due yet.
    if (m_player->mediaStatus() == QMediaPlayer::LoadingMedia) {
        m_pictureWatch->start();
        return;
    }
    if (!m_player->hasVideo() || m_pictureRetries >= kPictureRetries)
        return;
    // The backend now and then hands no picture at all to a medium played and paused at once
    // after it stopped, and a seek does not wake it: the medium is opened again where it was,
    // in the state it was in.
    ++m_pictureRetries;
    const qint64 position = m_player->position();
    const bool paused = m_player->playbackState() == QMediaPlayer::PausedState;
    const QUrl source = m_player->source();
    m_player->setSource(QUrl());
    m_player->setSource(source);
    m_player->setPosition(position);
    if (paused)
        m_player->pause();
    else
        m_player->play();
    m_pictureWatch->start();
}

void MediaPane::seekTo(qint64 positionMs)
{
    // The backend drops a seek while the medium still loads (see the constructor).
    if (m_player->mediaStatus() == QMediaPlayer::LoadingMedia)
        m_pendingSeekMs = positionMs;
    else
        m_player->setPosition(positionMs);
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
