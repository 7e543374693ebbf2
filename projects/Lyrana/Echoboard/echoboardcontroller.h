/* EchoboardController: the stage screen without its widgets: the leader's messages applied to
 * the follower song set and the song window, the context menu's commands, blackout, the block
 * mode and block highlight switches. Options, group "options/" + program name: "BlockMode",
 * "BlockHighlights" (both 0) and "SelectedProfile" ("Words").
 * Window thread only. */
#ifndef ECHOBOARD_ECHOBOARDCONTROLLER_H
#define ECHOBOARD_ECHOBOARDCONTROLLER_H

#include <Echoboard/echoboardrules.h>

#include <FollowerCore/followersongset.h>

#include <Cantica/songdisplayprofile.h>
#include <Cantica/songtextstyle.h>

namespace util {
class VLAppConfig;
}

namespace echoboard {

class EchoboardView {
public:
    virtual ~EchoboardView() = default;
    virtual cantica::SongDisplaySettings& songSettings() = 0;
    // SongWnd::setSong(song, block) and what follows it.
    virtual void setSong(const cantica::Song* song, int block) = 0;
    // The block the song window shows (-1 the whole song).
    virtual int songBlock() const = 0;
    virtual void setSongProfile(cantica::SongDisplayProfile* profile) = 0;
    virtual void showSongBlock(int block) = 0;
    virtual void highlightBlock(int block) = 0;
    virtual void refreshSong() = 0;
    virtual void showBlackout(bool on) = 0;
    virtual int chooseProfile(const cantica::SongDisplayProfile* current) = 0;
    virtual void chooseLeader() = 0;
    virtual void closeMain() = 0;
};

class EchoboardController {
public:
    EchoboardController(followercore::FollowerSongSet& set, EchoboardView& view, util::VLAppConfig& store,
                        const vell::VLString& optionsGroup);

    /* Reads the options and applies the command line: the profile the command line names (any
     * target), else the stored one among screen profiles, else profile 0; null without
     * profiles. */
    cantica::SongDisplayProfile* readOptions(const CommandLine& options);
    void setProfile(cantica::SongDisplayProfile* profile);
    void setProfile(int index);
    cantica::SongDisplayProfile* profile() const noexcept { return m_profile; }

    void showSong(int index);
    void onCommand(int id);
    void onLeaderMessage(const vell::VLMsg& message);
    void setBlackout(bool on);
    void onLeftMouse() { setBlackout(false); }

    bool blockMode() const noexcept { return m_blockMode; }
    bool blockHighlights() const noexcept { return m_blockHighlights; }
    bool leaderBlockMode() const noexcept { return m_leaderBlockMode; }
    bool isBlackout() const noexcept { return m_blackout; }
    const cantica::Song* currentSong() const noexcept { return m_currentSong; }

private:
    followercore::FollowerSongSet& m_set;
    EchoboardView& m_view;
    util::VLAppConfig& m_store;
    vell::VLString m_optionsGroup;
    cantica::SongDisplayProfile* m_profile = nullptr;
    const cantica::Song* m_currentSong = nullptr;
    bool m_blockMode = false;
    bool m_blockHighlights = false;
    bool m_leaderBlockMode = false;
    bool m_blackout = false;
};

} // namespace echoboard

#endif
