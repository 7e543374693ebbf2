// The metronome's timing on a clock the tests move: tempo limits, tap tempo, beats on an exact
// grid, stalls, the LED layout, and a window closed while its thread beats.
#include <gtest/gtest.h>

#include <Stanzaview/beatmanager.h>
#include <Stanzaview/beatwnd.h>

#include <desktop/testing/qtapptest.h>

#include <QWidget>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using stanzaview::BeatManager;

class TestClock : public stanzaview::BeatClock {
public:
    double nowSeconds() const override { return now; }
    double now = 1000.0;
};

TEST(BeatManager, TimeSignatureLimitsTheTempoAndStopsOnNonsense)
{
    const struct {
        int bpm;
        int beats;
        int tempo;
        bool running;
    } cases[] = {{120, 4, 120, true}, {20, 4, 30, true}, {400, 3, 300, true},
                 {120, 1, 0, false},  {0, 4, 0, false},  {-5, 4, 0, false}};
    for (const auto& c : cases) {
        TestClock clock;
        BeatManager manager(&clock);
        manager.setTimeSignature(c.bpm, c.beats);
        EXPECT_EQ(manager.bpm(), c.tempo) << c.bpm << "/" << c.beats;
        EXPECT_EQ(manager.isRunning(), c.running) << c.bpm << "/" << c.beats;
        if (c.running) {
            EXPECT_DOUBLE_EQ(manager.nextBeatSeconds(), 1000.0 + 60.0 / c.tempo);
            EXPECT_EQ(manager.beats(), c.beats);
        }
    }
}

TEST(BeatManager, TapsSetTheTempoFromTheLastFour)
{
    TestClock clock;
    BeatManager manager(&clock);
    manager.setTimeSignature(90, 3);
    const struct {
        double gap; // seconds since the tap before
        int tempo;
    } taps[] = {
        {0.0, 90},   // a first tap keeps the tempo
        {0.5, 120},  // two taps half a second apart
        {0.5, 120},
        {0.25, 144}, // 3 intervals over 1.25 s
        {1.0, 102},  // the oldest of five taps is dropped: 3 intervals over 1.75 s
        {3.5, 102},  // a new series keeps the tempo
        {1.0, 60},
    };
    for (const auto& tap : taps) {
        clock.now += tap.gap;
        EXPECT_EQ(manager.processClick(), tap.tempo) << "after " << tap.gap;
        EXPECT_TRUE(manager.isRunning());
        EXPECT_EQ(manager.beats(), 3);
        // The beat restarts at the tap.
        EXPECT_DOUBLE_EQ(manager.nextBeatSeconds(), clock.now + 60.0 / tap.tempo);
    }
}

TEST(BeatManager, AFirstTapWithoutATempoStartsTheSlowestBeat)
{
    TestClock clock;
    BeatManager manager(&clock);
    EXPECT_EQ(manager.processClick(), BeatManager::kMinTempo);
    EXPECT_TRUE(manager.isRunning());
}

TEST(BeatManager, ThousandBeatsAt120EndAtExactly500Seconds)
{
    TestClock clock;
    clock.now = 0.0;
    BeatManager manager(&clock);
    int beats = 0;
    manager.setBeatListener([&] { ++beats; });
    manager.setTimeSignature(120, 4);
    // The clock moves in uneven steps; every beat still comes on its grid.
    const double steps[] = {0.013, 0.07, 0.031, 0.2};
    int step = 0;
    while (clock.now < 500.0) {
        clock.now = std::min(500.0, clock.now + steps[step++ % 4]);
        while (manager.processDueBeat()) {
        }
    }
    EXPECT_EQ(beats, 1000);
    EXPECT_EQ(manager.nextBeatSeconds(), 500.5);
}

