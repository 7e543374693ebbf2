/* VLAdvertiser: the thread that makes a program's services discoverable. Every interval
 * (5 s) it sends each of its adverts as one datagram to the advert port (9999) on the local
 * host and on the broadcast address of every local subnet.
 *
 * add(), remove() and clear() may be called from any thread, before or while it runs; start()
 * and stop() are the thread base's. Adverts are copied in: call add() again with the same
 * connection string to change one. */
#ifndef HEARTH_ADVERTISER_H
#define HEARTH_ADVERTISER_H

#include <Hearth/advert.h>
#include <Hearth/netadapters.h>

#include <Basalt/vl_status.h>
#include <vellrt/vlsocket.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlthread.h>

#include <cstdint>
#include <vector>

namespace vell {
class VLLog;
}

namespace util {

class VLAdvertiser : public vell::VLThread {
public:
    static constexpr uint16_t kDefaultPort = 9999;
    static constexpr int32_t kDefaultIntervalMs = 5000;
    // Wait before trying again when the UDP socket cannot be opened.
    static constexpr int32_t kReopenDelayMs = 1000;

    // The port and interval are fixed for the object's life; tests pass their own.
    explicit VLAdvertiser(uint16_t port = kDefaultPort, int32_t intervalMs = kDefaultIntervalMs);
    ~VLAdvertiser() override;

    /* Replaces the advert with the same connection string (in its place) or appends a copy.
     * VL_STATUS_TOO_LARGE, and nothing changes, when its datagram would pass
     * VLAdvert::kMaxDatagramBytes: the discovery server would never read it whole. */
    vl_status add(const VLAdvert& advert);
    // Removes the first advert with this connection string, if any.
    void remove(const vell::VLString& connection);
    void clear();
    int advertCount();

    uint16_t port() const { return m_port; }
    int32_t intervalMs() const { return m_intervalMs; }
    // Not owned; may be null. Set before start().
    void setLog(vell::VLLog* log) { m_log = log; }
    /* Sends to these targets (dotted quads or "localhost") instead of the machine's subnets;
     * an empty list goes back to the subnets. Tests keep their traffic on loopback with it.
     * Set before start(). */
    void setTargets(const vell::VLStringArray& targets) { m_fixedTargets = targets; }

    /* Where adverts go: "localhost" first, then each distinct subnet broadcast address of the
     * adapters, in adapter order. */
    static vell::VLStringArray broadcastTargets(const std::vector<VLNetworkAdapter>& adapters);

    int32_t run() override;

protected:
    /* The three places where the advertiser meets the system, kept apart so that a test can
     * make one of them fail. Called on the advertiser's thread only. A class that overrides
     * them stops the thread in its own destructor, while its overrides still exist. */
    // Where this pass sends: the targets set with setTargets(), else broadcastTargets() of the
    // machine's adapters, read afresh.
    virtual vell::VLStringArray currentTargets();
    virtual vl_status openSocket();
    virtual vl_status sendDatagram(const std::vector<uint8_t>& datagram, const vell::VLIPAddress& address);

private:
    void sendPass();

    const uint16_t m_port;
    const int32_t m_intervalMs;
    vell::VLLog* m_log = nullptr;
    vell::VLUdpSocket m_socket;         // used by the advertiser's thread only
    vell::VLStringArray m_fixedTargets; // set before start()
    std::vector<VLAdvert> m_adverts;    // guarded by the object's lock
};

} // namespace util

#endif
