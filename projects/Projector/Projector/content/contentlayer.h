/* ContentLayer: where the output window's foreign content lives, and what holds it back while
 * the display is off. The media player, slide show and web page are made as children of a
 * holder that covers the window; above the holder lies a black cover, shown while the display
 * is off (DS_INACTIVE). Each content part raises itself only among the holder's children, so
 * what it shows later (a conversion that ends, a medium played, a page opened) stays under the
 * cover. The content goes on underneath, a medium playing and a page loading, and shows as it is
 * at that moment once the cover goes.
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

    // The parent of every content widget; null once the window went.
    QWidget* holder() const noexcept { return m_holder.data(); }
    // Black over all content while true.
    void setCovered(bool covered);
    bool covered() const noexcept { return m_cover && !m_cover->isHidden(); }

private:
    QPointer<QWidget> m_holder;
    QPointer<QWidget> m_cover;
};

} // namespace projector

#endif
