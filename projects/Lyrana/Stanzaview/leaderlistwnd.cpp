// The leader chooser.
#include "leaderlistwnd.h"

namespace stanzaview {

// Turns a list of leaders into chooser buttons whose values are positions in that list, so the
// result of the modal run indexes the caller's vector directly. doSelectLeader() runs the
// sequence: fill the list, create the window, display the buttons, run.
LeaderListWnd::LeaderListWnd(int width, int height) : ChooserWnd(width, height, vell::VLString(kPromptKey))
{
}

LeaderListWnd::~LeaderListWnd() = default;

void LeaderListWnd::setList(const std::vector<Connection>& leaders)
{
    assertOwningThread();
    m_items.clear();
    for (const Connection& leader : leaders)
        m_items.add(leader.getDisplayString());
}

void LeaderListWnd::display(int seconds, int defaultIndex)
{
    assertOwningThread();
    beginChoices(seconds, defaultIndex);
    // Leader 2 gets id 602 and value 2; a default outside the list leaves every button unselected.
    for (int i = 0; i < m_items.size(); ++i)
        addChoice(m_items[i], kFirstButtonId + UINT(i), i, i == defaultIndex);
    showChoices();
}

int LeaderListWnd::doSelectLeader(PKBaseWnd* parent, const std::vector<Connection>& leaders, int defaultIndex)
{
    const CSize size = parent && parent->hasWindow() ? parent->clientRect().Size() : CSize(400, 300);
    LeaderListWnd chooser(size.cx, size.cy);
    chooser.setList(leaders);
    if (!chooser.createOver(parent))
        return 0;
    chooser.display(10, defaultIndex);
    return chooser.runModal(parent);
}

} // namespace stanzaview
