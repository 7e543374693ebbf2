/* EchoboardController: the stage screen without its widgets: the leader's messages applied to
 * the follower song set and the song window, the context menu's commands, blackout, the block
 * mode and block highlight switches. Options, group "options/" + program name: "BlockMode",
 * "BlockHighlights" (both 0) and "SelectedProfile" ("Words").
 * Window thread only. */
#ifndef ECHOBOARD_ECHOBOARDCONTROLLER_H
#define ECHOBOARD_ECHOBOARDCONTROLLER_H

#include <Echoboard/echoboardrules.h>

#include <FollowerCore/followercontroller.h>
#include <FollowerCore/followersongset.h>

#include <Cantica/songdisplayprofile.h>
#include <Cantica/songtextstyle.h>

namespace util {
class VLAppConfig;
}

namespace echoboard {

class EchoboardView : public followercore::FollowerView {
public:
    // SongWnd::setSong(song, block) and what follows it.
    virtual void setSong(const cantica::Song* song, int block) = 0;
    // The block the song window shows (-1 the whole song).
    virtual int songBlock() const = 0;
    virtual void showSongBlock(int block) = 0;
    virtual void highlightBlock(int block) = 0;
    virtual int chooseProfile(const cantica::SongDisplayProfile* current) = 0;
    virtual void chooseLeader() = 0;
    virtual void closeMain() = 0;
};

class EchoboardController : public followercore::FollowerController {
public:
    EchoboardController(followercore::FollowerSongSet& set, EchoboardView& view, util::VLAppConfig& store,
                        const vell::VLString& optionsGroup);

    /* Reads the options and applies the command line: the profile the command line names (any
     * target), else the stored one among screen profiles, else profile 0; null without
     * profiles. */
    cantica::SongDisplayProfile* readOptions(const CommandLine& options);

    void showSong(int index);
    void onCommand(int id);
    void onLeaderMessage(const vell::VLMsg& message);

    bool blockMode() const noexcept { return m_blockMode; }
    bool blockHighlights() const noexcept { return m_blockHighlights; }
    bool leaderBlockMode() const noexcept { return m_leaderBlockMode; }

private:
    EchoboardView& m_view;
    bool m_blockMode = false;
    bool m_blockHighlights = false;
    bool m_leaderBlockMode = false;
};

} // namespace echoboard

#endif
