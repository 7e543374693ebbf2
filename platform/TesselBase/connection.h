/* Connection: where an advertised service can be reached (host name, IP address, port), as
 * the watching programs keep it in their lists of projectors and leaders.
 * A plain value type; any thread (share copies). */
#ifndef TESSELBASE_CONNECTION_H
#define TESSELBASE_CONNECTION_H

#include <Hearth/advert.h>

#include <vellrt/vlstring.h>

class Connection {
public:
    Connection() = default;
    // From a received advert: the host name and port of its connection string
    // ("tcp:" host ":" port) and the sender's "ipaddr".
    explicit Connection(const util::VLAdvert& advert);
    Connection(const vell::VLString& hostname, const vell::VLString& ipaddr, int port);

    const vell::VLString& hostname() const noexcept { return m_hostname; }
    const vell::VLString& ipaddr() const noexcept { return m_ipaddr; }
    int port() const noexcept { return m_port; }
    // What a program connects to: the IP address when there is one, else the host name.
    vell::VLString address() const { return m_ipaddr.isEmpty() ? m_hostname : m_ipaddr; }
    // "tcp:" + host name + ":" + port, the form adverts carry.
    vell::VLString getDisplayString() const;

    bool isEmpty() const noexcept { return m_hostname.isEmpty() && m_ipaddr.isEmpty() && m_port == 0; }
    void clear() noexcept;

    /* The same service: host names equal ignoring case and the same port. The IP address does
     * not count: the discovery server keeps the address of an advert's latest datagram, which
     * changes when a program advertises over loopback and over the LAN. */
    friend bool operator==(const Connection& a, const Connection& b) noexcept;
    friend bool operator!=(const Connection& a, const Connection& b) noexcept { return !(a == b); }

private:
    vell::VLString m_hostname;
    vell::VLString m_ipaddr;
    int m_port = 0;
};

#endif
