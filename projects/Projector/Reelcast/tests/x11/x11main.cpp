// The main of Reelcast's tests on an X server: a home of the run's own, then the server, whose
// display this program and every program it starts use.
#include "x11testing.h"

#include <testmain/testhome.h>

#include <QApplication>

#include <cstdio>

namespace {

const projectortest::XServer* theServer = nullptr;

} // namespace

const projectortest::XServer& reelcastx11::xServer() { return *theServer; }

int main(int argc, char** argv)
{
    const suite_testing::TemporaryHome home;
    home.restartInside(argv);
    projectortest::XServer server;
    if (!server.start()) {
        std::fputs("Reelcast_x11_tests: no X server could be started (Xvfb)\n", stderr);
        return 1;
    }
    theServer = &server;
    const projectortest::XClientScope client(server);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