TEST(BeatManager, AStallSkipsTheMissedBeatsOnTheSameGrid)
{
    TestClock clock;
    clock.now = 0.0;
    BeatManager manager(&clock);
    int beats = 0;
    manager.setBeatListener([&] { ++beats; });
    manager.setTimeSignature(120, 4);
    clock.now = 0.5;
    EXPECT_TRUE(manager.processDueBeat());
    EXPECT_FALSE(manager.processDueBeat());
    clock.now = 30.2; // suspended for half a minute
    EXPECT_TRUE(manager.processDueBeat());
    EXPECT_FALSE(manager.processDueBeat());
    EXPECT_EQ(beats, 2);
    EXPECT_EQ(manager.nextBeatSeconds(), 30.5);
    // Stopped: no beats.
    manager.enable(false);
    clock.now = 40.0;
    EXPECT_FALSE(manager.processDueBeat());
}

// On the system's clock the thread sleeps to each beat's deadline: no beat comes before its
// place on the grid, and stop ends the wait for a beat seconds away.
TEST(BeatManager, TheThreadBeatsNeverBeforeTheirDueTime)
{
    BeatManager manager;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<double> beats;
    manager.setBeatListener([&] {
        const double now = stanzaview::SteadyBeatClock().nowSeconds();
        std::lock_guard lock(mutex);
        beats.push_back(now);
        changed.notify_all();
    });
    manager.setTimeSignature(300, 4);
    const double first = manager.nextBeatSeconds() - manager.intervalSeconds();
    ASSERT_EQ(manager.start(), VL_STATUS_SUCCESS);
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return beats.size() >= 5; }));
        // The k-th beat is never early; after a stall it may come later, never sooner.
        for (size_t k = 0; k < beats.size(); ++k)
            EXPECT_GE(beats[k], first + double(k + 1) * 0.2 - 1e-9) << "beat " << k + 1;
    }
    manager.setTimeSignature(30, 4); // the next beat two seconds away
    EXPECT_EQ(manager.stop(true), VL_STATUS_SUCCESS);
    EXPECT_TRUE(manager.stopped());
}

TEST(BeatLedLayout, RowsForTheBeatsOfABar)
{
    const struct {
        int beats;
        int perRow;
        int rows;
    } cases[] = {{1, 0, 0}, {2, 2, 1}, {4, 4, 1}, {6, 3, 2}, {7, 4, 2}, {11, 4, 3}, {16, 4, 4}, {17, 0, 0}};
    for (const auto& c : cases) {
        const stanzaview::BeatLedLayout layout = stanzaview::beatLedLayout(c.beats);
        EXPECT_EQ(layout.perRow, c.perRow) << c.beats;
        EXPECT_EQ(layout.rows, c.rows) << c.beats;
    }
}

class BeatWindow : public desktop::testing::QtAppTest {};

TEST_F(BeatWindow, BeatsAdvanceOnTheWindowThreadAndClosingJoinsTheThread)
{
    QWidget host;
    host.resize(300, 200);
    auto window = std::make_unique<stanzaview::BeatWnd>(120, 60, RGB(0, 0, 0));
    ASSERT_TRUE(window->createAt(0, 0, &host));
    EXPECT_EQ(window->tempoText(), vell::VLString("No Beat"));
    window->setTimeSignature(300, 4);
    EXPECT_EQ(window->currentBeat(), 0);
    EXPECT_EQ(window->tempoText(), vell::VLString("300 bpm"));
    // 300 a minute: a beat every 0.2 s arrives as a posted message.
    EXPECT_TRUE(desktop::processEventsUntil([&] { return window->currentBeat() >= 2; }, 20000));
    window->setTimeSignature(120, 1);
    EXPECT_EQ(window->tempoText(), vell::VLString("No Beat"));
    EXPECT_EQ(window->currentBeat(), -1);
    // Closed and deleted while beating: the thread ends first (ASan watches).
    window->setTimeSignature(300, 3);
    window->closeWindow();
    EXPECT_FALSE(window->manager().running());
    window.reset();
    desktop::processEventsUntil([] { return false; }, 300);
}

} // namespace
