// The output window's renderer: the shown picture and the cross-fade.
#include "display.h"

#include <algorithm>

#include <QPainter>

#include <Trellis/imageplacement.h>

void Display::setSize(int width, int height)
{
    m_resizing = true;
    ProjectorDisplay::setSize(width, height);
    m_resizing = false;
}

// The shown picture and the back buffer are two frames that trade places at each change shown
// at once: the frame just rendered is shown, and the one shown before becomes the back buffer,
// which the next render covers whole. Nothing is copied or allocated. Sharing the back
// buffer's pixels instead would make the next render copy them into a newly allocated frame
// first (copy on write): a whole frame allocated and freed at every change, and fresh memory is
// mapped page by page on first touch, which at 1080p costs tens of milliseconds on some
// machines; copying the rendered frame into the shown one costs a 1080p copy per change.
void Display::showRendered()
{
    if (backBuffer().getImage().isNull())
        return;
    swapBackBuffer(m_shown);
}

void Display::showAtOnce()
{
    showRendered();
    if (m_fading) {
        m_fading = false;
        if (m_owner)
            m_owner->stopTransitionTimer();
    }
}

void Display::update()
{
    const DisplaySize size = status().size();
    if (!hasDrawableSize())
        return;
    ProjectorDisplay::update();
    if (!m_shown.isLoaded())
        m_shown.size(size.width, size.height);
    if (frozen())
        return;
    DisplayTransition transition;
    if (m_resizing) {
        // A new size is shown at once; a one-shot transition stays for the next change.
        transition = DisplayTransition(TRANSITION_NONE, 0);
    } else if (m_nextTransition.type() >= 0) {
        transition = m_nextTransition;
        m_nextTransition = DisplayTransition(-1, 0);
    } else {
        status().getDisplayTransition(transition);
    }
    if (transition.type() != TRANSITION_FADE || transition.duration() <= 0) {
        showAtOnce();
        return;
    }
    m_old.copy(m_shown);
    m_fadeStep = std::max(m_tickMs * 255.0 / transition.duration(), 1.0);
    m_oldAlpha = 255.0 - m_fadeStep;
    m_shown.size(size.width, size.height);
    m_fading = true;
    if (m_owner)
        m_owner->startTransitionTimer(static_cast<int>(m_tickMs));
}

void Display::onTransitionTimer()
{
    if (frozen() || !m_fading)
        return;
    bool last = false;
    if (m_oldAlpha <= 0.0) {
        m_oldAlpha = 0.0;
        last = true;
    }
    const int alpha = static_cast<int>(m_oldAlpha);
    CDC* cdc = m_shown.GetDC();
    if (cdc) {
        XDC dc(cdc);
        const DisplaySize size = status().size();
        const CRect page(0, 0, size.width, size.height);
        // The old picture replaces what is shown, then the new one goes over it at the
        // complementary opacity: old * a + new * (255 - a).
        cdc->painter()->setCompositionMode(QPainter::CompositionMode_Source);
        m_old.draw(dc, page, XIMAGE_SCALE, 255);
        cdc->painter()->setCompositionMode(QPainter::CompositionMode_SourceOver);
        backBuffer().draw(dc, page, XIMAGE_SCALE, static_cast<short>(255 - alpha));
        m_shown.ReleaseDC();
    }
    if (last) {
        m_fading = false;
        if (m_owner)
            m_owner->stopTransitionTimer();
    } else {
        m_oldAlpha -= m_fadeStep;
    }
    if (m_owner)
        m_owner->invalidate();
}

void Display::setNextTransition(int type, int durationMs)
{
    m_nextTransition = DisplayTransition(type, durationMs);
}

void Display::draw(XDC& dc, const CRect& rect)
{
    if (!m_shown.isLoaded() || inactive()) {
        dc.FillRect(&rect, RGB(0, 0, 0));
        return;
    }
    // The picture covers rect: it is copied, not blended over what the window held (a blend
    // reads every pixel of the target too). Where a picture has no ink (a transparent
    // background image), black shows, as behind the page.
    QPainter* painter = dc.painter();
    const QPainter::CompositionMode mode = painter->compositionMode();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    m_shown.draw(dc, rect, XIMAGE_SCALE, 255);
    painter->setCompositionMode(mode);
}
