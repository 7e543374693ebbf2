/* The video drawn by the window's own painting, where the toolkit has no GL. The toolkit's video
 * widget draws through GL where it can; without GL it paints each frame into a backing store of
 * its own, which it never frees (Qt 6.4), so every Projector that played a medium would leave it
 * and its raster engine behind. This widget paints the frames its sink receives as that widget
 * would (scaled to fit, black around), through the window's backing store.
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVideoSink* m_sink = nullptr;
    QVideoFrame m_frame;
};

// Whether the toolkit's video widget draws through GL here: the program's shared GL context
// (made at start-up, as the Projector asks for one) could be made.
bool videoDrawsWithGl();

} // namespace projector

#endif
