// DisplayLoss: the toolkit's last warning before it ends a program whose X server went.
#include "displayloss.h"

#include <Trellis/internal/mainthread.h>

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace trellis {
namespace {

std::atomic<const std::function<int()>*> g_keepWork{nullptr};
std::atomic<QtMessageHandler> g_previous{nullptr};
bool g_keeping = false; // window thread only

// Whether the program's connection to its X server has failed for good (xcb never recovers one).
bool displayBroken()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    return connection && xcb_connection_has_error(connection) != 0;
}

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (const QtMessageHandler previous = g_previous.load())
        previous(type, context, text);
    // Whatever the message says: the toolkit warns on a broken connection before it exits, from
    // its event processing on the window thread, or from Xlib's handler of a failed request.
    const std::function<int()>* keepWork = g_keepWork.load();
    if (!keepWork || g_keeping || !internal::onMainThread() || !displayBroken())
        return;
    g_keeping = true;
    const int status = (*keepWork)();
    std::fflush(stderr);
    // The toolkit would exit right after; the status says whether the work was kept.
    std::exit(status);
}

} // namespace

DisplayLoss::DisplayLoss(std::function<int()> keepWork) : m_keepWork(std::move(keepWork))
{
    TRELLIS_ASSERT_MAIN_THREAD();
    const std::function<int()>* none = nullptr;
    if (!g_keepWork.compare_exchange_strong(none, &m_keepWork))
        return;
    g_previous.store(qInstallMessageHandler(onMessage));
    m_installed = true;
}

DisplayLoss::~DisplayLoss()
{
    TRELLIS_ASSERT_MAIN_THREAD();
    if (!m_installed)
        return;
    g_keepWork.store(nullptr);
    // A handler installed after this one stays: it keeps calling this one, which then only
    // passes the messages on.
    const QtMessageHandler current = qInstallMessageHandler(g_previous.load());
    if (current != onMessage)
        qInstallMessageHandler(current);
}

} // namespace trellis
