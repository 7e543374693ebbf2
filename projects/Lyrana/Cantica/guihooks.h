// The two places where the song library needs a GUI it does not link: a notice shown to the
// user (a message box with an error icon) and the wait cursor of long operations. A GUI
// program installs its own functions at start-up; until then a notice goes to standard error
// and the wait cursor does nothing.
#ifndef CANTICA_GUIHOOKS_H
#define CANTICA_GUIHOOKS_H

#include <vellrt/vlstring.h>

#include <functional>

namespace cantica {

// Message box style bits the library passes: an OK button with the error icon.
inline constexpr unsigned kNoticeError = 0x10;

// html: the text in the HTML subset of the suite's message box; style: message box bits.
using NoticeHook = std::function<void(const vell::VLString& html, unsigned style)>;
// on: true when a long operation starts, false when it ends.
using WaitCursorHook = std::function<void(bool on)>;

// Install or, with an empty function, restore the default. Any thread; the hooks are called
// on the thread that shows the notice or runs the operation.
void setNoticeHook(NoticeHook hook);
void setWaitCursorHook(WaitCursorHook hook);

void showNotice(const vell::VLString& html, unsigned style);

// Shows the wait cursor for its lifetime.
class WaitCursorScope {
public:
    WaitCursorScope();
    ~WaitCursorScope();
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;
};

} // namespace cantica

#endif
