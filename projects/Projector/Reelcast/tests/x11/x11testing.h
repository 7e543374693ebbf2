// What Reelcast's tests on an X server of their own share: the server (started by the test
// program's main, whose environment points every program it starts at it) and the ports held
// for the programs they start.
#ifndef REELCAST_TESTS_X11TESTING_H
#define REELCAST_TESTS_X11TESTING_H

#include "xserver.h"

#include <desktop/testing/reservedports.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace reelcastx11 {

const projectortest::XServer& xServer();

} // namespace reelcastx11

#endif
