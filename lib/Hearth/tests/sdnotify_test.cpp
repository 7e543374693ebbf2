// Notices to the service manager arrive as one datagram on path and abstract sockets.
#include <Hearth/sdnotify.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A bound datagram socket standing in for the service manager's notify socket.
class NotifyReceiver {
public:
    // The first character of the name picks the address form: "/" is a path, "@" an abstract name
    // whose "@" is replaced by a zero byte. The name must not be empty and must fit in sun_path. A
    // failed bind shows only through bound(), so tests check that before sending.
    explicit NotifyReceiver(const std::string& name)
    {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.data(), name.size());
        if (name[0] == '@')
            address.sun_path[0] = '\0';
        // An abstract name is delimited by the length alone, so extra bytes would become part of
        // it, while a path also counts its terminator. "@ab" adds 3 to the offset, "/ab" adds 4.
        const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size()
                                                        + (name[0] == '/' ? 1 : 0));
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
        // With this limit a notice that never comes makes receive() return an empty string after
        // five seconds instead of blocking the test.
        timeval limit { 5, 0 };
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    ~NotifyReceiver() { ::close(m_fd); }
    bool bound() const { return m_bound; }
    std::string receive()
    {
        char buffer[512];
        const ssize_t count = ::recv(m_fd, buffer, sizeof buffer, 0);
        return count < 0 ? std::string() : std::string(buffer, static_cast<size_t>(count));
    }

private:
    int m_fd = -1;
    bool m_bound = false;
};

// stem begins with "@" for a name in the abstract namespace.
std::string uniqueName(const char* stem)
{
    // The process id keeps test programs running at the same time apart, since rand() is unseeded
    // and gives each of them the same sequence.
    return std::string(stem) + std::to_string(::getpid()) + "-" + std::to_string(std::rand());
}

} // namespace

TEST(SdNotify, DeliversToPathAndAbstractSockets)
{
    char folder[] = "/tmp/sdnotifyXXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string names[] = {std::string(folder) + "/notify", uniqueName("@hearth-notify-")};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // The receiver is bound before the send, because a datagram to an unbound name fails.
        // Closing it leaves the socket file in place, so the file is unlinked before rmdir.
        NotifyReceiver receiver(name);
        ASSERT_TRUE(receiver.bound());
        EXPECT_EQ(util::sdNotifySocket(name, "READY=1\nSTATUS=running"), VL_STATUS_SUCCESS);
        EXPECT_EQ(receiver.receive(), "READY=1\nSTATUS=running");
    }
    ::unlink(names[0].c_str());
    ::rmdir(folder);
}

TEST(SdNotify, UsesNotifySocketFromEnvironment)
{
    const std::string name = uniqueName("@hearth-env-");
    NotifyReceiver receiver(name);
    ASSERT_TRUE(receiver.bound());
    ::setenv("NOTIFY_SOCKET", name.c_str(), 1);
    bool sent = false;
    EXPECT_EQ(util::sdNotify("STOPPING=1", &sent), VL_STATUS_SUCCESS);
    EXPECT_TRUE(sent);
    EXPECT_EQ(receiver.receive(), "STOPPING=1");

    // Without a manager nothing is sent and nothing fails.
    ::unsetenv("NOTIFY_SOCKET");
    // sent is still true from the first call, so the check below shows that sdNotify resets it.
    EXPECT_EQ(util::sdNotify("READY=1", &sent), VL_STATUS_SUCCESS);
    EXPECT_FALSE(sent);
}

TEST(SdNotify, RejectsBadSocketNames)
{
    // The third name is 201 characters long, more than the 108 bytes of sun_path on Linux. The
    // last is a well-formed address of another socket family, hence a status of its own.
    const struct {
        std::string name;
        vl_status status;
    } cases[] = {
        {"relative/path", VL_STATUS_INVALID_ARGUMENT},
        {"@", VL_STATUS_INVALID_ARGUMENT},
        {"/" + std::string(200, 'x'), VL_STATUS_INVALID_ARGUMENT},
        {"vsock:2:1234", VL_STATUS_NOT_SUPPORTED},
    };
    for (const auto& c : cases)
        EXPECT_EQ(util::sdNotifySocket(c.name, "READY=1"), c.status) << c.name;
    // A well-formed name nobody listens on fails with the system's error, not silently.
    EXPECT_NE(util::sdNotifySocket("/nonexistent-folder/notify", "READY=1"), VL_STATUS_SUCCESS);
}
