// The places where the song library needs a GUI it does not link: a notice shown to the user
// (a message box with an error icon), the wait cursor of long operations and the dialogs that
// choose files and folders to import. A GUI program installs its own functions at start-up;
// until then a notice goes to standard error, the wait cursor does nothing and the import
// dialogs choose nothing.
#ifndef CANTICA_GUIHOOKS_H
#define CANTICA_GUIHOOKS_H

#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

#include <functional>

namespace cantica {

// Message box style bits the library passes: an OK button with the error, warning or
// information icon.
inline constexpr unsigned kNoticeError = 0x10;
inline constexpr unsigned kNoticeWarning = 0x30;
inline constexpr unsigned kNoticeInformation = 0x40;

// html: the text in the HTML subset of the suite's message box; style: message box bits.
using NoticeHook = std::function<void(const vell::VLString& html, unsigned style)>;
// on: true when a long operation starts, false when it ends.
using WaitCursorHook = std::function<void(bool on)>;
// The import dialogs (installed on each database): the files chosen with the given filter
// (filefilter.h), or the folder chosen under the given title; empty when the user cancelled.
using ChooseFilesHook = std::function<vell::VLStringArray(const vell::VLString& filter)>;
using ChooseFolderHook = std::function<vell::VLString(const vell::VLString& title)>;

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
