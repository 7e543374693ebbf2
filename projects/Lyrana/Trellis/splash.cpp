// The splash screen and its window.
#include "splash.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <set>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <Trellis/internal/mainthread.h>
#include <Trellis/vellapp.h>

namespace {

// Built when the library loads, before any program code can create or kill a splash. It
// guards the set of live splashes, their back pointers, windows and ending flags.
std::mutex g_splashLock;
std::set<CSplash*> g_liveSplashes;

constexpr int kMainWindowPollMs = 100;

bool mainWindowExists()
{
    return CVellApp::m_pMainApp && CVellApp::m_pMainApp->GetMainWnd();
}

} // namespace

DWORD CSplashWnd::g_dwStyleDefault = 0x90000000u;
DWORD CSplashWnd::g_dwStyleDefaultEx = 0x88u;

CSplashWnd::CSplashWnd(CSplash* splash) : m_splash(splash)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CSplashWnd::onTimer);
}

CSplashWnd::~CSplashWnd() = default;

bool CSplashWnd::Create(const vell::VLString& path, DWORD duration, WORD flags)
{
    return m_picture.Load(path) && finishCreate(duration, flags);
}

bool CSplashWnd::Create(UINT resourceId, DWORD duration, WORD flags)
{
    return m_picture.Load(resourceId) && finishCreate(duration, flags);
}

bool CSplashWnd::finishCreate(DWORD duration, WORD flags)
{
    m_duration = duration;
    m_flags = flags;
    setWindowFlag(Qt::WindowStaysOnTopHint, (g_dwStyleDefaultEx & 0x8) != 0);
    setPixmap(QPixmap::fromImage(m_picture.image()));
    return true;
}

void CSplashWnd::start()
{
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    if (m_duration != SPLASH_NO_TIMER)
        m_timer.start(int(std::min<DWORD>(m_duration, DWORD(INT_MAX))));
}

void CSplashWnd::onTimer()
{
    if (!(m_flags & SPLASH_NO_WAIT) && !mainWindowExists()) {
        m_timer.start(kMainWindowPollMs);
        return;
    }
    CSplash::Kill(m_splash);
}

bool CSplashWnd::event(QEvent* event)
{
    if (m_flags & SPLASH_CLOSE_ON_INPUT) {
        bool closes = event->type() == QEvent::KeyPress;
        if (event->type() == QEvent::MouseButtonPress) {
            const auto button = static_cast<QMouseEvent*>(event)->button();
            closes = button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
        }
        if (closes) {
            CSplash::Kill(m_splash);
            return true;
        }
    }
    return QSplashScreen::event(event);
}

void CSplashWnd::mousePressEvent(QMouseEvent*) {}

CSplash::CSplash(UINT resourceId, DWORD duration, WORD flags, CSplash** backPointer)
    : m_resourceId(resourceId), m_duration(duration), m_flags(flags), m_backPointer(backPointer)
{
    {
        std::lock_guard lock(g_splashLock);
        g_liveSplashes.insert(this);
    }
    // The creator stores the pointer after construction; the splash starts after that.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [this] {
        std::unique_lock lock(g_splashLock);
        if (g_liveSplashes.count(this) && !m_ending) {
            lock.unlock();
            begin();
        }
    }, Qt::QueuedConnection);
}

CSplash::CSplash(const vell::VLString& path, DWORD duration, WORD flags, CSplash** backPointer)
    : CSplash(0u, duration, flags, backPointer)
{
    m_path = path;
}

CSplash::~CSplash()
{
    std::lock_guard lock(g_splashLock);
    g_liveSplashes.erase(this);
}

bool CSplash::commandLineSuppressesSplash(const QStringList& arguments)
{
    static const QStringList quietStarts = {
        QStringLiteral("embedding"), QStringLiteral("automation"), QStringLiteral("p"),
        QStringLiteral("pt"), QStringLiteral("dde"), QStringLiteral("register"),
        QStringLiteral("regserver"), QStringLiteral("unregister"), QStringLiteral("unregserver")};
    for (const QString& argument : arguments) {
        if (argument.size() > 1 && (argument[0] == QLatin1Char('-') || argument[0] == QLatin1Char('/'))
            && quietStarts.contains(argument.mid(1).toLower()))
            return true;
    }
    return false;
}

CSplashWnd* CSplash::OnCreateSplashWnd(const vell::VLString& path, DWORD duration, WORD flags)
{
    auto* window = new CSplashWnd(this);
    if (window->Create(path, duration, flags))
        return window;
    delete window;
    return nullptr;
}

CSplashWnd* CSplash::OnCreateSplashWnd(UINT resourceId, DWORD duration, WORD flags)
{
    auto* window = new CSplashWnd(this);
    if (window->Create(resourceId, duration, flags))
        return window;
    delete window;
    return nullptr;
}

void CSplash::begin()
{
    TRELLIS_ASSERT_MAIN_THREAD();
    const QStringList arguments =
        CVellApp::m_pMainApp ? CVellApp::m_pMainApp->commandLine() : QCoreApplication::arguments().mid(1);
    CSplashWnd* window = nullptr;
    if ((m_flags & SPLASH_ALWAYS_SHOW) || !commandLineSuppressesSplash(arguments))
        window = m_path.isEmpty() ? OnCreateSplashWnd(m_resourceId, m_duration, m_flags)
                                  : OnCreateSplashWnd(m_path, m_duration, m_flags);
    if (!window) {
        end();
        return;
    }
    {
        std::lock_guard lock(g_splashLock);
        m_window = window;
    }
    window->start();
}

void CSplash::end()
{
    TRELLIS_ASSERT_MAIN_THREAD();
    CSplashWnd* window = nullptr;
    {
        std::lock_guard lock(g_splashLock);
        if (m_backPointer && *m_backPointer == this)
            *m_backPointer = nullptr;
        g_liveSplashes.erase(this);
        window = m_window;
        m_window = nullptr;
    }
    delete window;
    if (mainWindowExists()) {
        QWidget* main = CVellApp::m_pMainApp->GetMainWnd();
        main->raise();
        main->activateWindow();
    }
    delete this;
}

void CSplash::Kill(CSplash* splash)
{
    if (!splash)
        return;
    {
        std::lock_guard lock(g_splashLock);
        if (!g_liveSplashes.count(splash) || splash->m_ending)
            return;
        splash->m_ending = true;
        // The creator's variable belongs to the main thread; other threads leave it to end().
        if (QCoreApplication::instance() && trellis::internal::onMainThread() && splash->m_backPointer && *splash->m_backPointer == splash)
            *splash->m_backPointer = nullptr;
    }
    postEnd(splash);
}

void CSplash::postEnd(CSplash* splash)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [splash] {
        {
            std::lock_guard lock(g_splashLock);
            if (!g_liveSplashes.count(splash))
                return;
        }
        splash->end();
    }, Qt::QueuedConnection);
}
