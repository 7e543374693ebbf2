/* MediaPane: the media player over the output window (a MediaPlayback, which draws into a
 * VideoSurface). Opening sets the source only; playing shows the video over the
 * whole client area and switches the window's painting off (the media-covers-window switch given
 * as coverChanged), stopping hides it and paints the display again.
 *
 * Fast forward plays at kFastRate; fast reverse seeks kReverseStepMs back every
 * kReverseTickMs (the backends cannot play backwards). A medium has no playlist here, so next
 * and previous skip kSkipMs forward or back within it. Volume is clamped to 0..100.
 *
 * A medium that cannot be played is reported stopped, without a length, with the player's
 * reason (failure), and never covers the window.
 *
 * Threads: the window thread only. */
#ifndef PROJECTOR_MEDIAPANE_H
#define PROJECTOR_MEDIAPANE_H

#include <Projector/content/contentparts.h>
#include <Projector/content/mediaplayback.h>
#include <Projector/content/videosurface.h>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QTimer;

namespace projector {

class MediaPane : public MediaPart {
public:
    static constexpr double kFastRate = 2.0;
    static constexpr int kReverseStepMs = 1000;
    static constexpr int kReverseTickMs = 250;
    static constexpr int kSkipMs = 10000;

    // parent: the output window's widget; coverChanged(true) while the video covers it.
    MediaPane(QWidget* parent, std::function<void(bool)> coverChanged);
    ~MediaPane() override;

    bool open(const QString& pathOrUrl) override;
    bool command(int32_t subcommand, int32_t value) override;
    MediaReading reading() const override;
    QString failure() const override;

    MediaPlayback* player() const noexcept { return m_player.get(); }
    VideoSurface* video() const noexcept { return m_video.data(); }

private:
    void play();
    void stop();
    void startReverse();
    void stepBack();
    void seekBy(qint64 deltaMs);
    void cover(bool on);

    std::function<void(bool)> m_coverChanged;
    // The video widget is a child of the output window, which may go first.
    QPointer<VideoSurface> m_video;
    std::unique_ptr<MediaPlayback> m_player;
    QTimer* m_reverse = nullptr;
    bool m_opened = false;
    bool m_started = false;
};

} // namespace projector

#endif
