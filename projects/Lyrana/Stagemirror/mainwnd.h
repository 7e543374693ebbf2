/* MainWnd: the words follower's main window, a column with the leader's song list beside the
 * song as the audience sees it. It implements the controller's view, hands the leader
 * listener's messages (0x8001, 0x8002), the song buttons (1000 + i) and the menu's commands to
 * the controller, and keeps its placement and the song list's width under "windows/" +
 * program name. Window thread only. */
#ifndef STAGEMIRROR_MAINWND_H
#define STAGEMIRROR_MAINWND_H

#include <Stagemirror/stagemirrorcontroller.h>

#include <FollowerCore/followerapp.h>

#include <Panekit/pkmanagerwnd.h>
#include <Panekit/pksplitterwnd.h>
#include <Stanzaview/songlistwnd.h>
#include <Stanzaview/songwnd.h>

#include <functional>

class QMenu;

namespace stagemirror {

class MainWnd;

// The song window: the song, or a status text while there is nothing to show.
class WordsSongWnd : public stanzaview::SongWnd {
public:
    explicit WordsSongWnd(MainWnd& main);
    // followercore::statusText: the leader's refusal or "Waiting for connection to leader..."
    // when not connected, "Loading Song Set..." while a set loads, else empty (the song is
    // drawn).
    static vell::VLString statusText(bool connected, bool loading, int32_t refusal = 0);
    void onDraw(XDC& dc) override;
    void onRightMouseButton(int action, CPoint point) override;

private:
    MainWnd& m_main;
};

class MainWnd : public PKManagerWnd, public StagemirrorView {
public:
    enum Command {
        kCmdCopyText = 32772,
        kCmdSongInfo = 32774,
        kCmdSaveAs = 32776,
        kCmdAutoSave = 32779,
        kCmdOptions = 32782,
    };
    static constexpr int kSongListWidth = 200;
    // The splitter's bar between the list and the song, and the song window's smallest width.
    static constexpr int kBarWidth = 2;
    static constexpr int kBarBorder = 2;
    static constexpr int kSongMinWidth = 100;

    // app outlives the window; prepareFollowing has run.
    explicit MainWnd(followercore::FollowerApp& app);
    ~MainWnd() override;

    bool init() override;
    followercore::FollowerApp& app() noexcept { return m_app; }
    StagemirrorController& controller() noexcept { return m_controller; }
    stanzaview::SongListWnd& songList() noexcept { return *m_songList; }
    WordsSongWnd& songWnd() noexcept { return *m_songWnd; }
    // Context menu 310 (the caller owns it), or null while the menu may not open.
    QMenu* makeContextMenu();

    // Seams for tests: the clipboard and the options dialog.
    std::function<void(const vell::VLString&)> clipboardSink;
    std::function<bool(AutoSaveOptions&)> optionsDialog;

    // StagemirrorView
    cantica::SongDisplaySettings& songSettings() override;
    void setSong(const cantica::Song* song) override;
    void setSongProfile(cantica::SongDisplayProfile* profile) override;
    void refreshSong() override;
    void highlightBlock(int block) override;
    void refreshSongList() override;
    void markLeaderSong(int index) override;
    void updateSongButton(int index) override;
    bool runOptionsDialog(AutoSaveOptions& options) override;
    void setClipboardText(const vell::VLString& text) override;
    void saveSongAs(const cantica::Song& song) override;

    LRESULT onSentMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onCommand(int id) override;
    void onSize(UINT type, int cx, int cy) override;
    void onClose() override;
    void onLayoutChildren() override {}

private:
    // The state after a message or a connection change, for the trace: the song set's line and
    // the status text the song window draws.
    vell::VLString traceState() const;

    followercore::FollowerApp& m_app;
    StagemirrorController m_controller;
    PKSplitterWnd* m_splitter = nullptr; // children, owned by the window
    stanzaview::SongListWnd* m_songList = nullptr;
    WordsSongWnd* m_songWnd = nullptr;
};

} // namespace stagemirror

#endif
