// DatagramBatch: the datagrams waiting on a UDP socket, taken with one recvmmsg.
#include "datagrambatch.h"

#include <algorithm>
#include <cerrno>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

namespace tessel {

DatagramBatch::DatagramBatch(size_t maxDatagramBytes)
    : m_slotBytes(maxDatagramBytes + 1), m_buffer(m_slotBytes * kCapacity)
{
}

vl_status DatagramBatch::receive(int descriptor, int32_t timeoutMs)
{
    m_count = 0;
    timeoutMs = std::max<int32_t>(timeoutMs, 1); // a zero time limit would wait for ever
    // The wait is the socket's receive time limit, set only when it changes: a poll before
    // each receive would double the system calls of every datagram.
    if (descriptor != m_timeoutDescriptor || timeoutMs != m_timeoutMs) {
        const timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        if (::setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0)
            return static_cast<vl_status>(errno);
        m_timeoutDescriptor = descriptor;
        m_timeoutMs = timeoutMs;
    }
    mmsghdr messages[kCapacity] = {};
    iovec slots[kCapacity];
    sockaddr_in senders[kCapacity] = {};
    for (size_t i = 0; i < kCapacity; ++i) {
        slots[i] = {m_buffer.data() + i * m_slotBytes, m_slotBytes};
        messages[i].msg_hdr.msg_iov = &slots[i];
        messages[i].msg_hdr.msg_iovlen = 1;
        messages[i].msg_hdr.msg_name = &senders[i];
        messages[i].msg_hdr.msg_namelen = sizeof senders[i];
    }
    // Blocks (up to the time limit) for the first datagram only.
    const int got = ::recvmmsg(descriptor, messages, kCapacity, MSG_WAITFORONE, nullptr);
    if (got < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return VL_STATUS_TIMEOUT;
        return static_cast<vl_status>(errno);
    }
    m_count = static_cast<size_t>(got);
    for (size_t i = 0; i < m_count; ++i) {
        m_sizes[i] = messages[i].msg_len;
        m_from[i] = vell::VLIPAddress(ntohl(senders[i].sin_addr.s_addr));
    }
    return m_count > 0 ? VL_STATUS_SUCCESS : VL_STATUS_TIMEOUT;
}

} // namespace tessel
