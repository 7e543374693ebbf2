// The widget host of the panes.
#include <Presenter/mainwnd/hostwnd.h>

HostWnd::HostWnd(Factory factory, const CSize& size, const CSize& minSize) : m_factory(std::move(factory))
{
    setInitialSize(size);
    setMinSize(minSize);
}

HostWnd::~HostWnd()
{
    // The widget is a child of the window's peer and goes with it.
    destroyWindow();
}

void HostWnd::onCreate()
{
    if (m_factory && widget()) {
        m_hosted = m_factory(widget());
        if (m_hosted) {
            CRect client;
            getClientRect(client);
            m_hosted->setGeometry(0, 0, client.Width(), client.Height());
            m_hosted->show();
        }
    }
}

void HostWnd::onSize(UINT type, int cx, int cy)
{
    PKChildWnd::onSize(type, cx, cy);
    if (m_hosted)
        m_hosted->setGeometry(0, 0, cx, cy);
}
