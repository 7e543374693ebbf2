// What a page asks of the browser engine, on a real engine and X server (run under xvfb-run): each
// question a page can ask without the viewer's hand (alert, confirm, prompt, print, a new window,
// a permission, a login) is answered at once without any window, the page runs on, and the words
// are kept for the operator (a login refused leaves the server's refusal, which does not show); a
// page that fails to load is hidden, with the reason kept, and the next page shows again; a
// download and a slow load are told, and a page shows only once it has loaded.
#include "pageserver.h"

#include <Projector/content/webpage.h>

#include <desktop/offscreenapp.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTcpServer>
#include <QTimer>
#include <QWebEngineView>

namespace {

constexpr int kWaitMs = 60000;

// The widgets shown on the screen outside the test's own window: a dialog of the engine's, for
// one.
QStringList strayWindows(const QWidget& own)
{
    QStringList stray;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget != &own && widget->isVisible())
            stray.append(QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ')
                         + widget->windowTitle());
    }
    return stray;
}

// Closes every stray window as it appears, and keeps its name: a box of the engine's, which would
// otherwise hold the test in its own event loop until someone answered it.
class StrayWatch {
public:
    explicit StrayWatch(const QWidget& own) : m_own(own)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (const QString& name : strayWindows(m_own))
                m_seen.append(name);
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget != &m_own && widget->isVisible())
                    widget->close();
            }
        });
        m_timer.start(100);
    }
    const QStringList& seen() const noexcept { return m_seen; }

private:
    const QWidget& m_own;
    QTimer m_timer;
    QStringList m_seen;
};

// A page that runs script and then names itself with what the script left in `done`.
QByteArray pageRunning(const char* script)
{
    return QByteArray("<html><head><title>loading</title></head><body><script>var done = '';")
           + script + "; document.title = 'ran ' + done;</script></body></html>";
}

} // namespace

TEST(WebDialogs, EveryQuestionOfAPageIsAnsweredAtOnceWithoutAWindowAndTold)
{
    QWidget window;
    window.resize(320, 240);
    window.show();
    const struct {
        const char* what;
        QByteArray page;
        QByteArray status;
        QByteArray headers;
        QString title;   // what the page's script left, as it ran on
        QString message; // what the operator reads
        QString failure; // ... and why the page is not shown
    } cases[] = {
        {"alert", pageRunning("alert('one'); done = 'on'"), "200 OK", {}, QStringLiteral("ran on"),
         QStringLiteral("the page said: one"), {}},
        {"confirm", pageRunning("done = confirm('Delete it?') ? 'yes' : 'no'"), "200 OK", {}, QStringLiteral("ran no"),
         QStringLiteral("the page asked: Delete it? (cancelled)"), {}},
        {"prompt", pageRunning("done = String(prompt('Your name?', 'x'))"), "200 OK", {}, QStringLiteral("ran null"),
         QStringLiteral("the page asked: Your name? (cancelled)"), {}},
        {"print", pageRunning("window.print(); done = 'on'"), "200 OK", {}, QStringLiteral("ran on"),
         QStringLiteral("the page asked to print (ignored)"), {}},
        {"a new window", pageRunning("done = String(window.open('/other'))"), "200 OK", {}, QStringLiteral("ran null"),
         QString(), {}},
        {"notifications", pageRunning("Notification.requestPermission().then(function(answer) { "
                                      "document.title = answer; }); done = 'on'"),
         "200 OK", {}, QStringLiteral("denied"), QStringLiteral("the page asked for notifications (refused)"), {}},
        {"a login", "<html><head><title>no login</title></head></html>", "401 Unauthorized",
         "WWW-Authenticate: Basic realm=\"church\"\r\n", QStringLiteral("no login"),
         QStringLiteral("the page asked for a login (refused)"),
         QStringLiteral("the page could not be loaded: the server answered 401")},
    };
    const StrayWatch watch(window);
    projector::WebPage page(&window);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        projectortest::PageServer server(c.page, c.status, c.headers);
        ASSERT_TRUE(page.open(server.url()));
        projector::SimpleBrowser* browser = page.browser();
        EXPECT_TRUE(desktop::processEventsUntil(
            [&] {
                return browser->view()->title() == c.title && page.message() == c.message
                       && page.failure() == c.failure && (browser->painted() || !c.failure.isEmpty());
            },
            kWaitMs))
            << browser->view()->title().toStdString() << " / " << page.message().toStdString();
        EXPECT_TRUE(watch.seen().isEmpty()) << watch.seen().join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(page.failure(), c.failure);
        EXPECT_EQ(browser->isVisible(), c.failure.isEmpty()) << "a page not loaded shows, or one loaded does not";
    }
    page.close();
    EXPECT_EQ(page.browser(), nullptr);
    EXPECT_TRUE(page.message().isEmpty()) << "a closed page tells nothing";
    desktop::processEventsUntil([] { return false; }, 200);
    EXPECT_TRUE(watch.seen().isEmpty()) << watch.seen().join(QStringLiteral(", ")).toStdString();
}

