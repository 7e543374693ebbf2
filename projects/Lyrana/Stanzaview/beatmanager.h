/* BeatManager: the metronome's timing thread. It keeps the tempo and the beats per bar, times
 * the beats on a monotonic clock from the first beat (so they never drift) and hands each
 * beat to a listener; a tapped series of clicks sets the tempo.
 * Threads: the owner's thread sets tempo and taps (each operation takes the manager's lock and
 * wakes its thread); the manager's own thread sleeps until the next beat is due (or a change
 * wakes it) and calls the listener, outside the lock. The listener must not touch a window:
 * the metronome window's listener posts a message to it. */
#ifndef STANZAVIEW_BEATMANAGER_H
#define STANZAVIEW_BEATMANAGER_H

#include <vellrt/vlthread.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace stanzaview {

/* Seconds on a clock that never goes back. */
class BeatClock {
public:
    virtual ~BeatClock() = default;
    virtual double nowSeconds() const = 0;
};

/* The system's monotonic clock. */
class SteadyBeatClock final : public BeatClock {
public:
    double nowSeconds() const override;
};

class BeatManager : public vell::VLThread {
public:
    static constexpr int kMinTempo = 30;
    static constexpr int kMaxTempo = 300;
    /* A new series of taps starts after this long without one. */
    static constexpr double kTapSeriesGapSeconds = 3.0;
    /* With a clock of the caller's own, which may move by itself, the longest the thread
     * sleeps between looks at it. On the system's clock it sleeps until the beat is due. */
    static constexpr int32_t kForeignClockPollMs = 25;

    /* clock: not owned; null uses the system's monotonic clock. */
    explicit BeatManager(const BeatClock* clock = nullptr);
    /* Stops and joins the thread. */
    ~BeatManager() override;

    /* Also ends the thread's wait for the next beat at once. */
    vl_status stop(bool wait = false) override;

    /* Called on the manager's thread for every beat after the first. */
    void setBeatListener(std::function<void()> listener);

    /* bpm < 1 or beats < 2 stops the beat (tempo 0). Otherwise the tempo is bpm within 30 ..
     * 300, the first beat is now and the next one an interval later. */
    void setTimeSignature(int bpm, int beats);
    void enable(bool on);
    /* One tap: stops the beat and restarts it at the tapped tempo (see the source). Returns
     * the tempo. */
    int processClick();

    int bpm() const;
    int beats() const;
    bool isRunning() const;
    double intervalSeconds() const;
    /* When the next beat is due, on the clock. */
    double nextBeatSeconds() const;

    /* One look at the clock: when a beat is due, moves on to the next one and tells the
     * listener. After a stall (a suspended machine) the beats missed meanwhile are skipped:
     * the next beat is the first one of the same grid still ahead. Returns whether a beat was
     * due. The thread's loop; tests call it with a clock of their own. */
    bool processDueBeat();

    /* Sleeps until the next beat is due, to the deadline on the monotonic clock, and beats;
     * a new tempo, a stop or stop() wake it early. Without a beat it waits for one. */
    int32_t run() override;

private:
    double now() const;
    double nextBeatLocked() const noexcept { return m_firstBeat + double(m_beatNumber) * m_interval; }
    // Wakes the thread to look at the changed state (call without the lock).
    void wake();

    const BeatClock* m_clock;
    SteadyBeatClock m_steadyClock;
    mutable std::mutex m_mutex; // guards everything below
    std::condition_variable m_changed;
    std::function<void()> m_listener;
    // Beats are first + n × interval: counting them, rather than adding intervals, keeps the
    // grid exact over any number of beats.
    double m_firstBeat = 0.0;
    int64_t m_beatNumber = 0;
    bool m_running = false;
    double m_taps[4] = {0, 0, 0, 0};
    int m_tapCount = -1; // index of the newest tap; -1 before the first
    double m_interval = 0.5;
    int m_bpm = 0;
    int m_beats = 4;
};

} // namespace stanzaview

#endif
