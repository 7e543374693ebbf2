// Windowless components: state, geometry, repainting their owner, and the process-wide id list
// (also from a worker thread while components come and go).
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

#include <desktop/testing/qtapptest.h>

#include <Panekit/pkcomponent.h>

#include "recordingwnd.h"

namespace {

using pktest::RecordingWnd;
using pktest::waitFor;

// Repaints are observed through onDraw calls in an owner's log; flags and geometry are read from
// the component directly.
class Component : public desktop::testing::QtAppTest {};

/* A shown top-level owner that watches its paints. */
struct Owner {
    RecordingWnd window;
    Owner()
    {
        EXPECT_TRUE(pktest::createTopLevel(window, 0, 0, 100, 100));
        // Paint events come only once the platform has exposed the window, so a repaint asked for
        // earlier could not be told from the first paint.
        EXPECT_TRUE(waitFor([&] { return window.widget()->windowHandle()->isExposed(); }));
        // Uses up the first paints, so that later ones come from the test's own changes.
        quiet();
    }
    /* Hands out what is pending; true when nothing was painted. */
    bool quiet()
    {
        window.log.clear();
        // Several passes, because handling one event may post another, such as a paint after an
        // update request.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        return window.calls("onDraw").empty();
    }
    bool repaintedSoon()
    {
        // Clears the log first, so it counts paints from now on. Call it straight after the
        // change, before other events are handed out, or the paint is missed.
        window.log.clear();
        return waitFor([&] { return !window.calls("onDraw").empty(); });
    }
};

TEST_F(Component, NewComponentIsVisibleEnabledAndEmpty)
{
    PKComponent c(5, nullptr);
    EXPECT_TRUE(c.isVisible());
    EXPECT_TRUE(c.isEnabled());
    EXPECT_FALSE(c.isSelected() || c.isPressed() || c.isOpen() || c.isMouseOver());
    // The visible flag is the only one set; enabled is the absence of a disabled state and adds
    // nothing to the value.
    EXPECT_EQ(c.state(), PKComponent::kVisible);
    EXPECT_EQ(c.rect(), CRect());
    EXPECT_EQ(c.size(), CSize());
    EXPECT_EQ(c.id(), 5u);
    EXPECT_EQ(c.getData().type(), vell::VLValue::Type::Empty);
}

TEST_F(Component, GeometryKeepsTheRectangleAndSizeTogether)
{
    PKComponent c;
    c.setInitialSize(80, 20);
    EXPECT_EQ(c.rect(), CRect()) << "the size alone changes";
    // The position brings in the size stored before: 10 + 80 = 90 and 5 + 20 = 25.
    c.setPosition(10, 5, false);
    EXPECT_EQ(c.rect(), CRect(10, 5, 90, 25));
    // Resizing keeps the top left corner: 10 + 30 = 40 and 5 + 40 = 45.
    c.setSize(30, 40, false);
    EXPECT_EQ(c.rect(), CRect(10, 5, 40, 45));
    c.setPositionAndSize(1, 2, 3, 4, false);
    EXPECT_EQ(c.rect(), CRect(1, 2, 4, 6));
    c.setSize(80, 20, false);
    c.setPosition(0, 0, false);
    EXPECT_EQ(c.rect(), CRect(0, 0, 80, 20));
}

TEST_F(Component, OpenFollowsCreateAndClose)
{
    PKComponent c;
    c.onCreate();
    EXPECT_TRUE(c.isOpen());
    c.onClose();
    EXPECT_FALSE(c.isOpen());
}

TEST_F(Component, StateChangesRepaintTheOwnerOnlyWhenAsked)
{
    Owner owner;
    PKComponent c(1, &owner.window);
    c.enable(false, false);
    EXPECT_TRUE(c.isDisabled());
    // The flag has changed, but the last argument was false, so no paint may follow.
    EXPECT_TRUE(owner.quiet());
    c.enable(true, true);
    EXPECT_TRUE(c.isEnabled());
    EXPECT_TRUE(owner.repaintedSoon());
    c.select(true, true);
    EXPECT_TRUE(c.isSelected());
    EXPECT_TRUE(owner.repaintedSoon());
    c.hide(true);
    EXPECT_FALSE(c.isVisible());
    EXPECT_TRUE(owner.repaintedSoon());

    // Without an owner, or with an owner without a window, only the flag changes.
    PKComponent lone;
    lone.enable(false, true);
    EXPECT_TRUE(lone.isDisabled());
    RecordingWnd windowless;
    PKComponent orphan(1, &windowless);
    orphan.disable(true, true);
    EXPECT_TRUE(orphan.isDisabled());
}

TEST_F(Component, IdWalksReachEveryLiveComponentWithTheId)
{
    Owner first;
    Owner second;
    // Held by pointer so that it can be destroyed in the middle of the test, while b and other
    // live on.
    auto a = std::make_unique<PKComponent>(7, &first.window);
    PKComponent b(7, &second.window);
    PKComponent other(8, &first.window);

    // The arguments are the id, the new enabled state and whether to repaint. Components of
    // different owners are reached by one call.
    PKComponent::enableAllWithID(7, false, false);
    EXPECT_TRUE(a->isDisabled());
    EXPECT_TRUE(b.isDisabled());
    EXPECT_TRUE(other.isEnabled());
    EXPECT_TRUE(first.quiet());

    first.window.log.clear();
    second.window.log.clear();
    // Passing false to the disabling form enables. With the repaint argument left out, both owners
    // are repainted.
    PKComponent::disableAllWithID(7, false);
    EXPECT_TRUE(a->isEnabled());
    EXPECT_TRUE(b.isEnabled());
    EXPECT_TRUE(waitFor([&] {
        return !first.window.calls("onDraw").empty() && !second.window.calls("onDraw").empty();
    }));

    // A destroyed component leaves the list; the survivor is still reached, and so is a copy.
    a.reset();
    // The copy takes over id 7 and must enter the list on its own account, or the next walk would
    // miss it.
    PKComponent copy(b);
    PKComponent::enableAllWithID(7, false, true);
    EXPECT_TRUE(b.isDisabled());
    EXPECT_TRUE(copy.isDisabled());
    // An id that no component has changes nothing.
    PKComponent::enableAllWithID(99, false, true);
    EXPECT_TRUE(other.isEnabled());
}

TEST_F(Component, CopiesCarryEveryMember)
{
    RecordingWnd owner;
    PKComponent original(3, &owner);
    original.setSize(10, 20, false);
    original.setMinSize(1, 2);
    original.setMaxSize(30, 40);
    original.select(true, false);
    original.setData(vell::VLValue(42));
    PKComponent assigned(9);
    assigned = original;
    // The original is checked along with the assigned one, to show that assigning leaves its
    // source as it was. The assigned component gives up its id 9 for 3.
    for (const PKComponent* c : {&assigned, &original}) {
        EXPECT_EQ(c->id(), 3u);
        EXPECT_EQ(c->getOwner(), &owner);
        EXPECT_TRUE(c->isSelected());
        EXPECT_EQ(c->rect(), CRect(0, 0, 10, 20));
        EXPECT_EQ(c->getData().toInt(), 42);
    }
    EXPECT_EQ(assigned.getMaxSize(), CSize(30, 40));
}

TEST_F(Component, WorkersSwitchComponentsWhileTheWindowThreadMakesAndDestroysThem)
{
    Owner owner;
    PKComponent kept(11, &owner.window);
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        bool enable = false;
        while (!stop) {
            // Walks the list and asks for repaints from a thread that does not own the window,
            // while the loop below adds and removes entries with the same id.
            PKComponent::enableAllWithID(11, enable, true);
            enable = !enable;
        }
        // The toggling may stop in either state, so one last call after the loop makes the final
        // state known.
        PKComponent::enableAllWithID(11, false, true);
    });
    for (int i = 0; i < 2000; ++i) {
        // Lives for a single pass, so the list gains and loses an entry 2000 times under the
        // worker's walks.
        PKComponent passing(11, &owner.window);
        // Events are handed out in 20 of the passes, so repaints the worker asked for are also
        // handled while it is running.
        if (i % 100 == 0)
            QCoreApplication::processEvents();
    }
    stop = true;
    // After the join the worker's last call is complete. No events have been handed out since it,
    // so its repaint is still to come when the final check clears the log and waits.
    worker.join();
    EXPECT_TRUE(kept.isDisabled()) << "the worker's last call disabled it";
    // The repaint for the worker's calls arrives on this thread.
    EXPECT_TRUE(owner.repaintedSoon());
}

} // namespace
