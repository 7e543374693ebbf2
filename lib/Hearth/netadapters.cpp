/* The adapter list on Linux: getifaddrs for names, addresses and hardware addresses,
 * /proc/net/route for gateways and /etc/resolv.conf for DNS servers and the domain. */
#include "netadapters.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <fstream>
#include <ifaddrs.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <map>
#include <net/if.h>
#include <netinet/in.h>
#include <sstream>
#include <string>

namespace util {

namespace {

// Builds the list of network adapters from three system sources and answers queries on each
// finished adapter. getLocalAdapters empties the list and lets NetworkAdapterReader fill it: the
// gateways and the resolver settings are read once, then the getifaddrs entries are walked and
// merged by interface name. The helpers turn kernel values into the types the adapter stores.
// Afterwards the adapter is a plain value whose addresses and masks are two parallel lists, and a
// getter given an index outside its list returns a default address.
VLNetworkAdapter::AdapterType typeFromHardware(unsigned short hardwareType)
{
    switch (hardwareType) {
    case ARPHRD_ETHER: return VLNetworkAdapter::kEthernet;
    case ARPHRD_IEEE802_TR: return VLNetworkAdapter::kTokenRing;
    case ARPHRD_FDDI: return VLNetworkAdapter::kFDDI;
    case ARPHRD_PPP: return VLNetworkAdapter::kPPP;
    case ARPHRD_LOOPBACK: return VLNetworkAdapter::kLoopback;
    case ARPHRD_SLIP: return VLNetworkAdapter::kSlip;
    default: return VLNetworkAdapter::kOther;
    }
}

vell::VLIPAddress addressOf(const sockaddr* address)
{
    if (!address || address->sa_family != AF_INET)
        return {};
    return vell::VLIPAddress(ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr));
}

// Default gateways by interface name from the kernel's routing table, whose addresses are
// hexadecimal in network byte order.
std::map<std::string, vell::VLIPAddress> readGateways()
{
    std::map<std::string, vell::VLIPAddress> gateways;
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line); // column titles
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway;
        // Only rows with an all-zero destination, the default route, name a gateway of interest;
        // short rows are dropped by the same test.
        if (!(fields >> name >> destination >> gateway) || destination != "00000000")
            continue;
        // The text is the address as the kernel holds it in memory, so ntohl is still needed after
        // parsing. On a little-endian machine "0100A8C0" reads as 0x0100A8C0 and ntohl makes it
        // 0xC0A80001, which is 192.168.0.1.
        const uint32_t networkOrder = static_cast<uint32_t>(std::strtoul(gateway.c_str(), nullptr, 16));
        // A zero gateway means the route has no next hop. Of several default routes on one
        // interface, the first listed is kept.
        if (networkOrder != 0 && !gateways.count(name))
            gateways[name] = vell::VLIPAddress(ntohl(networkOrder));
    }
    return gateways;
}

struct ResolverSettings {
    std::vector<vell::VLIPAddress> servers;
    vell::VLString domain;
};

// Linux keeps one resolver configuration for the machine; every adapter reports it.
ResolverSettings readResolver()
{
    ResolverSettings settings;
    std::ifstream resolv("/etc/resolv.conf");
    std::string line;
    // If the file cannot be opened the loop never runs, and the settings come back empty.
    while (std::getline(resolv, line)) {
        std::istringstream fields(line);
        std::string keyword, value;
        if (!(fields >> keyword >> value))
            continue;
        vell::VLIPAddress address;
        if (keyword == "nameserver" && vell::VLIPAddress::parse(value, address))
            settings.servers.push_back(address);
        else if ((keyword == "domain" || keyword == "search") && settings.domain.isEmpty())
            settings.domain = vell::VLString(value);
    }
    return settings;
}

} // namespace

