/* The video drawn by the window's own painting: the frames the sink receives, scaled to fit
 * with black around, through the window's backing store. The toolkit's video widget is not used:
 * where it draws through GL it draws into a native window of its own, which now and then stayed
 * black for a medium paused just after it started while the player reported it paused (a few
 * starts in a hundred on a loaded machine); without GL it paints each frame into a backing store
 * of its own, which it never frees (Qt 6.4), so every Projector that played a medium would leave
 * it and its raster engine behind.
 *
 * Threads: the window thread; the sink takes frames on the media backend's threads and hands
 * them over as queued calls. */
#ifndef PROJECTOR_VIDEOSURFACE_H
#define PROJECTOR_VIDEOSURFACE_H

#include <QVideoFrame>
#include <QWidget>

class QVideoSink;

namespace projector {

class VideoSurface : public QWidget {
public:
    explicit VideoSurface(QWidget* parent);

    // Given to the player as its video output.
    QVideoSink* sink() const noexcept { return m_sink; }
    // Black until the next picture (a medium opened anew).
    void clear();
    bool hasPicture() const noexcept { return m_frame.isValid(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVideoSink* m_sink = nullptr;
    QVideoFrame m_frame;
};

} // namespace projector

#endif
