// Acts on the next modal dialog of a type once it is shown (tests only); the shared modal watch
// fails the test when it does not show or another modal dialog shows instead.
#ifndef CANTICA_UI_TESTS_MODALDRIVER_H
#define CANTICA_UI_TESTS_MODALDRIVER_H

#include <desktop/testing/modaldriver.h>

namespace testing_ui {

using desktop::testing::onNextModal;
using desktop::testing::typeFileName;

} // namespace testing_ui

#endif
