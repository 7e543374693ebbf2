// The players' shared controller part: profile and blackout.
#include "followercontroller.h"

namespace followercore {

// Passes the chosen display profile and the blackout on to the song set and the view.
FollowerController::FollowerController(FollowerSongSet& set, FollowerView& view, util::VLAppConfig& store,
                                       const vell::VLString& optionsGroup)
    : m_set(set), m_store(store), m_optionsGroup(optionsGroup), m_followerView(view)
{
}

void FollowerController::setProfile(int index)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (cantica::SongDisplayProfile* profile = FollowerSongSet::profileAt(index))
        setProfile(profile);
}

void FollowerController::setProfile(cantica::SongDisplayProfile* profile)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    // Null is accepted here: adoptProfile then sets every capo and local transpose to 0 and stores
    // no name.
    m_profile = profile;
    m_followerView.setSongProfile(profile);
    // Fills the view's settings from the displayed entry, so it must come before refreshSong.
    m_set.adoptProfile(profile, m_followerView.songSettings(), m_store, m_optionsGroup);
    m_followerView.refreshSong();
}

void FollowerController::setBlackout(bool on)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    // Left clicks call setBlackout(false) even with no blackout on; this spares the repaint.
    if (on == m_blackout)
        return;
    m_blackout = on;
    m_followerView.showBlackout(on);
}

} // namespace followercore
