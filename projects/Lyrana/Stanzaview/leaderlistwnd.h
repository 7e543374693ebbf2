/* LeaderListWnd: the modal chooser of a leader to follow: one big button per discovered
 * leader, a countdown prompt ("SelectLeaderTimeout"), and the default chosen when it runs out.
 * Window thread only. */
#ifndef STANZAVIEW_LEADERLISTWND_H
#define STANZAVIEW_LEADERLISTWND_H

#include <Stanzaview/chooserwnd.h>

#include <TesselBase/connection.h>
#include <vellrt/vlstringarray.h>

#include <vector>

namespace stanzaview {

class LeaderListWnd : public ChooserWnd {
public:
    static constexpr UINT kFirstButtonId = 600;
    // The prompt's entry in the string-table section "prompts".
    static constexpr const char* kPromptKey = "SelectLeaderTimeout";

    LeaderListWnd(int width, int height);
    ~LeaderListWnd() override;

    /* The leaders' display strings, in order. */
    void setList(const std::vector<Connection>& leaders);
    const vell::VLStringArray& items() const noexcept { return m_items; }

    /* Shows one button per leader (id 600 + position; the default selected) and counts down
     * from seconds. */
    virtual void display(int seconds, int defaultIndex);

    /* Lets the user choose among leaders over parent within ten seconds; the index of the
     * chosen leader, the default when none was clicked. With no leaders (or no default) the
     * result is 0; -1 when the chooser or the parent closed first: callers check it against
     * their list. */
    static int doSelectLeader(PKBaseWnd* parent, const std::vector<Connection>& leaders, int defaultIndex);

private:
    vell::VLStringArray m_items;
};

} // namespace stanzaview

#endif
