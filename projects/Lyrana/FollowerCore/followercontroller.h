/* FollowerController: what the players' controllers share without widgets: the display
 * profile (its defaults for every entry, its name stored as "SelectedProfile"), the shown song
 * and the blackout. FollowerView is what it asks of the windows. Window thread only. */
#ifndef FOLLOWERCORE_FOLLOWERCONTROLLER_H
#define FOLLOWERCORE_FOLLOWERCONTROLLER_H

#include <FollowerCore/followersongset.h>

#include <Cantica/songdisplayprofile.h>
#include <Cantica/songtextstyle.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlthreadowner.h>

namespace util {
class VLAppConfig;
}

namespace followercore {

class FollowerView {
public:
    virtual ~FollowerView() = default;
    // The song window's settings, filled before a refresh.
    virtual cantica::SongDisplaySettings& songSettings() = 0;
    virtual void setSongProfile(cantica::SongDisplayProfile* profile) = 0;
    virtual void refreshSong() = 0;
    // Hides (on) or shows the panes and repaints.
    virtual void showBlackout(bool on) = 0;
};

class FollowerController {
public:
    /* set, view and store outlive the controller. */
    FollowerController(FollowerSongSet& set, FollowerView& view, util::VLAppConfig& store,
                       const vell::VLString& optionsGroup);
    virtual ~FollowerController() = default;

    /* The profile of the process-wide list (index outside it: nothing). */
    void setProfile(int index);
    /* Every entry takes the profile's defaults, the shown one's go to the song window. */
    void setProfile(cantica::SongDisplayProfile* profile);
    cantica::SongDisplayProfile* profile() const noexcept { return m_profile; }
    void setBlackout(bool on);
    /* A left mouse button event in the main window ends a blackout. */
    void onLeftMouse() { setBlackout(false); }
    bool isBlackout() const noexcept { return m_blackout; }
    const cantica::Song* currentSong() const noexcept { return m_currentSong; }

protected:
    FollowerSongSet& m_set;
    util::VLAppConfig& m_store;
    vell::VLString m_optionsGroup;
    cantica::SongDisplayProfile* m_profile = nullptr;
    const cantica::Song* m_currentSong = nullptr;
    bool m_blackout = false;

private:
    FollowerView& m_followerView;
    vell::VLThreadOwner m_owner; // the window thread that made the controller
};

} // namespace followercore

#endif
