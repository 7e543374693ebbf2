/* The window the video is drawn into: a native child window over the output window, into
 * which the media framework puts each picture itself (MediaPlayback), so that no frame passes
 * the window thread or the toolkit's painting. The toolkit never paints it: on exposure it asks
 * for the last picture again, or shows black when there is none (a medium opened anew).
 *
 * Native siblings are not made for it: the web page and slide show widgets stay in the output
 * window's own painting, and the video, while shown, is above them.
 *
 * Threads: the window thread. */
#ifndef PROJECTOR_VIDEOSURFACE_H
#define PROJECTOR_VIDEOSURFACE_H

#include <QWidget>

#include <cstdint>
#include <functional>

namespace projector {

class VideoSurface : public QWidget {
public:
    explicit VideoSurface(QWidget* parent);

    // The native window to draw into; 0 where the platform has none (not X11).
    uintptr_t windowHandle() const noexcept { return m_handle; }

    // Asked on exposure and after a resize: draws the last picture and says true, or false for
    // black.
    std::function<bool()> redraw;
    // The window's size in device pixels, as it changes.
    std::function<void(QSize)> sizeChanged;
    // The native window was made anew (the toolkit does so when the output window changes how
    // it draws, as once a web page was shown in it): the framework is given the new one.
    std::function<void(uintptr_t)> windowChanged;

    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void takeWindow();

    uintptr_t m_handle = 0;
};

} // namespace projector

#endif
