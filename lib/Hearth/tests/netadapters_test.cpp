// The adapter list against the kernel's own interface list, and the adapter value rules.
#include <Hearth/netadapters.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

using util::VLNetworkAdapter;

namespace {

vell::VLIPAddress fromSockaddr(const sockaddr& address)
{
    return vell::VLIPAddress(ntohl(reinterpret_cast<const sockaddr_in&>(address).sin_addr.s_addr));
}

} // namespace

TEST(VLNetworkAdapter, ListsEveryNonLoopbackIPv4InterfaceWithItsSubnetBroadcast)
{
    std::vector<VLNetworkAdapter> adapters;
    VLNetworkAdapter::getLocalAdapters(adapters);
    for (const VLNetworkAdapter& adapter : adapters)
        EXPECT_NE(adapter.type(), VLNetworkAdapter::kLoopback) << adapter.name().toUtf8();

    // The kernel's list through another door: SIOCGIFCONF and the per-interface ioctls.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    ifreq requests[64];
    ifconf list {};
    // ifc_len works both ways: the buffer's size in bytes goes in, the bytes filled come out.
    // Dividing by the entry size gives the count, so 80 bytes of 40-byte entries are two
    // interfaces.
    list.ifc_len = sizeof requests;
    list.ifc_req = requests;
    ASSERT_EQ(::ioctl(fd, SIOCGIFCONF, &list), 0);
    const int count = list.ifc_len / static_cast<int>(sizeof(ifreq));
    for (int i = 0; i < count; ++i) {
        // The ioctls write their results into a union inside ifreq. The address is therefore read
        // before SIOCGIFFLAGS overwrites it, and a copy is used so that requests[i] keeps the
        // original entry.
        ifreq request = requests[i];
        const vell::VLIPAddress address = fromSockaddr(request.ifr_addr);
        ASSERT_EQ(::ioctl(fd, SIOCGIFFLAGS, &request), 0);
        // Loopback entries are skipped because the adapter list leaves them out, as the first loop
        // checks.
        if ((request.ifr_flags & IFF_LOOPBACK) || address.isAny())
            continue;
        SCOPED_TRACE(request.ifr_name);
        const VLNetworkAdapter* found = nullptr;
        for (const VLNetworkAdapter& adapter : adapters)
            if (adapter.name() == vell::VLString(request.ifr_name))
                found = &adapter;
        ASSERT_NE(found, nullptr);
        // An adapter can hold several addresses. The position found here also selects the matching
        // broadcast below; -1 means that the kernel's address is missing from the adapter.
        int position = -1;
        for (int a = 0; a < found->ipAddressCount(); ++a)
            if (found->ipAddress(a) == address)
                position = a;
        ASSERT_GE(position, 0) << address.toString().toUtf8();
        EXPECT_EQ(found->index(), static_cast<int32_t>(::if_nametoindex(request.ifr_name)));
        // The list gives the subnet's directed broadcast, worked out from address and mask,
        // never the kernel's "brd" setting: that may be unset (0.0.0.0 on an interface
        // configured without one), and an advert sent to 0.0.0.0 would reach only this host.
        std::memcpy(request.ifr_name, requests[i].ifr_name, IFNAMSIZ);
        ASSERT_EQ(::ioctl(fd, SIOCGIFNETMASK, &request), 0);
        const vell::VLIPAddress mask = fromSockaddr(request.ifr_netmask);
        EXPECT_EQ(found->broadcastAddress(position), address.broadcastFor(mask));
    }
    ::close(fd);
}

TEST(VLNetworkAdapter, AddressListRules)
{
    VLNetworkAdapter adapter("eth0", 2, VLNetworkAdapter::kEthernet, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
    adapter.addIPAddress(vell::VLIPAddress(), vell::VLIPAddress());
    EXPECT_EQ(adapter.ipAddressCount(), 0);
    EXPECT_EQ(adapter.currentIPAddressIndex(), -1);
    EXPECT_TRUE(adapter.currentIPAddress().isAny());

    adapter.addIPAddress(vell::VLIPAddress("192.168.1.20"), vell::VLIPAddress("255.255.255.0"));
    EXPECT_EQ(adapter.ipAddressCount(), 1);
    EXPECT_EQ(adapter.currentIPAddressIndex(), 0);
    EXPECT_EQ(adapter.currentIPAddress().toString(), "192.168.1.20");
    EXPECT_EQ(adapter.broadcastAddress(0).toString(), "192.168.1.255");
    // With one address stored, only index 0 is valid. Indexes below, just past and far past it
    // must give the unset address instead of failing.
    for (int outside : {-1, 1, 99}) {
        EXPECT_TRUE(adapter.ipAddress(outside).isAny());
        EXPECT_TRUE(adapter.ipAddressMask(outside).isAny());
        EXPECT_TRUE(adapter.dnsServer(outside).isAny());
    }

    EXPECT_EQ(adapter.addressAsString(), "00:1a:2b:3c:4d:5e");
    EXPECT_EQ(VLNetworkAdapter("x", 1, VLNetworkAdapter::kOther).addressAsString(), "");
    EXPECT_EQ(VLNetworkAdapter().displayName(), "unknown");
}

TEST(VLNetworkAdapter, NamesTypes)
{
    // The types are written as plain numbers, so renumbering the constants would fail here. Values
    // outside 0 to 6 read "Unknown", which differs from the real type 6, "Other".
    const struct {
        int32_t type;
        const char* name;
    } cases[] = {{0, "Ethernet"}, {1, "TokenRing"}, {2, "FDDI"}, {3, "PPP"}, {4, "Loopback"},
                 {5, "Slip"},     {6, "Other"},     {9, "Unknown"}, {-1, "Unknown"}};
    for (const auto& c : cases)
        EXPECT_EQ(VLNetworkAdapter::typeAsString(c.type), c.name) << c.type;
}
