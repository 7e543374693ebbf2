/* MediaPane: the media player over the output window (QMediaPlayer with its QAudioOutput, and a
 * VideoSurface for the picture). Opening sets the source only; playing shows the video over the
 * whole client area and switches the window's painting off (the media-covers-window switch given
 * as coverChanged), stopping hides it and paints the display again.
 *
 * Fast forward plays at kFastRate; fast reverse seeks kReverseStepMs back every
 * kReverseTickMs (the backends cannot play backwards). A medium has no playlist here, so next
 * and previous skip kSkipMs forward or back within it. Volume is clamped to 0..100.
 *
 * Threads: the window thread only. */
#ifndef PROJECTOR_MEDIAPANE_H
#define PROJECTOR_MEDIAPANE_H

#include <Projector/content/contentparts.h>
#include <Projector/content/videosurface.h>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QMediaPlayer;
class QAudioOutput;
class QTimer;

namespace projector {

class MediaPane : public MediaPart {
public:
    static constexpr double kFastRate = 2.0;
    static constexpr int kReverseStepMs = 1000;
    static constexpr int kReverseTickMs = 250;
    static constexpr int kSkipMs = 10000;
    // A shown video without a picture this long after a play or pause is opened again where it
    // was, at most kPictureRetries times.
    static constexpr int kPictureWaitMs = 1000;
    static constexpr int kPictureRetries = 5;

    // parent: the output window's widget; coverChanged(true) while the video covers it.
    MediaPane(QWidget* parent, std::function<void(bool)> coverChanged);
    ~MediaPane() override;

    bool open(const QString& pathOrUrl) override;
    bool command(int32_t subcommand, int32_t value) override;
    MediaReading reading() const override;

    QMediaPlayer* player() const noexcept { return m_player; }
    VideoSurface* video() const noexcept { return m_video.data(); }

private:
    void play();
    void stop();
    void startReverse();
    void stepBack();
    void seekTo(qint64 positionMs);
    void seekBy(qint64 deltaMs);
    void watchForPicture();
    void askForPicture();
    void cover(bool on);

    std::function<void(bool)> m_coverChanged;
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    // The video widget is a child of the output window, which may go first.
    QPointer<VideoSurface> m_video;
    QTimer* m_reverse = nullptr;
    QTimer* m_pictureWatch = nullptr;
    int m_pictureRetries = 0;
    qint64 m_pendingSeekMs = -1; // a seek that came while the medium loaded
    bool m_opened = false;
    bool m_started = false;
};

} // namespace projector

#endif
