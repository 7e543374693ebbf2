// The web page over a real browser engine, on an X server of its own (run under xvfb-run):
// a page served on loopback loads with its title; other schemes are refused, also when the
// page itself tries them, and the operator is told.
#include "pageserver.h"

#include <Projector/content/webpage.h>

#include <desktop/offscreenapp.h>

#include <gtest/gtest.h>

#include <testmain/testhome.h>

#include <QApplication>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdlib>
#include <unistd.h>

namespace {

constexpr int kWaitMs = 60000;

// The page has a link to a file and one to a script address, which it must not be able to
// follow.
const QByteArray kFixturePage = "<html><head><title>Fixture page</title></head><body>"
                                "<a id='f' href='file:///etc/hostname'>f</a>"
                                "<a id='j' href=\"javascript:document.title='ran'\">j</a></body></html>";

} // namespace

TEST(WebPage, ALoopbackPageLoadsWithItsTitleAndOtherSchemesAreRefused)
{
    QWidget window;
    window.resize(320, 240);
    window.show();
    projectortest::PageServer server(kFixturePage);
    projector::WebPage page(&window);
    EXPECT_FALSE(page.open(QStringLiteral("file:///etc/hostname")));
    EXPECT_EQ(page.browser(), nullptr);
    ASSERT_TRUE(page.open(server.url()));
    projector::SimpleBrowser* browser = page.browser();
    ASSERT_TRUE(desktop::processEventsUntil(
        [&] { return browser->documentReady() && browser->view()->title() == QStringLiteral("Fixture page"); }, kWaitMs));
    EXPECT_EQ(browser->geometry(), window.rect());

    for (const char* refused : {"file:///etc/hostname", "javascript:void(0)", "data:text/html,x"})
        EXPECT_TRUE(browser->onBeforeNavigate2(QString::fromLatin1(refused), true)) << refused;
    EXPECT_FALSE(browser->onBeforeNavigate2(server.url(), true));

    // The page's own attempts at a file URL and a script address go nowhere.
    browser->view()->page()->runJavaScript(
        QStringLiteral("document.getElementById('f').click(); document.getElementById('j').click();"));
    bool settled = false;
    browser->view()->page()->runJavaScript(QStringLiteral("1"), [&](const QVariant&) { settled = true; });
    ASSERT_TRUE(desktop::processEventsUntil([&] { return settled; }, kWaitMs));
    desktop::processEventsUntil([] { return false; }, 500);
    EXPECT_EQ(browser->view()->url().scheme(), QStringLiteral("http"));
    EXPECT_EQ(browser->view()->title(), QStringLiteral("Fixture page")) << "the script address ran";
    // An address of another scheme that reaches the browser is refused there and told.
    browser->view()->page()->setUrl(QUrl(QStringLiteral("data:text/html,x")));
    EXPECT_TRUE(desktop::processEventsUntil(
        [&] { return page.message() == QStringLiteral("the page tried to open a data: address (refused)"); }, kWaitMs))
        << page.message().toStdString();
    // The view names the refused address until the engine has cancelled its navigation.
    EXPECT_TRUE(desktop::processEventsUntil(
        [&] { return browser->view()->url().scheme() == QStringLiteral("http"); }, kWaitMs))
        << browser->view()->url().toString().toStdString();
    EXPECT_EQ(browser->view()->title(), QStringLiteral("Fixture page"));

    page.close();
    EXPECT_EQ(page.browser(), nullptr);
}

int main(int argc, char** argv)
{
    // The browser engine keeps its profile and caches under the home: a temporary one.
    const suite_testing::TemporaryHome home;
    home.restartInside(argv);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
