// What Reelcast's tests on an X server of their own share: the server (started by the test
// program's main, whose environment points every program it starts at it) and free ports.
#ifndef REELCAST_TESTS_X11TESTING_H
#define REELCAST_TESTS_X11TESTING_H

#include "xserver.h"

#include <vellrt/vlsocket.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace reelcastx11 {

const projectortest::XServer& xServer();

// A loopback port that was free a moment ago.
inline uint16_t freePort()
{
    vell::VLTcpSocket probe;
    EXPECT_EQ(probe.listen(vell::VLString("127.0.0.1"), 0), VL_STATUS_SUCCESS);
    return probe.localPort();
}

} // namespace reelcastx11

#endif
