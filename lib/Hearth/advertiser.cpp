/* The advertiser thread: one datagram per advert per target per pass. */
#include "advertiser.h"

#include <vellrt/vllockableobject.h>
#include <vellrt/vllog.h>

namespace util {

VLAdvertiser::VLAdvertiser(uint16_t port, int32_t intervalMs) : m_port(port), m_intervalMs(intervalMs)
{
}

VLAdvertiser::~VLAdvertiser()
{
    // run() uses this object's members: end it before they are destroyed.
    stop(true);
}

vl_status VLAdvertiser::add(const VLAdvert& advert)
{
    std::vector<uint8_t> datagram;
    const vl_status status = advert.toDatagram(datagram);
    if (status != VL_STATUS_SUCCESS)
        return status;
    vell::VLObjectLock guard(*this);
    for (VLAdvert& existing : m_adverts) {
        if (existing.connection() == advert.connection()) {
            existing = advert;
            return VL_STATUS_SUCCESS;
        }
    }
    m_adverts.push_back(advert);
    return VL_STATUS_SUCCESS;
}

void VLAdvertiser::remove(const vell::VLString& connection)
{
    vell::VLObjectLock guard(*this);
    for (auto it = m_adverts.begin(); it != m_adverts.end(); ++it) {
        if (it->connection() == connection) {
            m_adverts.erase(it);
            return;
        }
    }
}

void VLAdvertiser::clear()
{
    vell::VLObjectLock guard(*this);
    m_adverts.clear();
}

int VLAdvertiser::advertCount()
{
    vell::VLObjectLock guard(*this);
    return static_cast<int>(m_adverts.size());
}

vell::VLStringArray VLAdvertiser::broadcastTargets(const std::vector<VLNetworkAdapter>& adapters)
{
    vell::VLStringArray targets;
    targets.add("localhost");
    for (const VLNetworkAdapter& adapter : adapters) {
        for (int i = 0; i < adapter.ipAddressCount(); ++i) {
            const vell::VLString broadcast(adapter.broadcastAddress(i).toString());
            if (!targets.contains(broadcast))
                targets.add(broadcast);
        }
    }
    return targets;
}

int32_t VLAdvertiser::run()
{
    while (runnable()) {
        if (!m_socket.isOpen()) {
            const vl_status status = openSocket();
            if (status != VL_STATUS_SUCCESS) {
                // Discovery must not fall silent for good over a passing shortage of
                // descriptors: say so and try again.
                if (m_log)
                    m_log->error("VLAdvertiser - cannot open the UDP socket (%s), retrying\n",
                                 vl_status_getText(status));
                sleepUnlessStopped(kReopenDelayMs);
                continue;
            }
        }
        sendPass();
        if (runnable())
            sleepUnlessStopped(m_intervalMs);
    }
    m_socket.close();
    return 0;
}

vell::VLStringArray VLAdvertiser::currentTargets()
{
    if (m_fixedTargets.size() > 0)
        return m_fixedTargets;
    std::vector<VLNetworkAdapter> adapters;
    VLNetworkAdapter::getLocalAdapters(adapters);
    return broadcastTargets(adapters);
}

vl_status VLAdvertiser::openSocket()
{
    return m_socket.open();
}

vl_status VLAdvertiser::sendDatagram(const std::vector<uint8_t>& datagram, const vell::VLIPAddress& address)
{
    return m_socket.sendTo(datagram.data(), datagram.size(), address, m_port);
}

void VLAdvertiser::sendPass()
{
    // The datagrams are made under the lock and sent without it, so add() never waits for
    // the network.
    std::vector<std::vector<uint8_t>> datagrams;
    {
        vell::VLObjectLock guard(*this);
        for (const VLAdvert& advert : m_adverts) {
            std::vector<uint8_t> datagram;
            if (advert.toDatagram(datagram) == VL_STATUS_SUCCESS)
                datagrams.push_back(std::move(datagram));
        }
    }
    if (datagrams.empty())
        return;

    // Adapters are read afresh on every pass, so addresses that come and go are followed.
    const vell::VLStringArray targets = currentTargets();

    int sends = 0;
    int failures = 0;
    for (const std::vector<uint8_t>& datagram : datagrams) {
        for (int i = 0; i < targets.size() && runnable(); ++i) {
            vell::VLIPAddress address = vell::VLIPAddress::loopback();
            if (targets[i] != "localhost" && !vell::VLIPAddress::parse(targets[i], address))
                continue;
            ++sends;
            // One unreachable subnet (an adapter that is down) must not silence the others.
            const vl_status status = sendDatagram(datagram, address);
            if (status != VL_STATUS_SUCCESS) {
                ++failures;
                if (m_log)
                    m_log->debug("VLAdvertiser - send to %s failed (%s)\n", targets[i].toUtf8().c_str(),
                                 vl_status_getText(status));
            }
        }
    }
    // Every send failed: the socket itself may be broken; open a fresh one next pass.
    if (sends > 0 && failures == sends) {
        if (m_log)
            m_log->warning("VLAdvertiser - every send failed, reopening the socket\n");
        m_socket.close();
    }
}

} // namespace util
