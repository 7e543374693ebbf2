// The tray icon and window subclassing.
#include <vector>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWidget>

#include <Trellis/subclasswnd.h>
#include <Trellis/trayicon.h>
#include <desktop/testing/qtapptest.h>

namespace {

using vell::VLString;

// Exercises the tray icon and the window hooks without a user or a visible tray. Clicks are
// simulated by passing an icon id and an activation reason straight to OnTrayNotify, whose result
// tells whether the click was handled. The hook tests send user events to a window, and each hook,
// and finally the window, writes its number to one shared log, so the log's order shows the path
// of the event.
class TrayIconTest : public desktop::testing::QtAppTest {};
class SubclassWndTest : public desktop::testing::QtAppTest {};

TEST_F(TrayIconTest, CutsLongToolTipsAndRemovesNothingQuietly)
{
    CTrayIcon tray(5);
    // Setting an empty icon succeeds but shows nothing.
    EXPECT_TRUE(tray.SetIcon(QIcon()));
    EXPECT_FALSE(tray.isIconShown());
    EXPECT_TRUE(tray.SetToolTip(VLString(std::string(200, 'x'))));
    EXPECT_EQ(tray.toolTip().length(), CTrayIcon::kMaxToolTip);
    EXPECT_TRUE(tray.SetToolTip(VLString("short")));
    EXPECT_EQ(tray.toolTip(), VLString("short"));
}

TEST_F(TrayIconTest, SaysWhenTheDesktopHasNoTray)
{
    // The expectations below hold only where no tray exists, so other desktops skip them.
    if (CTrayIcon::isTrayAvailable())
        GTEST_SKIP() << "this desktop has a tray";
    CTrayIcon tray(5);
    EXPECT_FALSE(tray.SetStandardIcon(QStyle::SP_ComputerIcon));
    EXPECT_EQ(tray.status(), VL_STATUS_NOT_SUPPORTED);
    EXPECT_FALSE(tray.isIconShown());
    EXPECT_EQ(tray.OnTaskBarCreate(), 0);
}

TEST_F(TrayIconTest, ClicksUseTheFirstItemOfTheFirstSubMenu)
{
    CTrayIcon tray(5);
    QWidget window;
    tray.SetNotificationWnd(&window, 0x8001);
    EXPECT_EQ(tray.OnTrayNotify(5, QSystemTrayIcon::DoubleClick), 0); // no menu yet

    auto menu = std::make_unique<QMenu>();
    // A plain entry comes first so that the test fails if the tray takes the menu's first entry
    // rather than its first sub-menu.
    menu->addAction(QStringLiteral("Not a sub-menu"));
    QMenu* sub = menu->addMenu(QStringLiteral("Tray"));
    QAction* open = sub->addAction(QStringLiteral("&Open"));
    sub->addAction(QStringLiteral("E&xit"));
    int opened = 0;
    QObject::connect(open, &QAction::triggered, [&] { ++opened; });
    // The tray takes over the menu here; sub and open still point into it and stay usable as long
    // as the tray keeps it.
    tray.SetMenu(std::move(menu));

    // Id 6 is not this icon's id, and a single click (Trigger) has no action, so both return 0 and
    // leave the counter alone.
    EXPECT_EQ(tray.OnTrayNotify(6, QSystemTrayIcon::DoubleClick), 0);
    EXPECT_EQ(tray.OnTrayNotify(5, QSystemTrayIcon::Trigger), 0);
    EXPECT_EQ(tray.OnTrayNotify(5, QSystemTrayIcon::DoubleClick), 1);
    EXPECT_EQ(opened, 1);
    // The call returns while the popup is still open, which lets the next lines inspect it. It
    // also marks the first item as the default action.
    EXPECT_EQ(tray.OnTrayNotify(5, QSystemTrayIcon::Context), 1);
    EXPECT_EQ(sub->defaultAction(), open);
    EXPECT_TRUE(sub->isVisible());
    sub->hide();
}

/* A hook that records what it sees and swallows one event type. */
class RecordingHook : public CSubclassWnd {
public:
    // The default, QEvent::None, matches none of the events sent here, so such a hook swallows
    // nothing.
    RecordingHook(std::vector<int>& log, int name, QEvent::Type swallow = QEvent::None)
        : m_log(log), m_name(name), m_swallow(swallow) {}

protected:
    bool WindowProc(QEvent* event) override
    {
        // Qt sends a window many events of its own; only those from QEvent::User upwards are
        // logged, which keeps the expected sequences exact.
        if (event->type() >= QEvent::User)
            m_log.push_back(m_name);
        if (event->type() == m_swallow)
            return true;
        // Hands the event on to the next older hook, or to the window after the last one.
        // Returning true above ends the chain, but the event has been logged by then.
        return Default();
    }

private:
    // Kept by reference, so the vector must outlive the hook.
    std::vector<int>& m_log;
    int m_name;
    QEvent::Type m_swallow;
};

/* A window that records the user events that reach it. */
class Window : public QWidget {
public:
    std::vector<int>* log = nullptr;

protected:
    bool event(QEvent* event) override
    {
        // Zero stands for the window itself, apart from the hooks' 1 and 2.
        if (event->type() >= QEvent::User && log)
            log->push_back(0);
        return QWidget::event(event);
    }
};

TEST_F(SubclassWndTest, HooksSeeEventsNewestFirstAndCanLeaveInAnyOrder)
{
    std::vector<int> log;
    Window window;
    window.log = &log;
    // sendEvent delivers before it returns, so the log is complete when it is copied out.
    const auto send = [&](int type) {
        log.clear();
        QEvent event(QEvent::Type(QEvent::User + type));
        QApplication::sendEvent(&window, &event);
        return log;
    };
    RecordingHook older(log, 1);
    RecordingHook newer(log, 2, QEvent::Type(QEvent::User + 9));
    EXPECT_TRUE(older.HookWindow(&window));
    EXPECT_TRUE(newer.HookWindow(&window));
    EXPECT_TRUE(older.IsHooked());
    EXPECT_EQ(send(1), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(send(9), (std::vector<int>{2})); // swallowed by the newer hook

    // Removes the hook in the middle of the chain; the newer one must now lead straight to the
    // window.
    older.Unhook();
    EXPECT_FALSE(older.IsHooked());
    EXPECT_EQ(send(1), (std::vector<int>{2, 0}));
    // Hooking a null window has the same effect as Unhook.
    newer.HookWindow(nullptr);
    EXPECT_FALSE(newer.IsHooked());
    EXPECT_EQ(send(1), (std::vector<int>{0}));
}

TEST_F(SubclassWndTest, DestroyedWindowUnhooksItsHooks)
{
    std::vector<int> log;
    RecordingHook hook(log, 1);
    {
        QWidget window;
        hook.HookWindow(&window);
        EXPECT_EQ(hook.hookedWindow(), &window);
    }
    EXPECT_FALSE(hook.IsHooked());
    hook.Unhook(); // nothing left to undo
}

} // namespace
