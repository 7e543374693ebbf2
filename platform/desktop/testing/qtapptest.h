/* GoogleTest fixture for tests that create widgets or paint: every test of a suite derived from
 * it runs with the offscreen QApplication in place. Include in test programs only. */
#ifndef DESKTOP_TESTING_QTAPPTEST_H
#define DESKTOP_TESTING_QTAPPTEST_H

#include <gtest/gtest.h>

#include <desktop/offscreenapp.h>

namespace desktop::testing {

class QtAppTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureOffscreenApplication(); }
};

} // namespace desktop::testing

#endif
