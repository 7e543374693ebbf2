// The notices told to the operator: one per reason and content, open until closed, the recent
// ones kept.
#include <Presenter/models/noticeboard.h>

#include <Presenter/presenterrules.h>

#include <algorithm>

namespace presenter {

vell::VLString Notice::describe() const
{
    if (tellers.empty())
        return text;
    vell::VLString names;
    for (const vell::VLString& teller : tellers)
        names += (names.isEmpty() ? vell::VLString() : vell::VLString(", ")) + teller;
    return text + vell::VLString(" (") + names + vell::VLString(")");
}

uint64_t NoticeBoard::tell(const vell::VLString& text, uintptr_t content, const vell::VLString& teller,
                           bool contentLive)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    if (text.isEmpty())
        return 0;
    // The newest notice of that reason and content: a display that tells it later joins it. One
    // the operator closed, or whose content went, takes the teller and stays closed; the
    // Presenter's own notices (about no content) are told again when they come again.
    const auto same = std::find_if(m_notices.rbegin(), m_notices.rend(), [&](const Notice& notice) {
        return notice.text == text && notice.content == content && (notice.open || content != 0);
    });
    Notice* notice = same != m_notices.rend() ? &*same : nullptr;
    if (!notice) {
        m_notices.push_back(Notice{m_nextId++, text, {}, content, contentLive});
        notice = &m_notices.back();
    }
    if (!teller.isEmpty() && std::find(notice->tellers.begin(), notice->tellers.end(), teller) == notice->tellers.end())
        notice->tellers.push_back(teller);
    const uint64_t id = notice->id;
    trim();
    notify();
    return id;
}

bool NoticeBoard::close(uint64_t id)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    const auto it = std::find_if(m_notices.begin(), m_notices.end(),
                                 [id](const Notice& notice) { return notice.id == id && notice.open; });
    if (it == m_notices.end())
        return false;
    it->open = false;
    trim();
    notify();
    return true;
}

void NoticeBoard::liveContentIs(uintptr_t content)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    bool closed = false;
    for (Notice& notice : m_notices) {
        if (notice.open && notice.content != 0 && notice.content != content) {
            notice.open = false;
            closed = true;
        }
    }
    if (closed) {
        trim();
        notify();
    }
}

std::vector<Notice> NoticeBoard::openNotices() const
{
    std::vector<Notice> open;
    std::copy_if(m_notices.begin(), m_notices.end(), std::back_inserter(open),
                 [](const Notice& notice) { return notice.open; });
    return open;
}

std::vector<Notice> NoticeBoard::recent() const
{
    return std::vector<Notice>(m_notices.rbegin(), m_notices.rend());
}

const Notice* NoticeBoard::find(uint64_t id) const
{
    const auto it =
        std::find_if(m_notices.begin(), m_notices.end(), [id](const Notice& notice) { return notice.id == id; });
    return it == m_notices.end() ? nullptr : &*it;
}

void NoticeBoard::trim()
{
    // Closed notices go oldest first; open ones go only when there are more than the board keeps.
    while (m_notices.size() > kKept) {
        const auto oldest =
            std::find_if(m_notices.begin(), m_notices.end(), [](const Notice& notice) { return !notice.open; });
        m_notices.erase(oldest != m_notices.end() ? oldest : m_notices.begin());
    }
}

void NoticeBoard::notify() const
{
    if (changed)
        changed();
}

} // namespace presenter
