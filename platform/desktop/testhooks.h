/* A nested event loop opened on request of the environment, so that a test can stop a program
 * that is started for real while a menu or a modal dialog of it is open. Unset, nothing
 * happens. Window thread. */
#ifndef DESKTOP_TESTHOOKS_H
#define DESKTOP_TESTHOOKS_H

class QWidget;

namespace desktop {

/* The variable: "dialog" opens a modal question without an escape button (the kind that a
 * plain close does not end), "menu" a context menu; each over parent (or alone). */
inline constexpr const char* kTestNestedLoopVariable = "SUITE_TEST_NESTED_LOOP";
/* Written to standard error once the menu or dialog shows, inside its own event loop. */
inline constexpr const char* kTestNestedLoopOpenLine = "test nested loop open";

/* Opens what the variable asks for as soon as the current event loop runs. */
void openTestNestedLoopIfAsked(QWidget* parent);

} // namespace desktop

#endif