// Fills adapters from the system's lists; a friend so it can set the private members.
class NetworkAdapterReader {
public:
    static void read(std::vector<VLNetworkAdapter>& list)
    {
        ifaddrs* interfaces = nullptr;
        if (::getifaddrs(&interfaces) != 0)
            return;
        const std::map<std::string, vell::VLIPAddress> gateways = readGateways();
        const ResolverSettings resolver = readResolver();

        // One adapter per interface name, in the order names first appear.
        std::map<std::string, size_t> positions;
        // getifaddrs returns one entry per address, so an interface usually turns up several
        // times: once for its hardware address and once for each IP address.
        for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
            if ((entry->ifa_flags & IFF_LOOPBACK) || !entry->ifa_name)
                continue;
            const std::string name = entry->ifa_name;
            auto found = positions.find(name);
            if (found == positions.end()) {
                VLNetworkAdapter adapter;
                adapter.m_name = vell::VLString(name);
                adapter.m_description = adapter.m_name;
                adapter.m_displayName = adapter.m_name;
                adapter.m_index = static_cast<int32_t>(::if_nametoindex(name.c_str()));
                const auto gateway = gateways.find(name);
                if (gateway != gateways.end())
                    adapter.m_gateway = gateway->second;
                adapter.m_dnsServers = resolver.servers;
                adapter.m_primaryDomain = resolver.domain;
                // The map keeps an index and not a pointer, because push_back may move the
                // adapters. The size before the push is the index the new adapter gets, so these
                // two lines must stay in this order.
                found = positions.emplace(name, list.size()).first;
                list.push_back(std::move(adapter));
            }
            VLNetworkAdapter& adapter = list[found->second];
            // An interface without an address is still listed, since its adapter was added above.
            if (!entry->ifa_addr)
                continue;
            if (entry->ifa_addr->sa_family == AF_INET) {
                adapter.addIPAddress(addressOf(entry->ifa_addr), addressOf(entry->ifa_netmask));
            } else if (entry->ifa_addr->sa_family == AF_PACKET) {
                const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
                adapter.m_type = typeFromHardware(link->sll_hatype);
                // sll_addr has room for 8 bytes, but sll_halen may report more, as with the
                // 20-byte InfiniBand addresses; the limit keeps the copy inside the array.
                const size_t length = std::min<size_t>(link->sll_halen, sizeof link->sll_addr);
                adapter.m_hardwareAddress.assign(link->sll_addr, link->sll_addr + length);
            }
        }
        ::freeifaddrs(interfaces);
    }
};

VLNetworkAdapter::VLNetworkAdapter(const vell::VLString& name, int32_t index, AdapterType type,
                                   const vell::VLBytes& hardwareAddress)
    : m_name(name), m_description(name), m_displayName(name), m_hardwareAddress(hardwareAddress),
      m_index(index), m_type(type)
{
}

void VLNetworkAdapter::getLocalAdapters(std::vector<VLNetworkAdapter>& list)
{
    list.clear();
    NetworkAdapterReader::read(list);
}

void VLNetworkAdapter::addIPAddress(vell::VLIPAddress address, vell::VLIPAddress mask)
{
    // Address and mask are skipped or appended together, so index i always means the same pair in
    // both lists.
    if (address.isAny())
        return;
    m_addresses.push_back(address);
    m_masks.push_back(mask);
    // The index stays -1 until a first address is kept; later addresses do not move it.
    if (m_currentIndex < 0)
        m_currentIndex = 0;
}

vell::VLString VLNetworkAdapter::typeAsString(int32_t type)
{
    static const char* const kNames[] = {"Ethernet", "TokenRing", "FDDI", "PPP", "Loopback", "Slip", "Other"};
    // The table is indexed by the AdapterType value, so its order must follow the enum, with
    // kOther last.
    return type >= 0 && type <= kOther ? kNames[type] : "Unknown";
}

vell::VLString VLNetworkAdapter::addressAsString() const
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < m_hardwareAddress.size(); ++i) {
        if (i > 0)
            text += ':';
        // The high half of the byte comes first: 0x1a gives '1' and then 'a'.
        text += kDigits[m_hardwareAddress[i] >> 4];
        text += kDigits[m_hardwareAddress[i] & 0xF];
    }
    return vell::VLString(text);
}

vell::VLIPAddress VLNetworkAdapter::ipAddress(int i) const
{
    // The range check also serves currentIPAddress, which passes -1 when the adapter has no
    // address.
    return i >= 0 && i < ipAddressCount() ? m_addresses[static_cast<size_t>(i)] : vell::VLIPAddress();
}

vell::VLIPAddress VLNetworkAdapter::ipAddressMask(int i) const
{
    return i >= 0 && i < ipAddressCount() ? m_masks[static_cast<size_t>(i)] : vell::VLIPAddress();
}

vell::VLIPAddress VLNetworkAdapter::broadcastAddress(int i) const
{
    if (i < 0 || i >= ipAddressCount())
        return {};
    return ipAddress(i).broadcastFor(ipAddressMask(i));
}

vell::VLIPAddress VLNetworkAdapter::dnsServer(int i) const
{
    return i >= 0 && i < dnsServerCount() ? m_dnsServers[static_cast<size_t>(i)] : vell::VLIPAddress();
}

} // namespace util
