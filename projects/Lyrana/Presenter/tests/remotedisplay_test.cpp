// The projector displays against the loopback projector stand-in: the retry of a refused send,
// the fan-out to displays, a silent projector that must not hold the window thread, the
// display lists, and the settings group of hostile names.
#include "presentertestsupport.h"
#include "stubprojector.h"
#include "workertestsupport.h"

#include <Presenter/models/shownlayers.h>
#include <Presenter/models/textobjects.h>
#include <Presenter/workers/remotedisplay.h>
#include <Presenter/workers/remotedisplaymanager.h>
#include <Presenter/workers/remotedisplaypreview.h>
#include <Presenter/workers/settingsname.h>

#include <Beamcore/projectorprotocol.h>

#include <desktop/testing/qtapptest.h>

#include <QImage>
#include <QTemporaryDir>

#include <atomic>
#include <future>
#include <utility>

using namespace presenter;
using presentertest::WorkerPresenter;
using vell::VLString;

namespace {

Connection stubAddress(const StubProjector& stub)
{
    return Connection(VLString("stub"), VLString("127.0.0.1"), stub.port());
}

// A text section whose references the test can count.
class ProbeText : public TextDisplayObject {
public:
    explicit ProbeText(const char* body)
        : TextDisplayObject({}, kFormatSong, VLString(body), VLString("Title"), VLString("(c)"))
    {
    }
    using cantica::ManagedObject::refCount;
};

// Holds the thread that tells the window about a drawn preview until the test lets it go.
class HeldPreviewPresenter : public WorkerPresenter {
public:
    void notifyDisplayList(DisplayNotification what) override
    {
        if (what == kDisplayContentChanged && !m_held.exchange(true)) {
            m_entered.set_value();
            m_release.get_future().wait_for(presentertest::kWorkerWait); // a limit: a failed test never hangs
        }
        WorkerPresenter::notifyDisplayList(what);
    }
    bool waitUntilHeld()
    {
        return m_entered.get_future().wait_for(presentertest::kWorkerWait) == std::future_status::ready;
    }
    void release() { m_release.set_value(); }

private:
    std::atomic<bool> m_held{false};
    std::promise<void> m_entered, m_release;
};

// A preview picture whose drawing waits until the test lets it go.
class HeldPicture : public ProjectorDisplay {
public:
    HeldPicture(bool frozen, std::shared_future<void> release, std::atomic<int>& drawing)
        : m_release(std::move(release)), m_drawing(drawing)
    {
        status().setFlag(DS_FROZEN, frozen);
    }
    void update() override
    {
        ++m_drawing;
        m_release.wait();
        ProjectorDisplay::update();
    }

private:
    std::shared_future<void> m_release;
    std::atomic<int>& m_drawing;
};

class RemoteDisplayTest : public desktop::testing::QtAppTest {
protected:
    DisplayObjectRef probe(const char* body) { return DisplayObjectRef(new ProbeText(body)); }
    static int refCount(const DisplayObjectRef& object) { return static_cast<ProbeText&>(*object).refCount(); }

