// The output window: defaults, start-up look, placement, forms, menu, pointer and requests.
#include "mainwin.h"

#include "screenforms.h"

#include <Projector/content/contenthost.h>
#include <Projector/content/contentlayer.h>
#include <Projector/content/mediapane.h>
#include <Projector/content/slideshow.h>
#include <Projector/content/webpage.h>

#include <Hearth/appconfig.h>
#include <Panekit/pkmessages.h>
#include <vellrt/vlfile.h>

#include <QMenu>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

namespace projector {

using vell::VLString;

MainWin::MainWin(util::VLAppConfig& config, const CommandFilter& filter, MainWinOptions options)
    : m_settings(config, options.port), m_options(std::move(options)),
      m_interpreter(display(), *this, filter, m_images)
{
}

MainWin::~MainWin()
{
    // The content's widgets are children of the window: they go first, then their holder.
    m_content.reset();
    m_layer.reset();
}

ForeignContent* MainWin::foreignContent() { return m_content.get(); }

void MainWin::createContent()
{
    m_content.reset();
    m_layer = std::make_unique<ContentLayer>(widget());
    QWidget* holder = m_layer->holder();
    SlideConverter::Options converter;
    converter.program = QString::fromStdString(m_options.slideConverter);
    ContentHost::Factories factories;
    QWidget* window = widget();
    // The video is a native window over the output window; the cover is raised over it.
    factories.media = [this, window]() -> std::unique_ptr<MediaPart> {
        return std::make_unique<MediaPane>(window, [this](bool covered) {
            setPaintSuppressed(covered);
            if (!covered)
                invalidate();
        });
    };
    factories.slides = [holder, converter]() -> std::unique_ptr<SlidePart> {
        return std::make_unique<SlideShow>(holder, converter);
    };
    factories.web = [holder]() -> std::unique_ptr<WebPart> { return std::make_unique<WebPage>(holder); };
    m_content = std::make_unique<ContentHost>(std::move(factories));
}

void MainWin::getCreateStyle(DWORD& style, DWORD& exStyle, CSize& size)
{
    DisplayWnd::getCreateStyle(style, exStyle, size);
    if (!m_fullScreen) {
        style &= ~pk::WS_POPUP;
        style |= pk::WS_CAPTION;
    }
}

bool MainWin::create()
{
    assertOwningThread();
    const StoredPlacement stored = m_settings.placement();
    m_fullScreen = m_options.fullScreenOverride > 0 || (m_options.fullScreenOverride == 0 && stored.fullScreen);
    loadDefaults();

    PlacementRequest request;
    request.screens = attachedScreens();
    request.primary = primaryScreenIndex();
    request.fullScreen = m_fullScreen;
    request.displayNumber = m_options.displayNumber;
    request.requested = m_options.requested;
    request.loadPosition = m_options.loadPosition;
    request.stored = stored;
    m_placement = choosePlacement(request);
    m_options.displayNumber = m_placement.displayNumber;
    m_normalRect = m_placement.normal;
    m_maximised = m_placement.maximised;

    setOwnName(QString::fromStdU16String(m_options.instanceName.utf16()));
    if (!DisplayWnd::create(PKParent(nullptr), m_fullScreen ? m_placement.screen : m_normalRect, false))
        return false;
    createContent();
    onScreenRemoved(widget(), [this] { screenRemoved(); });
    applyStartupLook();
    refresh();
    restorePlacement();
    return true;
}

void MainWin::loadDefaults() { m_settings.loadDefaults(displayStatus()); }

void MainWin::applyStartupLook()
{
    const StartupLook look = m_settings.startupLook();
    if (look.blackOnly) {
        displayStatus().colorPageBackground(0);
        displayStatus().setFlag(DS_BLACK, true);
        return;
    }
    if (look.showText)
        display().setRegionText(look.text, REGION_BODY);
    if (look.showImage && vell::VLFileInfo::isFile(look.image))
        display().setBackgroundImage(look.image, look.imageMode);
}

void MainWin::restorePlacement()
{
    assertOwningThread();
    applyForm();
    if (QWidget* window = widget())
        window->update();
}

void MainWin::applyForm()
{
    if (QWidget* window = widget()) {
        if (m_fullScreen)
            showFullScreenForm(window, m_placement.screen, m_settings.topMostWindow());
        else
            showWindowedForm(window, m_normalRect, m_maximised);
    }
}

void MainWin::toggleFullScreen()
{
    assertOwningThread();
    m_fullScreen = !m_fullScreen;
    m_settings.storeFullScreen(m_fullScreen);
    applyForm();
}

void MainWin::screenRemoved()
{
    if (!m_fullScreen)
        return;
    const std::vector<ScreenArea> screens = attachedScreens();
    for (const ScreenArea& screen : screens) {
        if (screen.geometry == m_placement.screen)
            return;
    }
    if (screens.empty())
        return;
    m_placement.screen = screens[size_t(primaryScreenIndex())].geometry;
    applyForm();
}

void MainWin::refresh()
{
    updateDisplay();
    coverContentWhileOff();
}

void MainWin::coverContentWhileOff()
{
    if (m_layer)
        m_layer->setCovered(displayStatus().isFlagSet(DS_INACTIVE));
}

bool MainWin::processClientMessage(const vell::VLMsg* request, bool fromLocalHost)
{
    assertOwningThread();
    const bool changed = m_interpreter.processClientMessage(request, RequestOrigin{fromLocalHost});
    coverContentWhileOff();
    return changed;
}

LRESULT MainWin::OnClientMessage(WPARAM, LPARAM lParam)
{
    auto* exchange = reinterpret_cast<ClientExchange*>(lParam);
    if (exchange && exchange->request)
        exchange->reply = m_interpreter.handleRequest(*exchange->request, RequestOrigin{exchange->fromLocalHost});
    coverContentWhileOff();
    return 0;
}

LRESULT MainWin::onSentMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP)
        return OnClientMessage(wParam, lParam);
    if (message == WM_RELOAD_DEFAULTS) {
        loadDefaults();
        display().set(displayStatus(), true, false);
        refresh();
        return 0;
    }
    return DisplayWnd::onSentMessage(message, wParam, lParam);
}

