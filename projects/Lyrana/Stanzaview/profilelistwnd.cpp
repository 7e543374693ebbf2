// The display profile chooser.
#include "profilelistwnd.h"

namespace stanzaview {

using cantica::SongDisplayProfile;

// Offers the screen profiles as buttons and yields an index into the process-wide profile list,
// not a position among the buttons. doSelectProfile() collects the indexes that serve the screen,
// and display() looks each one up again for its name and to find the current profile.
ProfileListWnd::ProfileListWnd(int width, int height)
    : ChooserWnd(width, height, vell::VLString(kPromptKey))
{
}

ProfileListWnd::~ProfileListWnd() = default;

void ProfileListWnd::addProfile(int profileIndex, bool)
{
    assertOwningThread();
    m_items.add(profileIndex);
}

void ProfileListWnd::clearProfiles()
{
    assertOwningThread();
    m_items.clear();
}

SongDisplayProfile* ProfileListWnd::getProfile(int i) const
{
    return i >= 0 && i < m_items.size() ? SongDisplayProfile::getProfile(m_items[i]) : nullptr;
}

void ProfileListWnd::display(int seconds, const SongDisplayProfile* current)
{
    assertOwningThread();
    int defaultIndex = -1;
    for (int i = 0; i < m_items.size(); ++i) {
        // The test of current keeps a null one from matching an item whose profile is missing.
        // What is stored is the list index: with profiles 0, 3 and 5 listed and 3 current, the
        // default is 3, not position 1.
        if (getProfile(i) == current && current)
            defaultIndex = m_items[i];
    }
    beginChoices(seconds, defaultIndex);
    for (int i = 0; i < m_items.size(); ++i) {
        const SongDisplayProfile* profile = getProfile(i);
        addChoice(profile ? profile->name() : vell::VLString(), kFirstButtonId + UINT(m_items[i]), m_items[i],
                  profile && profile == current);
    }
    showChoices();
}

int ProfileListWnd::doSelectProfile(PKBaseWnd* parent, const SongDisplayProfile* current)
{
    const CSize size = parent && parent->hasWindow() ? parent->clientRect().Size() : CSize(400, 300);
    ProfileListWnd chooser(size.cx, size.cy);
    for (int i = 0; i < SongDisplayProfile::getProfileCount(); ++i) {
        const SongDisplayProfile* profile = SongDisplayProfile::getProfile(i);
        // type() is tested as a set of bits, so a profile that serves other targets besides the
        // screen is listed too.
        if (profile && (profile->type() & SongDisplayProfile::kTargetScreen))
            chooser.addProfile(i, profile == current);
    }
    if (!chooser.createOver(parent))
        return 0;
    chooser.display(10, current);
    return chooser.runModal(parent);
}

} // namespace stanzaview