// A server that fails, or none at all: the engine's error page never shows, the page is hidden so
// that the window underneath shows, and the reason is kept; the next page shows again.
TEST(WebDialogs, APageThatFailsToLoadIsHiddenAndTheReasonKept)
{
    QWidget window;
    window.resize(320, 240);
    window.show();
    projectortest::PageServer failing(QByteArray(), "500 Internal Server Error");
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString nobody = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close(); // nothing listens there now
    projector::WebPage page(&window);
    for (const QString& url : {failing.url(), nobody}) {
        SCOPED_TRACE(url.toStdString());
        ASSERT_TRUE(page.open(url));
        EXPECT_TRUE(desktop::processEventsUntil([&] { return !page.failure().isEmpty(); }, kWaitMs));
        EXPECT_TRUE(page.failure().startsWith(QStringLiteral("the page could not be loaded: ")))
            << page.failure().toStdString();
        EXPECT_FALSE(page.browser()->isVisible()) << "the engine's error page shows";
        EXPECT_EQ(strayWindows(window), QStringList());
    }
    projectortest::PageServer working(QByteArray("<html><head><title>Welcome</title></head></html>"));
    ASSERT_TRUE(page.open(working.url()));
    EXPECT_TRUE(page.failure().isEmpty());
    EXPECT_TRUE(desktop::processEventsUntil(
        [&] { return page.browser()->view()->title() == QStringLiteral("Welcome") && page.browser()->isVisible(); },
        kWaitMs));
    EXPECT_TRUE(page.failure().isEmpty());
}

// Everything a page says is kept, each thing once and in order; what it does that the audience
// cannot see is told in words: a download it starts, a load that goes on past 10 s. Until a
// page has loaded the browser stays hidden, so the screen keeps what it showed, never the
// engine's empty page.
TEST(WebDialogs, EverythingAPageSaysIsKeptAndWhatNoOneSeesIsTold)
{
    QWidget window;
    window.resize(320, 240);
    window.show();
    const StrayWatch watch(window);
    projector::WebPage page(&window);

    projectortest::PageServer talking(
        pageRunning("alert('one'); confirm('Delete it?'); Notification.requestPermission(); alert('one'); done = 'on'"));
    ASSERT_TRUE(page.open(talking.url()));
    EXPECT_FALSE(page.browser()->isVisible()) << "shown before it loaded";
    const QString everything = QStringLiteral(
        "the page said: one; the page asked: Delete it? (cancelled); the page asked for notifications (refused)");
    EXPECT_TRUE(desktop::processEventsUntil([&] { return page.message() == everything; }, kWaitMs))
        << page.message().toStdString();
    EXPECT_TRUE(desktop::processEventsUntil([&] { return page.browser()->isVisible(); }, kWaitMs));

    projectortest::PageServer download("hymns", "200 OK", "Content-Disposition: attachment; filename=\"hymns.zip\"\r\n");
    ASSERT_TRUE(page.open(download.url()));
    EXPECT_TRUE(desktop::processEventsUntil(
        [&] { return page.message() == QStringLiteral("the page started a download of hymns.zip (refused)"); }, kWaitMs))
        << page.message().toStdString();
    desktop::processEventsUntil([] { return false; }, 500);
    EXPECT_FALSE(page.browser()->isVisible()) << "the engine's empty page shows";

    // A server that takes the connection and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    ASSERT_TRUE(page.open(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort())));
    EXPECT_TRUE(desktop::processEventsUntil(
        [&] { return page.message() == QStringLiteral("the page is still loading after 10 s"); }, kWaitMs))
        << page.message().toStdString();
    EXPECT_FALSE(page.browser()->isVisible()) << "the engine's empty page shows";
    EXPECT_TRUE(page.failure().isEmpty());
    EXPECT_TRUE(watch.seen().isEmpty()) << watch.seen().join(QStringLiteral(", ")).toStdString();
}
