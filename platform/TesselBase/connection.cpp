// Connection: the address of an advertised service.
#include "connection.h"

Connection::Connection(const util::VLAdvert& advert)
    : m_hostname(advert.hostname()), m_ipaddr(advert.ipaddr()), m_port(advert.port())
{
}

Connection::Connection(const vell::VLString& hostname, const vell::VLString& ipaddr, int port)
    : m_hostname(hostname), m_ipaddr(ipaddr), m_port(port)
{
}

vell::VLString Connection::getDisplayString() const
{
    return vell::VLString("tcp:") + m_hostname + vell::VLString(":") + vell::VLString::number(m_port);
}

void Connection::clear() noexcept
{
    m_hostname.clear();
    m_ipaddr.clear();
    m_port = 0;
}

bool operator==(const Connection& a, const Connection& b) noexcept
{
    return a.m_port == b.m_port && a.m_hostname.equalsNoCase(b.m_hostname);
}