void MainWin::onAppMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    QWidget* window = widget();
    if (message != WM_NO_CLIENTS_LEFT || !window || !m_noClients) {
        DisplayWnd::onAppMessage(message, wParam, lParam);
        return;
    }
    QTimer::singleShot(kCloseGraceMs, window, [this] {
        if (m_noClients && m_noClients())
            closeWindow();
    });
}

void MainWin::closeOutput()
{
    assertOwningThread();
    // Closing destroys the window: never in the middle of the request that asked for it.
    if (QWidget* window = widget())
        QMetaObject::invokeMethod(window, [this] { closeWindow(); }, Qt::QueuedConnection);
}

void MainWin::onSize(UINT type, int cx, int cy)
{
    DisplayWnd::onSize(type, cx, cy);
    QWidget* window = widget();
    if (window && !m_fullScreen && window->isVisible() && !window->isMaximized() && !window->isMinimized()
        && !window->isFullScreen())
        m_normalRect = CRect(window->geometry());
}

void MainWin::onDraw(XDC& dc)
{
    DisplayWnd::onDraw(dc);
    if (m_painted)
        m_painted();
}

void MainWin::onClose()
{
    if (m_content)
        m_content->closeAll();
    if (m_options.savePosition && widget()) {
        QWidget* window = widget();
        if (!m_fullScreen && !window->isMaximized() && !window->isMinimized())
            m_normalRect = CRect(window->geometry());
        StoredPlacement placement;
        placement.fullScreen = m_fullScreen;
        placement.normal = m_normalRect;
        placement.state = !m_fullScreen && window->isMaximized() ? 3 : 1;
        m_settings.storePlacement(placement);
    }
    DisplayWnd::onClose();
}

void MainWin::onLeftMouseButton(int action, CPoint point)
{
    if (action == 2)
        toggleFullScreen();
    else
        DisplayWnd::onLeftMouseButton(action, point);
}

void MainWin::onRightMouseButton(int action, CPoint point)
{
    QWidget* window = widget();
    if (action != 1 || !window)
        return;
    QMenu menu(window);
    QAction* options = menu.addAction(QStringLiteral("&Options"));
    options->setEnabled(bool(m_openOptions));
    menu.addSeparator();
    QAction* exitAction = menu.addAction(QStringLiteral("&Exit"));
    const QAction* chosen = menu.exec(window->mapToGlobal(QPoint(point.x, point.y)));
    if (chosen == exitAction)
        closeOutput();
    else if (chosen == options && m_openOptions)
        m_openOptions();
}

bool MainWin::onSetCursor(UINT, UINT)
{
    setCursor(m_options.hideMouse ? Qt::BlankCursor : Qt::ArrowCursor);
    return true;
}

void MainWin::setHideMouse(bool hide)
{
    assertOwningThread();
    m_options.hideMouse = hide;
    if (QWidget* window = widget())
        window->setCursor(hide ? Qt::BlankCursor : Qt::ArrowCursor);
}

} // namespace projector
