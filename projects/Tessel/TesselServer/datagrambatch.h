/* DatagramBatch: every datagram waiting on a UDP socket, taken in one system call. The wait
 * for the first one is part of the same call, so a lone datagram costs one call, and a burst
 * (every service of a site advertising at once) costs one call per kCapacity datagrams.
 *
 * Each slot has room for one byte more than the caller's largest datagram, so a longer one
 * shows as such (its size is then that limit plus one).
 *
 * Threads: one thread at a time (the advert listener's). */
#ifndef TESSELSERVER_DATAGRAMBATCH_H
#define TESSELSERVER_DATAGRAMBATCH_H

#include <Basalt/vl_status.h>
#include <vellrt/vlsocket.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessel {

class DatagramBatch {
public:
    static constexpr size_t kCapacity = 32;

    explicit DatagramBatch(size_t maxDatagramBytes);

    // Waits up to timeoutMs (at least 1 ms) for a datagram on descriptor, then takes it and
    // those already waiting behind it. VL_STATUS_SUCCESS with count() > 0, VL_STATUS_TIMEOUT
    // when none came (an interrupted wait counts as one), else the socket's fault.
    vl_status receive(int descriptor, int32_t timeoutMs);

    size_t count() const { return m_count; }
    const uint8_t* data(size_t index) const { return m_buffer.data() + index * m_slotBytes; }
    size_t size(size_t index) const { return m_sizes[index]; }
    vell::VLIPAddress from(size_t index) const { return m_from[index]; }

private:
    size_t m_slotBytes;
    std::vector<uint8_t> m_buffer;
    size_t m_count = 0;
    size_t m_sizes[kCapacity] = {};
    vell::VLIPAddress m_from[kCapacity];
    int m_timeoutDescriptor = -1; // the socket whose receive time limit is m_timeoutMs
    int32_t m_timeoutMs = 0;
};

} // namespace tessel

#endif
