// Screens and window forms on Qt.
#include "screenforms.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace projector {

namespace {

// CRect holds edges while QRect takes a position and a size: left 1920, right 3840 becomes x 1920
// with width 1920.
QRect toQRect(const CRect& rect) { return QRect(rect.left, rect.top, rect.Width(), rect.Height()); }

} // namespace

std::vector<ScreenArea> attachedScreens()
{
    std::vector<ScreenArea> screens;
    for (QScreen* screen : QGuiApplication::screens())
        screens.push_back(ScreenArea{CRect(screen->geometry()), CRect(screen->availableGeometry())});
    return screens;
}

int primaryScreenIndex()
{
    const int index = int(QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen()));
    // indexOf gives -1 when there is no primary screen; the first index stands in for it.
    return index < 0 ? 0 : index;
}

// Changing the flags of a visible widget hides it, so the show call at the end is needed even when
// the window was already up.
void showFullScreenForm(QWidget* window, const CRect& screen, bool topMost)
{
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (topMost)
        flags |= Qt::WindowStaysOnTopHint;
    window->setWindowFlags(flags);
    window->setGeometry(toQRect(screen));
    window->winId(); // makes the native window, so it can be put on its screen before showing
    // The screen is found by exactly equal geometry. A rectangle that matches none leaves the
    // window where setGeometry put it.
    for (QScreen* candidate : QGuiApplication::screens()) {
        if (CRect(candidate->geometry()) == screen && window->windowHandle())
            window->windowHandle()->setScreen(candidate);
    }
    window->showFullScreen();
}

void showWindowedForm(QWidget* window, const CRect& rect, bool maximised)
{
    window->setWindowFlags(Qt::Window);
    // Set before maximising too, so that the window has a normal rectangle to go back to.
    window->setGeometry(toQRect(rect));
    if (maximised)
        window->showMaximized();
    else
        window->showNormal();
}

void onScreenRemoved(QWidget* context, std::function<void()> changed)
{
    QObject::connect(qApp, &QGuiApplication::screenRemoved, context, [changed](QScreen*) { changed(); });
}

} // namespace projector
