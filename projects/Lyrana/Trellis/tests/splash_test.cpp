// The splash screen: how it closes, and that its creator's variable never dangles.
#include <thread>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <Trellis/splash.h>
#include <Trellis/vellapp.h>
#include <desktop/testing/qtapptest.h>

#include "imagefiles.h"

namespace {

using vell::VLString;

constexpr int kWaitMs = 10000;

class SplashTest : public desktop::testing::QtAppTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(writeImage(m_folder.filePath(QStringLiteral("splash.png")), solidImage(60, 40, Qt::blue), "PNG"));
        m_picture = VLString(m_folder.filePath(QStringLiteral("splash.png")).toStdString());
    }
    void TearDown() override
    {
        // Nothing may outlive a test: no splash window, no pending close.
        desktop::processEventsUntil([] { return splashWindows() == 0; }, kWaitMs);
        EXPECT_EQ(splashWindows(), 0);
    }
    static int splashWindows()
    {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            count += qobject_cast<CSplashWnd*>(widget) != nullptr;
        return count;
    }
    static bool shown(CSplash* splash) { return splash && splash->window() && splash->window()->isVisible(); }

    QTemporaryDir m_folder;
    VLString m_picture;
    CVellApp m_app{nullptr, true};
};

TEST_F(SplashTest, ClosesByItselfAndClearsTheCreatorsVariable)
{
    CSplash* splash = nullptr;
    splash = new CSplash(m_picture, 20, SPLASH_NO_WAIT, &splash);
    ASSERT_TRUE(desktop::processEventsUntil([&] { return shown(splash); }, kWaitMs));
    EXPECT_EQ(splash->window()->size(), QSize(60, 40));
    EXPECT_TRUE(desktop::processEventsUntil([&] { return splash == nullptr; }, kWaitMs));
}

TEST_F(SplashTest, WaitsForTheMainWindowUnlessToldNotTo)
{
    CSplash* splash = nullptr;
    splash = new CSplash(m_picture, 20, 0, &splash);
    ASSERT_TRUE(desktop::processEventsUntil([&] { return shown(splash); }, kWaitMs));
    // Its time is long up, but there is no main window yet.
    desktop::processEventsUntil([] { return false; }, 300);
    EXPECT_TRUE(shown(splash));
    QWidget mainWindow;
    m_app.SetMainWnd(&mainWindow);
    EXPECT_TRUE(desktop::processEventsUntil([&] { return splash == nullptr; }, kWaitMs));
    m_app.SetMainWnd(nullptr);
}

TEST_F(SplashTest, KillOnTheMainThreadClearsTheVariableAtOnce)
{
    CSplash* splash = nullptr;
    splash = new CSplash(m_picture, SPLASH_NO_TIMER, SPLASH_CLOSE_ON_INPUT, &splash);
    ASSERT_TRUE(desktop::processEventsUntil([&] { return shown(splash); }, kWaitMs));
    CSplash* stale = splash;
    CSplash::Kill(splash);
    EXPECT_EQ(splash, nullptr);
    CSplash::Kill(splash); // null: nothing
    desktop::processEventsUntil([] { return splashWindows() == 0; }, kWaitMs);
    CSplash::Kill(stale);  // ended: ignored
}

TEST_F(SplashTest, KillFromAnotherThreadBeforeItEvenStarted)
{
    CSplash* splash = nullptr;
    splash = new CSplash(m_picture, SPLASH_NO_TIMER, 0, &splash);
    CSplash* pointer = splash;
    std::thread killer([pointer] { CSplash::Kill(pointer); });
    killer.join();
    EXPECT_TRUE(desktop::processEventsUntil([&] { return splash == nullptr; }, kWaitMs));
    EXPECT_EQ(splashWindows(), 0);
}

TEST_F(SplashTest, KillFromAnotherThreadWhileShown)
{
    CSplash* splash = nullptr;
    splash = new CSplash(m_picture, SPLASH_NO_TIMER, 0, &splash);
    ASSERT_TRUE(desktop::processEventsUntil([&] { return shown(splash); }, kWaitMs));
    CSplash* pointer = splash;
    std::thread killer([pointer] {
        CSplash::Kill(pointer);
        CSplash::Kill(pointer); // twice: the second is ignored
    });
    killer.join();
    EXPECT_TRUE(desktop::processEventsUntil([&] { return splash == nullptr; }, kWaitMs));
}

TEST_F(SplashTest, StartForEmbeddingShowsNoSplashUnlessForced)
{
    m_app.setCommandLine({QStringLiteral("-Embedding")});
    CSplash* quiet = nullptr;
    quiet = new CSplash(m_picture, SPLASH_NO_TIMER, 0, &quiet);
    EXPECT_TRUE(desktop::processEventsUntil([&] { return quiet == nullptr; }, kWaitMs));
    EXPECT_EQ(splashWindows(), 0);

    CSplash* forced = nullptr;
    forced = new CSplash(m_picture, SPLASH_NO_TIMER, SPLASH_ALWAYS_SHOW, &forced);
    ASSERT_TRUE(desktop::processEventsUntil([&] { return shown(forced); }, kWaitMs));
    CSplash::Kill(forced);
    m_app.setCommandLine({});
    EXPECT_TRUE(CSplash::commandLineSuppressesSplash({QStringLiteral("/automation")}));
    EXPECT_FALSE(CSplash::commandLineSuppressesSplash({QStringLiteral("embedding.xml")}));
}

TEST_F(SplashTest, MissingPictureShowsNothingAndClearsTheVariable)
{
    CSplash* splash = nullptr;
    splash = new CSplash(VLString("/nonexistent/splash.png"), SPLASH_NO_TIMER, 0, &splash);
    EXPECT_TRUE(desktop::processEventsUntil([&] { return splash == nullptr; }, kWaitMs));
}

TEST_F(SplashTest, InputClosesOnlyWithTheFlag)
{
    CSplash* plain = nullptr;
    plain = new CSplash(m_picture, SPLASH_NO_TIMER, 0, &plain);
    CSplash* closing = nullptr;
    closing = new CSplash(m_picture, SPLASH_NO_TIMER, SPLASH_CLOSE_ON_INPUT, &closing);
    ASSERT_TRUE(desktop::processEventsUntil([&] { return shown(plain) && shown(closing); }, kWaitMs));

    QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(plain->window(), &click);
    desktop::processEventsUntil([] { return false; }, 100);
    EXPECT_TRUE(shown(plain));

    QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(closing->window(), &key);
    EXPECT_EQ(closing, nullptr);
    CSplash::Kill(plain);
    EXPECT_EQ(plain, nullptr);
}

} // namespace
