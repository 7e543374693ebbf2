// The notices told to the operator: one per reason and content, open until closed, the recent
// ones kept.
#include <Presenter/models/noticeboard.h>

#include <Presenter/presenterrules.h>

#include <algorithm>
#include <iterator>

namespace presenter {

vell::VLString NoticeRow::describe() const
{
    return vell::VLString::format("Row %d: ", row) + what;
}

vell::VLString Notice::heading() const
{
    if (tellers.empty())
        return text;
    vell::VLString names;
    for (const vell::VLString& teller : tellers)
        names += (names.isEmpty() ? vell::VLString() : vell::VLString(", ")) + teller;
    return text + vell::VLString(" (") + names + vell::VLString(")");
}

vell::VLString Notice::describe(size_t rowsNamed) const
{
    vell::VLString described = heading();
    // The rows told last are the ones the operator just met.
    const size_t named = std::min(rows.size(), rowsNamed);
    if (named < rows.size())
        described += vell::VLString::format("\n%d rows, the last %d:", int(rows.size()), int(named));
    else if (rows.size() > 1)
        described += vell::VLString::format("\n%d rows:", int(rows.size()));
    for (size_t i = rows.size() - named; i < rows.size(); ++i)
        described += vell::VLString("\n") + rows[i].describe();
    return described;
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
        return notice.text == text && notice.content == content && notice.rows.empty()
               && (notice.open || content != 0);
    });
    Notice* notice = same != m_notices.rend() ? &*same : nullptr;
    if (!notice) {
        m_notices.push_back(Notice{m_nextId++, text, {}, content, contentLive, {}});
        notice = &m_notices.back();
    }
    if (!teller.isEmpty() && std::find(notice->tellers.begin(), notice->tellers.end(), teller) == notice->tellers.end())
        notice->tellers.push_back(teller);
    const uint64_t id = notice->id;
    trim();
    notify();
    return id;
}

uint64_t NoticeBoard::tellAboutRows(const vell::VLString& text, const std::vector<NoticeRow>& rows)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    if (text.isEmpty() || rows.empty())
        return 0;
    // Rows that fail alike join the open notice of that reason; told by its reason, never by
    // how alike their names are.
    const auto same = std::find_if(m_notices.rbegin(), m_notices.rend(), [&](const Notice& notice) {
        return notice.open && notice.content == 0 && !notice.rows.empty() && notice.text == text;
    });
    if (same != m_notices.rend()) {
        // The newest again: what was just told is what the operator reads first.
        Notice joined = std::move(*same);
        m_notices.erase(std::next(same).base());
        m_notices.push_back(std::move(joined));
    } else {
        m_notices.push_back(Notice{m_nextId++, text, {}, 0, true, {}});
    }
    Notice* notice = &m_notices.back();
    for (const NoticeRow& row : rows)
        if (std::find(notice->rows.begin(), notice->rows.end(), row) == notice->rows.end())
            notice->rows.push_back(row);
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
