/* StagemirrorController: the words follower without its windows: the leader's messages applied
 * to the follower song set with Stagemirror's follow-ups (the shown song, block highlights,
 * auto-save), the connection changes, the options, the copied text and the auto-save switch.
 * The windows implement StagemirrorView. Window thread only. */
#ifndef STAGEMIRROR_STAGEMIRRORCONTROLLER_H
#define STAGEMIRROR_STAGEMIRRORCONTROLLER_H

#include <Stagemirror/autosaver.h>

#include <FollowerCore/leaderchange.h>

#include <vellrt/vlmsg.h>
#include <vellrt/vlstring.h>

namespace cantica {
class Song;
class SongDisplayProfile;
class SongDisplaySettings;
}
namespace util {
class VLAppConfig;
}

namespace stagemirror {

class StagemirrorView {
public:
    virtual ~StagemirrorView() = default;
    virtual cantica::SongDisplaySettings& songSettings() = 0;
    // The song to show (null: none) and its profile; each followed by refreshSong.
    virtual void setSong(const cantica::Song* song) = 0;
    virtual void setSongProfile(cantica::SongDisplayProfile* profile) = 0;
    virtual void refreshSong() = 0;
    virtual void highlightBlock(int block) = 0;
    virtual void refreshSongList() = 0;
    virtual void markLeaderSong(int index) = 0;
    virtual void updateSongButton(int index) = 0;
    // The options dialog over the given options; true when OK changed them.
    virtual bool runOptionsDialog(AutoSaveOptions& options) = 0;
    virtual void setClipboardText(const vell::VLString& text) = 0;
    virtual void saveSongAs(const cantica::Song& song) = 0;
};

class StagemirrorController : private followercore::SongListFollower {
public:
    StagemirrorController(followercore::FollowerSongSet& set, StagemirrorView& view, util::VLAppConfig& store,
                          const vell::VLString& optionsGroup);

    // The options as at start (the folder tested now).
    void readOptions();
    // The profile becomes the song window's; its name is stored as "SelectedProfile".
    void setProfile(cantica::SongDisplayProfile* profile);
    cantica::SongDisplayProfile* profile() const noexcept { return m_profile; }

    void onLeaderMessage(const vell::VLMsg& message);
    void onConnectionChanged(bool connected);
    void showSong(int index) override;
    // The menu: whether it may open (connected, not loading) is the window's test.
    void toggleAutoSave();
    void showOptions();
    void copySongText();
    void saveSongAs();
    // Program exit.
    void exit();

    const cantica::Song* currentSong() const noexcept { return m_current; }
    AutoSaver& autoSaver() noexcept { return m_autoSaver; }
    bool showBlockHighlights() const noexcept { return m_showBlockHighlights; }
    bool followSelection() const noexcept { return m_followSelection; }

    // The song's text as the clipboard takes it: Unicode with line feeds only.
    static vell::VLString clipboardText(const cantica::Song& song);

private:
    // SongListFollower
    void takeTransposedSong(int index) override { takeUpdatedSong(index); }
    void takeUpdatedSong(int index) override;
    void refreshSong() override { m_view.refreshSong(); }
    /* Makes the list's buttons afresh and marks the leader's song on them again. */
    void refreshSongList() override;
    void markLeaderSong(int index) override { m_view.markLeaderSong(index); }
    void updateSongButton(int index) override { m_view.updateSongButton(index); }
    void highlightBlock(int block) override { m_view.highlightBlock(block); }
    bool followsLeaderSelection() const override { return m_followSelection; }
    bool showsBlockHighlights() const override { return m_showBlockHighlights; }

    void autoSaveEntry(int index);
    void autoSaveAll();

    followercore::FollowerSongSet& m_set;
    StagemirrorView& m_view;
    util::VLAppConfig& m_store;
    vell::VLString m_group;
    cantica::SongDisplayProfile* m_profile = nullptr;
    const cantica::Song* m_current = nullptr;
    bool m_showBlockHighlights = true;
    bool m_followSelection = true;
    AutoSaver m_autoSaver;
};

} // namespace stagemirror

#endif
