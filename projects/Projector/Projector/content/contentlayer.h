/* ContentLayer: where the output window's web page and slide show live, and the black cover
 * that holds back every kind of foreign content while the display is off. The web page and
 * slide show are made as children of a holder that covers the window; the media player's video
 * is a native window of its own over the window (VideoSurface). Above them all lies the cover,
 * shown while the display is off (DS_INACTIVE), with the holder hidden meanwhile: what the
 * holder's content shows later (a conversion that ends, a page opened) stays out of sight, and
 * showing the holder again paints it anew. On X11 the cover is a native window, as only a native
 * window lies over the video's, and setCovered raises it over a video shown since. The content
 * goes on underneath, a medium playing and a page loading, and shows as it is at that moment
 * once the cover goes.
 *
 * Both widgets take no mouse event of their own: what they ignore reaches the window (its
 * double click and menu), and the content in the holder still takes its own.
 *
 * Threads: the window thread only. */
#ifndef PROJECTOR_CONTENTLAYER_H
#define PROJECTOR_CONTENTLAYER_H

#include <QPointer>
#include <QWidget>

namespace projector {

class ContentLayer {
public:
    // window: the output window's widget; the holder and the cover cover it from now on.
    explicit ContentLayer(QWidget* window);
    ~ContentLayer();
    ContentLayer(const ContentLayer&) = delete;
    ContentLayer& operator=(const ContentLayer&) = delete;

    // The parent of the web page and slide show widgets; null once the window went.
    QWidget* holder() const noexcept { return m_holder.data(); }
    // Black over all content while true: shown and raised over every sibling, also one raised
    // or made since the last call.
    void setCovered(bool covered);
    bool covered() const noexcept { return m_cover && !m_cover->isHidden(); }

private:
    QPointer<QWidget> m_holder;
    QPointer<QWidget> m_cover;
};

} // namespace projector

#endif
