// HostWnd: a framework child window that holds one widget made by a function when the window
// is created, sized with the window. The panes hold the views through it. Window thread only.
#ifndef PRESENTER_MAINWND_HOSTWND_H
#define PRESENTER_MAINWND_HOSTWND_H

#include <Panekit/pkchildwnd.h>

#include <QPointer>
#include <QWidget>

#include <functional>

class HostWnd : public PKChildWnd {
public:
    using Factory = std::function<QWidget*(QWidget* parent)>;

    // size: the initial size; minSize: the window's minimum.
    HostWnd(Factory factory, const CSize& size, const CSize& minSize = CSize(0, 0));
    ~HostWnd() override;

    // The hosted widget; null before the window exists and after it went.
    QWidget* hosted() const { return m_hosted.data(); }

    void onCreate() override;
    void onSize(UINT type, int cx, int cy) override;

private:
    Factory m_factory;
    QPointer<QWidget> m_hosted;
};

#endif
