// The metronome's timing thread and tap tempo.
#include "beatmanager.h"

#include <vellrt/vllockableobject.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace stanzaview {

double SteadyBeatClock::nowSeconds() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

BeatManager::BeatManager(const BeatClock* clock) : m_clock(clock ? clock : &m_steadyClock) {}

BeatManager::~BeatManager()
{
    stop(true);
}

double BeatManager::now() const
{
    return m_clock->nowSeconds();
}

void BeatManager::setBeatListener(std::function<void()> listener)
{
    vell::VLObjectLock lock(*this);
    m_listener = std::move(listener);
}

void BeatManager::setTimeSignature(int bpm, int beats)
{
    vell::VLObjectLock lock(*this);
    if (bpm < 1 || beats < 2) {
        m_running = false;
        m_bpm = 0;
        return;
    }
    m_bpm = std::clamp(bpm, kMinTempo, kMaxTempo);
    m_beats = beats;
    m_interval = 60.0 / m_bpm;
    m_firstBeat = now();
    m_beatNumber = 1;
    m_running = true;
}

void BeatManager::enable(bool on)
{
    vell::VLObjectLock lock(*this);
    m_running = on;
}

int BeatManager::processClick()
{
    int tempo = 0;
    int beats = 0;
    {
        vell::VLObjectLock lock(*this);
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
    vell::VLObjectLock lock(const_cast<BeatManager&>(*this));
    return m_bpm;
}

int BeatManager::beats() const
{
    vell::VLObjectLock lock(const_cast<BeatManager&>(*this));
    return m_beats;
}

bool BeatManager::isRunning() const
{
    vell::VLObjectLock lock(const_cast<BeatManager&>(*this));
    return m_running;
}

double BeatManager::intervalSeconds() const
{
    vell::VLObjectLock lock(const_cast<BeatManager&>(*this));
    return m_interval;
}

double BeatManager::nextBeatSeconds() const
{
    vell::VLObjectLock lock(const_cast<BeatManager&>(*this));
    return m_firstBeat + double(m_beatNumber) * m_interval;
}

bool BeatManager::processDueBeat()
{
    std::function<void()> listener;
    {
        vell::VLObjectLock lock(*this);
        const double clock = now();
        if (!m_running || clock < m_firstBeat + double(m_beatNumber) * m_interval)
            return false;
        // The beat due now sounds; any others missed since are skipped, on the same grid.
        const int64_t behind = int64_t(std::floor((clock - m_firstBeat) / m_interval));
        m_beatNumber = std::max(m_beatNumber, behind) + 1;
        listener = m_listener;
    }
    if (listener)
        listener();
    return true;
}

int32_t BeatManager::run()
{
    while (runnable()) {
        if (processDueBeat())
            continue;
        // Waits until the next beat is due, so it sounds on time rather than at the next look
        // at the clock. A long wait is cut into looks of kPollMs (a new tempo or a stop is seen
        // within one); the last stretch is slept at the clock's own resolution.
        const double remaining = isRunning() ? nextBeatSeconds() - now() : kPollMs / 1000.0;
        if (remaining > kFineWaitSeconds) {
            const double coarse = std::min(remaining - kFineWaitSeconds, kPollMs / 1000.0);
            if (!sleepUnlessStopped(std::max(int32_t(1), int32_t(coarse * 1000.0))))
                break;
        } else if (remaining > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
        }
    }
    return 0;
}

} // namespace stanzaview
