// Connection: built from adverts, its display string and what makes two the same service.
#include <TesselBase/connection.h>

#include <gtest/gtest.h>

TEST(Connection, FromAdvertTakesHostPortAndSenderAddress)
{
    util::VLAdvert advert;
    advert.connection("tcp:Stage-PC:13000");
    advert.set("ipaddr", vell::VLString("192.168.1.20"));
    const Connection connection(advert);
    EXPECT_EQ(connection.hostname(), vell::VLString("Stage-PC"));
    EXPECT_EQ(connection.ipaddr(), vell::VLString("192.168.1.20"));
    EXPECT_EQ(connection.port(), 13000);
    EXPECT_EQ(connection.address(), vell::VLString("192.168.1.20"));
    EXPECT_EQ(connection.getDisplayString(), vell::VLString("tcp:Stage-PC:13000"));

    const Connection withoutAddress(util::VLAdvert{});
    EXPECT_TRUE(withoutAddress.isEmpty());
    EXPECT_EQ(Connection("localhost", "", 13000).address(), vell::VLString("localhost"));
}

TEST(Connection, SameServiceByHostIgnoringCaseAndPort)
{
    struct Case {
        Connection a;
        Connection b;
        bool same;
    };
    const Case cases[] = {
        {{"stage", "10.0.0.1", 13000}, {"Stage", "10.0.0.1", 13000}, true},
        {{"stage", "127.0.0.1", 13000}, {"stage", "10.0.0.1", 13000}, true}, // loopback vs LAN
        {{"stage", "10.0.0.1", 13000}, {"stage", "10.0.0.1", 13001}, false},
        {{"stage", "10.0.0.1", 13000}, {"booth", "10.0.0.1", 13000}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.same) << c.a.getDisplayString().toUtf8() << " " << c.b.getDisplayString().toUtf8();
        EXPECT_EQ(c.a != c.b, !c.same);
    }

    Connection connection("stage", "10.0.0.1", 13000);
    connection.clear();
    EXPECT_TRUE(connection.isEmpty());
    EXPECT_EQ(connection, Connection());
}
