// The places where the song library needs a GUI it does not link: a notice shown to the user
// (a message box with an error icon), a question answered Yes or No, the wait cursor and the
// progress of long operations and the dialogs that choose files and folders to import. A GUI
// program installs its own functions at start-up; until then a notice goes to standard error,
// a question is answered No, the wait cursor and the progress do nothing and the import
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
// html: the question in the same HTML subset; true when the user answers Yes.
using QuestionHook = std::function<bool(const vell::VLString& html)>;
// on: true when a long operation starts, false when it ends.
using WaitCursorHook = std::function<void(bool on)>;
// A long operation's progress: its title, the steps done and the steps in all (0 while the
// count is not known); once more with done -1 when the operation ends.
using ProgressHook = std::function<void(const vell::VLString& title, int done, int total)>;
// The import dialogs (installed on each database): the files chosen with the given filter
// (filefilter.h), or the folder chosen under the given title; empty when the user cancelled.
using ChooseFilesHook = std::function<vell::VLStringArray(const vell::VLString& filter)>;
using ChooseFolderHook = std::function<vell::VLString(const vell::VLString& title)>;

// Install or, with an empty function, restore the default. Any thread; the hooks are called
// on the thread that shows the notice or runs the operation.
void setNoticeHook(NoticeHook hook);
void setQuestionHook(QuestionHook hook);
void setWaitCursorHook(WaitCursorHook hook);
void setProgressHook(ProgressHook hook);

// Shows the notice through the installed hook, or hands it to the thread's NoticeGathering.
void showNotice(const vell::VLString& html, unsigned style);
// Asks the user (Yes and No, question icon); false without a GUI, so that nothing changes.
bool askQuestion(const vell::VLString& html);

// For its lifetime, the notices shown on the thread that made it are gathered here instead of
// shown, so that a program's start-up tells the user everything it met in one message. Scopes
// nest: the innermost gathers.
class NoticeGathering {
public:
    NoticeGathering();
    ~NoticeGathering();
    NoticeGathering(const NoticeGathering&) = delete;
    NoticeGathering& operator=(const NoticeGathering&) = delete;

    void add(const vell::VLString& html, unsigned style);
    // The notices' texts joined by paragraph breaks, in the order shown; empty when none was.
    const vell::VLString& text() const noexcept { return m_text; }
    // The style of the gravest notice gathered (an error before a warning before the rest); 0
    // when none was.
    unsigned style() const noexcept { return m_style; }

private:
    NoticeGathering* m_outer;
    vell::VLString m_text;
    unsigned m_style = 0;
};

// Shows the wait cursor for its lifetime.
class WaitCursorScope {
public:
    WaitCursorScope();
    ~WaitCursorScope();
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;
};

// Reports one long operation's progress to the installed hook for its lifetime: at once with
// no steps known, then after every step, and its end when it goes.
class ProgressScope {
public:
    explicit ProgressScope(const vell::VLString& title);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    // The steps in all, once they are known (the steps done so far count).
    void setTotal(int total);
    // One more step done.
    void advance();
    int done() const noexcept { return m_done; }
    int total() const noexcept { return m_total; }

private:
    void report(int done) const;

    vell::VLString m_title;
    int m_done = 0;
    int m_total = 0;
};

} // namespace cantica

#endif
