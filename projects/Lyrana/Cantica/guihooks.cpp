// The notice, question, wait-cursor and progress hooks and their defaults.
#include <Cantica/guihooks.h>

#include <cstdio>
#include <mutex>

namespace cantica {

namespace {

// One lock guards all four hooks; being built on first use, it and they can be used while other
// static objects are still being set up.
std::mutex& hookLock()
{
    static std::mutex lock;
    return lock;
}

NoticeHook& noticeHook()
{
    static NoticeHook hook;
    return hook;
}

QuestionHook& questionHook()
{
    static QuestionHook hook;
    return hook;
}

WaitCursorHook& waitCursorHook()
{
    static WaitCursorHook hook;
    return hook;
}

ProgressHook& progressHook()
{
    static ProgressHook hook;
    return hook;
}

// The innermost gathering on this thread, null when there is none; being per thread, it is read
// without the lock.
thread_local NoticeGathering* t_gathering = nullptr;

// How grave a notice style is: an error, a warning, anything else.
int gravity(unsigned style)
{
    // The style values cannot be compared directly: a warning (0x30) is numerically above an error
    // (0x10).
    return style == kNoticeError ? 2 : style == kNoticeWarning ? 1 : 0;
}

void setWaitCursor(bool on)
{
    WaitCursorHook hook;
    {
        std::lock_guard lock(hookLock());
        // Copied so that the call below runs unlocked: a hook that installs another would
        // otherwise block on this lock.
        hook = waitCursorHook();
    }
    if (hook)
        hook(on);
}

} // namespace

void setNoticeHook(NoticeHook hook)
{
    std::lock_guard lock(hookLock());
    noticeHook() = std::move(hook);
}

void setQuestionHook(QuestionHook hook)
{
    std::lock_guard lock(hookLock());
    questionHook() = std::move(hook);
}

void setWaitCursorHook(WaitCursorHook hook)
{
    std::lock_guard lock(hookLock());
    waitCursorHook() = std::move(hook);
}

void setProgressHook(ProgressHook hook)
{
    std::lock_guard lock(hookLock());
    progressHook() = std::move(hook);
}

void showNotice(const vell::VLString& html, unsigned style)
{
    if (t_gathering) {
        t_gathering->add(html, style);
        return;
    }
    NoticeHook hook;
    {
        std::lock_guard lock(hookLock());
        hook = noticeHook();
    }
    // Called outside the lock: a message box runs an event loop that may show another notice.
    if (hook)
        hook(html, style);
    else
        std::fprintf(stderr, "%s\n", html.toUtf8().c_str());
}

NoticeGathering::NoticeGathering() : m_outer(t_gathering)
{
    t_gathering = this;
}

NoticeGathering::~NoticeGathering()
{
    // Gatherings must end in the reverse order of their making, on the same thread, or this puts
    // back the wrong one.
    t_gathering = m_outer;
}

void NoticeGathering::add(const vell::VLString& html, unsigned style)
{
    if (!m_text.isEmpty())
        m_text += vell::VLString("<p>");
    m_text += html;
    // The zero test lets a first notice of gravity 0 set the style; on a tie the earlier stays.
    // 0x40, 0x30, 0x10, 0x30 ends as 0x10.
    if (m_style == 0 || gravity(style) > gravity(m_style))
        m_style = style;
}

bool askQuestion(const vell::VLString& html)
{
    QuestionHook hook;
    {
        std::lock_guard lock(hookLock());
        hook = questionHook();
    }
    return hook && hook(html);
}

WaitCursorScope::WaitCursorScope()
{
    setWaitCursor(true);
}

WaitCursorScope::~WaitCursorScope()
{
    // Nested scopes are not counted: two give the hook true, true, false, false.
    setWaitCursor(false);
}

ProgressScope::ProgressScope(const vell::VLString& title) : m_title(title)
{
    report(0);
}

ProgressScope::~ProgressScope()
{
    report(-1);
}

void ProgressScope::setTotal(int total)
{
    // A negative total becomes 0, the value for a count not known.
    m_total = total > 0 ? total : 0;
    report(m_done);
}

void ProgressScope::advance()
{
    // Counted before reporting, so the first step reports 1; done is not capped at the total.
    report(++m_done);
}

void ProgressScope::report(int done) const
{
    ProgressHook hook;
    {
        std::lock_guard lock(hookLock());
        hook = progressHook();
    }
    // Outside the lock: a progress window may run events that report too.
    if (hook)
        hook(m_title, done, m_total);
}

} // namespace cantica
