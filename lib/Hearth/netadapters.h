/* VLNetworkAdapter: one local network adapter (names, hardware address, type, IPv4 addresses
 * with their masks, gateway, DNS, DHCP and WINS values) and the list of all of them, read with
 * getifaddrs. Plain value; getLocalAdapters may be called from any thread. */
#ifndef HEARTH_NETADAPTERS_H
#define HEARTH_NETADAPTERS_H

#include <vellrt/vlsocket.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlvalue.h>

#include <cstdint>
#include <vector>

namespace util {

class VLNetworkAdapter {
public:
    enum AdapterType : int32_t {
        kEthernet = 0,
        kTokenRing = 1,
        kFDDI = 2,
        kPPP = 3,
        kLoopback = 4,
        kSlip = 5,
        kOther = 6,
    };

    VLNetworkAdapter() = default;
    VLNetworkAdapter(const vell::VLString& name, int32_t index, AdapterType type,
                     const vell::VLBytes& hardwareAddress = {});

    /* Empties the list and appends every adapter of the machine except the loopback one,
     * in the order the system lists them. An unreadable list gives an empty list. */
    static void getLocalAdapters(std::vector<VLNetworkAdapter>& list);

    /* Appends an address and its mask; 0.0.0.0 is passed over. The first kept address is the
     * current one. */
    void addIPAddress(vell::VLIPAddress address, vell::VLIPAddress mask);

    vell::VLString name() const { return m_name; }
    vell::VLString displayName() const { return m_displayName; }
    vell::VLString desc() const { return m_description; }
    AdapterType type() const { return m_type; }
    vell::VLString typeAsString() const { return typeAsString(m_type); }
    static vell::VLString typeAsString(int32_t type);
    vell::VLBytes address() const { return m_hardwareAddress; }
    // "00:1a:2b:3c:4d:5e"; empty without a hardware address.
    vell::VLString addressAsString() const;
    int32_t index() const { return m_index; }

    int ipAddressCount() const { return static_cast<int>(m_addresses.size()); }
    // 0.0.0.0 outside 0 .. count - 1.
    vell::VLIPAddress ipAddress(int i) const;
    vell::VLIPAddress ipAddressMask(int i) const;
    int currentIPAddressIndex() const { return m_currentIndex; }
    vell::VLIPAddress currentIPAddress() const { return ipAddress(m_currentIndex); }
    vell::VLIPAddress currentIPAddressMask() const { return ipAddressMask(m_currentIndex); }
    // The directed broadcast address of address i's subnet (address | ~mask), whatever the
    // interface's own broadcast setting says: that may be unset, and adverts need the
    // subnet's address. 0.0.0.0 outside the list.
    vell::VLIPAddress broadcastAddress(int i) const;
    vell::VLIPAddress gateway() const { return m_gateway; }

    int dnsServerCount() const { return static_cast<int>(m_dnsServers.size()); }
    vell::VLIPAddress dnsServer(int i) const;
    bool dnsRegisterHostName() const { return m_registerHostName; }
    bool dnsRegisterAdapterHostName() const { return m_registerAdapterName; }
    vell::VLString dnsPrimaryDomainName() const { return m_primaryDomain; }
    vell::VLString dnsAdapterDomainName() const { return m_adapterDomain; }

    // WINS is a Windows-only name service, so its values are always empty here. Linux keeps
    // no DHCP lease at the adapter either (the lease belongs to whichever client configured
    // it), so the DHCP values stay false, 0.0.0.0 and 0. Lease times are seconds since 1970.
    bool dhcpEnabled() const { return m_dhcpEnabled; }
    vell::VLIPAddress dhcpServer() const { return m_dhcpServer; }
    int64_t dhcpLeaseObtained() const { return m_leaseObtained; }
    int64_t dhcpLeaseExpires() const { return m_leaseExpires; }
    bool winsEnabled() const { return m_winsEnabled; }
    vell::VLIPAddress winsPrimaryServer() const { return m_winsPrimary; }
    vell::VLIPAddress winsSecondaryServer() const { return m_winsSecondary; }

private:
    friend class NetworkAdapterReader;

    vell::VLString m_name;
    vell::VLString m_description;
    vell::VLString m_displayName = "unknown";
    vell::VLBytes m_hardwareAddress;
    int32_t m_index = 0;
    AdapterType m_type = kOther;
    int m_currentIndex = -1;
    std::vector<vell::VLIPAddress> m_addresses;
    std::vector<vell::VLIPAddress> m_masks;
    vell::VLIPAddress m_gateway;
    std::vector<vell::VLIPAddress> m_dnsServers;
    bool m_registerAdapterName = false;
    bool m_registerHostName = false;
    vell::VLString m_adapterDomain;
    vell::VLString m_primaryDomain;
    bool m_dhcpEnabled = false;
    vell::VLIPAddress m_dhcpServer;
    int64_t m_leaseObtained = 0;
    int64_t m_leaseExpires = 0;
    bool m_winsEnabled = false;
    vell::VLIPAddress m_winsPrimary;
    vell::VLIPAddress m_winsSecondary;
};

} // namespace util

#endif
