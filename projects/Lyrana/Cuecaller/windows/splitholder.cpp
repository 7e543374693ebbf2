// SplitHolder: one splitter over the whole client area.
#include <Cuecaller/windows/splitholder.h>

#include <algorithm>

namespace cuecaller {

PKSplitterWnd* SplitHolder::makeSplitter(int flags)
{
    // The holder's own window must exist by now, because the splitter's first size is read from
    // its client area.
    const CRect client = clientRect();
    m_splitter = new PKSplitterWnd(flags, vell::VLString());
    m_splitter->setInitialSize(client.Width(), client.Height());
    createChildWnd(m_splitter, 0, 0);
    return m_splitter;
}

void SplitHolder::takeSplitterMinimum()
{
    if (m_splitter)
        setMinSize(m_splitter->getMinSize());
}

CSize SplitHolder::getMinSize()
{
    // Asks the splitter on each call, so a minimum that changes after takeSplitterMinimum still
    // counts.
    return m_splitter ? m_splitter->getMinSize() : PKManagerWnd::getMinSize();
}

void SplitHolder::onSize(UINT type, int cx, int cy)
{
    if (m_splitter && m_splitter->hasWindow()) {
        const CSize minimum = m_splitter->getMinSize();
        // With a minimum width of 300, a resize to 250 leaves the splitter 300 wide, and the base
        // class below is given 300 too.
        cx = std::max(cx, int(minimum.cx));
        cy = std::max(cy, int(minimum.cy));
        m_splitter->setInitialSize(cx, cy);
        m_splitter->setPositionAndSize(0, 0, cx, cy, true);
    }
    PKManagerWnd::onSize(type, cx, cy);
}

void SplitHolder::onLayoutChildren() {}

} // namespace cuecaller
