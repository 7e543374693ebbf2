// The metronome's timing thread and tap tempo.
#include "beatmanager.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <sys/prctl.h>

namespace stanzaview {

namespace {

using Lock = std::lock_guard<std::mutex>;

// A time on the system's monotonic clock (seconds as SteadyBeatClock gives them) as a deadline
// for a wait.
std::chrono::steady_clock::time_point steadyTimePoint(double seconds)
{
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds)));
}

} // namespace

double SteadyBeatClock::nowSeconds() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

BeatManager::BeatManager(const BeatClock* clock) : m_clock(clock ? clock : &m_steadyClock) {}

BeatManager::~BeatManager()
{
    stop(true);
}

vl_status BeatManager::stop(bool wait)
{
    // runnable() turns false first; taking the lock then means the thread is either waiting
    // (and the notification wakes it) or has yet to look at runnable() again.
    VLThread::stop(false);
    wake();
    return VLThread::stop(wait);
}

void BeatManager::wake()
{
    {
        Lock lock(m_mutex);
    }
    m_changed.notify_all();
}

double BeatManager::now() const
{
    return m_clock->nowSeconds();
}

void BeatManager::setBeatListener(std::function<void()> listener)
{
    Lock lock(m_mutex);
    m_listener = std::move(listener);
}

void BeatManager::setTimeSignature(int bpm, int beats)
{
    {
        Lock lock(m_mutex);
        if (bpm < 1 || beats < 2) {
            m_running = false;
            m_bpm = 0;
        } else {
            m_bpm = std::clamp(bpm, kMinTempo, kMaxTempo);
            m_beats = beats;
            m_interval = 60.0 / m_bpm;
            m_firstBeat = now();
            m_beatNumber = 1;
            m_running = true;
        }
    }
    wake();
}

void BeatManager::enable(bool on)
{
    {
        Lock lock(m_mutex);
        m_running = on;
    }
    wake();
}

int BeatManager::processClick()
{
    int tempo = 0;
    int beats = 0;
    {
        Lock lock(m_mutex);
        const double tap = now();
        m_running = false;
        if (m_tapCount < 0 || tap - m_taps[m_tapCount] > kTapSeriesGapSeconds) {
            m_tapCount = 0;
        } else if (m_tapCount == 3) {
            std::copy(m_taps + 1, m_taps + 4, m_taps);
        } else {
            ++m_tapCount;
        }
        m_taps[m_tapCount] = tap;
        tempo = m_bpm;
        const double span = m_taps[m_tapCount] - m_taps[0];
        if (m_tapCount > 0 && span > 0)
            tempo = std::clamp(int(m_tapCount * 60.0 / span), kMinTempo, kMaxTempo);
        if (tempo <= 0)
            tempo = 1;
        beats = m_beats;
    }
    setTimeSignature(tempo, beats);
    return bpm();
}

int BeatManager::bpm() const
{
    Lock lock(m_mutex);
    return m_bpm;
}

int BeatManager::beats() const
{
    Lock lock(m_mutex);
    return m_beats;
}

bool BeatManager::isRunning() const
{
    Lock lock(m_mutex);
    return m_running;
}

double BeatManager::intervalSeconds() const
{
    Lock lock(m_mutex);
    return m_interval;
}

double BeatManager::nextBeatSeconds() const
{
    Lock lock(m_mutex);
    return nextBeatLocked();
}

bool BeatManager::processDueBeat()
{
    std::function<void()> listener;
    {
        Lock lock(m_mutex);
        const double clock = now();
        if (!m_running || clock < nextBeatLocked())
            return false;
        // The beat due now sounds; any others missed since are skipped, on the same grid.
        const int64_t behind = int64_t(std::floor((clock - m_firstBeat) / m_interval));
        m_beatNumber = std::max(m_beatNumber, behind) + 1;
        listener = m_listener; // small enough to be copied without allocating
    }
    if (listener)
        listener();
    return true;
}

int32_t BeatManager::run()
{
    // A timing thread: its waits end at their deadline rather than up to the default 50 us
    // later, which the kernel may add to group wake-ups.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    const bool systemClock = m_clock == &m_steadyClock;
    while (runnable()) {
        if (processDueBeat())
            continue;
        std::unique_lock lock(m_mutex);
        if (!runnable())
            break;
        if (!m_running) {
            m_changed.wait(lock); // until a tempo, a start or stop()
            continue;
        }
        // One wait to the beat's own deadline on the monotonic clock (an absolute time, so
        // nothing computed on the way makes it late); a change wakes it early and the loop
        // looks again.
        const double due = nextBeatLocked();
        if (systemClock)
            m_changed.wait_until(lock, steadyTimePoint(due));
        else
            m_changed.wait_for(lock, std::chrono::duration<double>(std::clamp(due - now(), 0.0, kForeignClockPollMs / 1000.0)));
    }
    return 0;
}

} // namespace stanzaview
