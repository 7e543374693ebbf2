// DisplayLoss: the toolkit's last warning before it ends a program whose X server went.
#include "displayloss.h"

#include <Trellis/internal/mainthread.h>

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace trellis {
namespace {

std::atomic<const std::function<int()>*> g_keepWork{nullptr};
std::atomic<QtMessageHandler> g_previous{nullptr};
std::atomic<QLoggingCategory::CategoryFilter> g_previousFilter{nullptr};
// What the logging rules say of the default category's warnings (this object keeps them on).
std::atomic<bool> g_defaultWarningsWanted{true};
bool g_keeping = false; // window thread only

// The toolkit's plain qWarning() goes to the category "default" (also named by none).
bool isDefaultCategory(const char* name)
{
    return !name || std::strcmp(name, "default") == 0;
}

/* The toolkit's warning of a broken X connection goes to the default category, and the toolkit
 * drops a message of a category the logging rules switched off before any handler sees it
 * (QT_LOGGING_RULES="*=false", "default.warning=false", or the same in a qtlogging.ini): the
 * work would be lost in silence. So while watching, the rules decide every category as before
 * and then the default category's warnings are kept on; onMessage passes them on only where the
 * rules wanted them. The warning comes on both ways the toolkit ends (its event processing and
 * Xlib's handler of a failed request) right before the exit, with all objects alive: a watcher
 * of the connection's descriptor would race the toolkit's own reader for the news, and an exit
 * handler would run after static objects that keeping the work may need are gone. */
void keepDefaultWarnings(QLoggingCategory* category)
{
    // Null only during the installation's own pass, where each category is still as the filter
    // before decided.
    if (const QLoggingCategory::CategoryFilter previous = g_previousFilter.load())
        previous(category);
    if (!g_keepWork.load() || !isDefaultCategory(category->categoryName()))
        return;
    g_defaultWarningsWanted.store(category->isWarningEnabled());
    category->setEnabled(QtWarningMsg, true);
}

// Whether the program's connection to its X server has failed for good (xcb never recovers one).
bool displayBroken()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    return connection && xcb_connection_has_error(connection) != 0;
}

// Whether the logging rules switched the message off (only this object turned it on).
bool unwanted(QtMsgType type, const QMessageLogContext& context)
{
    return type == QtWarningMsg && isDefaultCategory(context.category) && !g_defaultWarningsWanted.load();
}

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Whatever the message says: the toolkit warns on a broken connection before it exits, from
    // its event processing on the window thread, or from Xlib's handler of a failed request.
    // The work is kept before the message is written: standard error may be a pipe whose reader
    // went with the desktop, or one that nobody empties.
    const std::function<int()>* keepWork = g_keepWork.load();
    const bool keep = keepWork && !g_keeping && internal::onMainThread() && displayBroken();
    int status = 0;
    if (keep) {
        g_keeping = true;
        status = (*keepWork)();
    }
    const QtMessageHandler previous = g_previous.load();
    if (previous && !unwanted(type, context))
        previous(type, context, text);
    if (!keep)
        return;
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
    g_previousFilter.store(QLoggingCategory::installFilter(keepDefaultWarnings));
    m_installed = true;
}

DisplayLoss::~DisplayLoss()
{
    TRELLIS_ASSERT_MAIN_THREAD();
    if (!m_installed)
        return;
    g_keepWork.store(nullptr);
    // A handler or filter installed after this one stays: it keeps calling this one, which then
    // only passes on. Putting the earlier filter back lets the rules decide the default category
    // again.
    const QLoggingCategory::CategoryFilter currentFilter = QLoggingCategory::installFilter(g_previousFilter.load());
    if (currentFilter != keepDefaultWarnings)
        QLoggingCategory::installFilter(currentFilter);
    g_defaultWarningsWanted.store(true);
    const QtMessageHandler current = qInstallMessageHandler(g_previous.load());
    if (current != onMessage)
        qInstallMessageHandler(current);
}

} // namespace trellis