    WorkerPresenter app;
    StubProjector stub;
};

TEST_F(RemoteDisplayTest, ARefusedSendIsRetriedOnANewConnectionAndDeliveredOnce)
{
    RemoteDisplay display(app, app.store(), stubAddress(stub), false);
    display.setIdleCheckMs(0); // the refused request is the item's, never a status check
    display.start();
    ASSERT_TRUE(app.waitForNotes(1));
    EXPECT_TRUE(display.rowSnapshot()->connected);
    const size_t before = stub.requestCount();
    stub.refuseRequest(before + 1);

    DisplayObjectRef object = probe("Amazing grace");
    ASSERT_TRUE(display.queue(*object));
    ASSERT_TRUE(app.waitForNotes(4));
    EXPECT_EQ(app.notes(), (std::vector<int>{kDisplayConnected, kDisplayDisconnected, kDisplayConnected,
                                             kDisplayContentChanged}));
    EXPECT_EQ(stub.connectionsAccepted(), 2);
    EXPECT_EQ(app.onDisplayConnectedCalls(), 1); // once, after the first connection
    EXPECT_EQ(stub.regionText(REGION_BODY), VLString("Amazing grace"));
    EXPECT_EQ(stub.redraws(), 1); // the refused request changed nothing
    // The row shows the same: connected, and a preview of the text.
    const auto row = display.rowSnapshot();
    EXPECT_TRUE(row->connected);
    EXPECT_FALSE(row->preview->region(REGION_BODY).isEmpty());

    display.stop(true);
    EXPECT_EQ(app.notes().back(), kDisplayDisconnected);
    EXPECT_EQ(refCount(object), 1); // only this test's reference is left
}

// A picture that cannot leave this process (more than one request carries) is no lost
// connection: nothing of the item is sent, the display and its preview keep what they show, and
// the row tells why.
TEST_F(RemoteDisplayTest, APictureThatCannotBeSentIsNoLostConnection)
{
    const presentertest::PicturesKeptWhole whole;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString huge = folder.filePath(QStringLiteral("huge.bmp"));
    QImage big(2400, 2400, QImage::Format_RGB888); // stored uncompressed
    big.fill(Qt::red);
    ASSERT_TRUE(big.save(huge, "BMP"));
    DisplayObjectRef picture(new ImageDisplayObject({}, 0, theImageMgr.add(VLString(huge.toStdString()))));
    RemoteDisplay display(app, app.store(), stubAddress(stub), false);
    display.setIdleCheckMs(0);
    display.start();
    ASSERT_TRUE(app.waitForNotes(1));
    DisplayObjectRef text = probe("Amazing grace");
    ASSERT_TRUE(display.queue(*text));
    ASSERT_TRUE(app.waitForNotes(2)); // its preview is drawn
    const size_t before = stub.requestCount();

    ASSERT_TRUE(display.queue(*picture));
    ASSERT_TRUE(presentertest::waitUntil([&] { return display.waitsWithAllJobsDone(); }));
    EXPECT_EQ(stub.connectionsAccepted(), 1);
    EXPECT_EQ(stub.requestCount(), before);
    EXPECT_EQ(stub.regionText(REGION_BODY), VLString("Amazing grace"));
    const auto row = display.rowSnapshot();
    EXPECT_TRUE(row->connected);
    EXPECT_NE(row->notice.toUtf8().find("huge.bmp is too large to send"), std::string::npos) << row->notice.toUtf8();
    EXPECT_EQ(row->preview->region(REGION_BODY).block().linecount(), 1);
    EXPECT_FALSE(row->preview->getForegroundImage());
    display.stop(true);
    EXPECT_EQ(app.notes(), (std::vector<int>{kDisplayConnected, kDisplayContentChanged, kDisplayDisconnected}));
}

// A catch-up whose page could not be sent whole (a picture too large to send) reports failure:
// the row says the display is not caught up and why, the rest of the page went, and the
// display stays connected instead of connecting and catching up again without end.
TEST_F(RemoteDisplayTest, ACatchUpThatCouldNotSendAPartOfThePageSaysSoAndStaysConnected)
{
    const presentertest::PicturesKeptWhole whole;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString huge = folder.filePath(QStringLiteral("huge.bmp"));
    QImage big(2400, 2400, QImage::Format_RGB888); // stored uncompressed
    big.fill(Qt::red);
    ASSERT_TRUE(big.save(huge, "BMP"));
    ShownLayers live;
    live.foreground = theImageMgr.add(VLString(huge.toStdString()));
    live.body = VLString("Amazing grace");
    DisplayObjectRef catchUp(new CatchUpDisplayObject(live, true, false, ShownLayers()));
    RemoteDisplay display(app, app.store(), stubAddress(stub), false);
    display.setIdleCheckMs(0);
    display.start();
    ASSERT_TRUE(app.waitForNotes(1));

    ASSERT_TRUE(display.queue(*catchUp));
    ASSERT_TRUE(presentertest::waitUntil([&] { return display.waitsWithAllJobsDone(); }));
    EXPECT_EQ(stub.connectionsAccepted(), 1);
    EXPECT_EQ(stub.regionText(REGION_BODY), VLString("Amazing grace"));
    const auto row = display.rowSnapshot();
    EXPECT_TRUE(row->connected);
    EXPECT_NE(row->notice.toUtf8().find("Not caught up with what is live: the picture " + huge.toStdString() +
                                        " is too large to send"),
              std::string::npos)
        << row->notice.toUtf8();
    display.stop(true);
}

TEST_F(RemoteDisplayTest, ARunOfQuickChangesIsSentInOrderAndPreviewedOnceAfterwards)
{
    RemoteDisplay display(app, app.store(), stubAddress(stub), false);
    display.start();
    ASSERT_TRUE(app.waitForNotes(1));

    // Three changes wait behind an action the test holds, so they go out back to back.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    display.queueAction([released](cantica::DisplayConnection&, ProjectorDisplay&) { released.wait(); });
    DisplayObjectRef first = probe("One"), second = probe("One\nTwo"), third = probe("One\nTwo\nThree");
    for (DisplayObjectRef* object : {&first, &second, &third})
        ASSERT_TRUE(display.queue(**object));
    const size_t before = stub.requestCount();
    release.set_value();

    ASSERT_TRUE(app.waitForNotes(2));
    EXPECT_EQ(stub.regionText(REGION_BODY), VLString("One\nTwo\nThree"));
    EXPECT_GE(stub.requestCount(), before + 3);
    // One preview, drawn after the last change and showing it.
    EXPECT_EQ(display.rowSnapshot()->preview->region(REGION_BODY).block().linecount(), 3);
    display.stop(true);
    EXPECT_EQ(app.notes(), (std::vector<int>{kDisplayConnected, kDisplayContentChanged, kDisplayDisconnected}));
}

TEST_F(RemoteDisplayTest, AChangeGoesOutWhileThePreviewOfTheOneBeforeIsStillBeingShown)
{
    HeldPreviewPresenter held;
    RemoteDisplay display(held, held.store(), stubAddress(stub), false);
    display.start();
    ASSERT_TRUE(held.waitForNotes(1));
    const size_t before = stub.requestCount();
    DisplayObjectRef first = probe("One"), second = probe("One\nTwo");
    ASSERT_TRUE(display.queue(*first));
    // Once the sends pause, the preview of the first change is drawn and the window told;
    // that telling is held here.
    ASSERT_TRUE(held.waitUntilHeld());

    ASSERT_TRUE(display.queue(*second));
    EXPECT_TRUE(stub.waitForRequests(before + 2));
    EXPECT_EQ(stub.regionText(REGION_BODY), VLString("One\nTwo"));
    // Let go, the preview catches up with the second change.
    held.release();
    ASSERT_TRUE(held.waitForNotes(3));
    EXPECT_EQ(display.rowSnapshot()->preview->region(REGION_BODY).block().linecount(), 2);
    display.stop(true);
    EXPECT_EQ(held.notes(), (std::vector<int>{kDisplayConnected, kDisplayContentChanged, kDisplayContentChanged,
                                              kDisplayDisconnected}));
}

TEST(RemoteDisplayPreviewTest, DrawsTheNewestOfARunInOrderAndKeepsThePictureOfAFrozenDisplay)
{
    std::mutex mutex;
    std::vector<std::pair<uint64_t, bool>> shown; // the number, and whether a picture came
    RemoteDisplayPreview painter([&](std::shared_ptr<const ProjectorDisplay> picture, uint64_t number) {
        std::lock_guard guard(mutex);
        shown.emplace_back(number, picture != nullptr);
    });
    painter.start();
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<int> drawing{0};
    auto picture = [&](bool frozen) { return std::make_shared<HeldPicture>(frozen, released, drawing); };

    painter.request(picture(false), 1);
    ASSERT_TRUE(presentertest::waitUntil([&] { return drawing.load() == 1; }));
    // Queued while the first is drawn: 2 stays (a frozen one follows), 4 is replaced by 5.
    painter.request(picture(false), 2);
    painter.request(picture(true), 3);
    painter.request(picture(false), 4);
    painter.request(picture(false), 5);
    release.set_value();
    painter.finish(); // draws what is still waiting first
    EXPECT_EQ(shown, (std::vector<std::pair<uint64_t, bool>>{{1, true}, {2, true}, {3, false}, {5, true}}));
    EXPECT_EQ(drawing.load(), 3);
}

TEST_F(RemoteDisplayTest, ASilentProjectorNeverHoldsTheWindowThread)
{
    auto display = std::make_unique<RemoteDisplay>(app, app.store(), stubAddress(stub), false);
    display->setTimeouts(3000, 600000);
    display->start();
    ASSERT_TRUE(app.waitForNotes(1));
    const size_t before = stub.requestCount();
    stub.setMode(StubProjector::Mode::Silent);
    DisplayObjectRef object = probe("Silence");
    display->queue(*object);
    // The display thread is inside the exchange now, waiting for a reply that never comes.
    ASSERT_TRUE(stub.waitForRequests(before + 1));

    // What the window thread does meanwhile returns at once: queued actions, the row snapshot.
    EXPECT_TRUE(display->applyDisplayCode(kCodeInactive));
    EXPECT_TRUE(display->queueAction([](cantica::DisplayConnection&, ProjectorDisplay&) {}, true));
    EXPECT_TRUE(display->rowSnapshot()->connected);
    // Stopping wakes the exchange: the test ends instead of waiting for the reply limit.
    display.reset();
    EXPECT_EQ(refCount(object), 1);
}

TEST_F(RemoteDisplayTest, DisplayCodesAndRowActionsRunOnTheDisplayThread)
{
    RemoteDisplay display(app, app.store(), stubAddress(stub), false);
    display.start();
    ASSERT_TRUE(app.waitForNotes(1));
    display.applyDisplayCode(kCodeFreeze);
    ASSERT_TRUE(app.waitForNotes(2));
    EXPECT_TRUE(stub.status().isFlagSet(DS_FROZEN));
    EXPECT_TRUE(display.rowSnapshot()->status.isFlagSet(DS_FROZEN));
    EXPECT_FALSE(display.applyDisplayCode(3)); // no display code

    // A row action is sent with the filter off and the filter comes back afterwards.
    std::atomic<int32_t> filterDuringAction = -1;
    display.queueAction([](cantica::DisplayConnection& connection, ProjectorDisplay&) { connection.setFilter(7); });
    ASSERT_TRUE(app.waitForNotes(3));
    display.queueAction(
        [&](cantica::DisplayConnection& connection, ProjectorDisplay&) { filterDuringAction = connection.getFilter(); },
        true);
    ASSERT_TRUE(app.waitForNotes(4));
    EXPECT_EQ(filterDuringAction.load(), 0);
    EXPECT_EQ(display.rowSnapshot()->filter, 7);
    display.stop(true);
    // The filter is kept under the display's name.
    EXPECT_EQ(app.store().getRegistryInteger(RemoteDisplay::registrySection(stub.status().name(), stubAddress(stub)),
                                             VLString("Filter"), 0),
              7);
}

TEST_F(RemoteDisplayTest, TheManagerKeepsOneDisplayPerAddressAndDeletesRemovedOnes)
{
    RemoteDisplayManager manager(app, app.store());
    manager.start();
    DisplayObjectRef object = probe("Nobody sees this");
    manager.queue(*object); // no display: nothing queued, no reference taken
    EXPECT_EQ(refCount(object), 1);

    RemoteDisplayRef first = manager.add(stubAddress(stub), false);
    EXPECT_EQ(manager.add(Connection(VLString("STUB"), VLString("10.0.0.9"), stub.port()), false), first);
    ASSERT_TRUE(app.waitForNotes(1));
    manager.queue(*object);
    ASSERT_TRUE(app.waitForNotes(2));
    EXPECT_EQ(stub.regionText(REGION_BODY), VLString("Nobody sees this"));

    const std::weak_ptr<RemoteDisplay> removed = first;
    EXPECT_TRUE(manager.remove(stubAddress(stub)));
    EXPECT_FALSE(manager.remove(stubAddress(stub)));
    EXPECT_TRUE(manager.activeDisplays().empty());
    const RemoteDisplayRef second = manager.add(stubAddress(stub), false);
    EXPECT_NE(second, first);
    // The idle thread joins and deletes the removed display once nobody else holds it.
    first.reset();
    ASSERT_TRUE(presentertest::waitUntil([&] { return manager.removedCount() == 0 && removed.expired(); }));
    manager.stop(true);
    manager.stopAll();
    EXPECT_TRUE(manager.activeDisplays().empty());
}

TEST(SettingsGroupName, EscapesWhatWouldLeaveTheGroup)
{
    const struct {
        const char16_t* name;
        const char* group;
    } cases[] = {
        {u"Main Hall", "Main Hall"},
        {u"Hall.Left", "Hall.Left"},
        {u"../../Options", "%2E%2E%2F%2E%2E%2FOptions"},
        {u"..", "%2E%2E"},
        {u"a/b\\c", "a%2Fb%5Cc"},
        {u"tab\there\n", "tab%09here%0A"},
        {u"100%", "100%25"},
        {u"", "%00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settingsGroupName(VLString(c.name)), VLString(c.group)) << VLString(c.name).toUtf8();
    EXPECT_EQ(RemoteDisplay::registrySection(VLString(), Connection(VLString("stage"), VLString("10.0.0.2"), 13001)),
              VLString("Presenter/Projector/stage-13001"));
    EXPECT_EQ(RemoteDisplay::registrySection(VLString(u"x/../y"), Connection()),
              VLString("Presenter/Projector/x%2F%2E%2E%2Fy"));
}

} // namespace
