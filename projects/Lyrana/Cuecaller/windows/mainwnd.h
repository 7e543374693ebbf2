/* MainWnd: the leader's main window: the header pane (control bar and beat window) 50 pixels
 * high over the song pane (song list and song window). It is the leader's windows interface:
 * the controller shows songs, buttons and titles through it. It hands commands, keys and
 * characters to the controller, paints black and ends the blackout on the next key, click or
 * tap, switches full screen (frameless, on top), applies a tapped tempo and remembers its
 * placement and the song list width when a close is not cancelled. Window thread. */
#ifndef CUECALLER_WINDOWS_MAINWND_H
#define CUECALLER_WINDOWS_MAINWND_H

#include <Cuecaller/controllers/leaderports.h>
#include <Cuecaller/windows/leaderlayout.h>
#include <Cuecaller/windows/splitholder.h>

#include <functional>

namespace util {
class VLAppConfig;
}
namespace stanzaview {
class BeatWnd;
}

namespace cuecaller {

class LeaderController;
class ControlWnd;
class HeaderPane;
class SongPane;
class LeaderSongListWnd;
class LeaderSongWnd;

class MainWnd : public SplitHolder, public LeaderWindows {
public:
    static constexpr int kHeaderHeight = 50;

    /* config holds the placement ("windows/" + the program name); not owned. */
    explicit MainWnd(util::VLAppConfig& config);
    ~MainWnd() override;

    /* The leader the windows serve; set before init. Not owned. */
    void setController(LeaderController* controller) noexcept { m_controller = controller; }
    LeaderController* controller() const noexcept { return m_controller; }
    util::VLAppConfig& config() const noexcept { return m_config; }
    // "windows/" + the program name.
    vell::VLString placementGroup() const;

    /* Opens the window where it was (leaderlayout.h) and builds the panes; false when the
     * window cannot be made. virtualScreen: the desktop's rectangle. */
    bool init(const CRect& virtualScreen);
    bool init() override;
    bool isFullScreen() const noexcept { return m_fullScreen; }
    /* The main splitter, then the window itself (around modal pickers). */
    void enable(bool enabled) override;
    /* Called once the window is gone after a close that was not cancelled. */
    void setClosedHandler(std::function<void()> handler) { m_closed = std::move(handler); }

    // Set by the panes while they build their children.
    void setPanes(HeaderPane* header, SongPane* songs) { m_header = header, m_songPane = songs; }
    void setHeaderChildren(ControlWnd* bar, stanzaview::BeatWnd* beat) { m_bar = bar, m_beat = beat; }
    void setSongChildren(LeaderSongListWnd* list, LeaderSongWnd* song) { m_list = list, m_song = song; }
    ControlWnd* controlBar() const noexcept { return m_bar; }
    stanzaview::BeatWnd* beatWnd() const noexcept { return m_beat; }
    LeaderSongListWnd* songList() const noexcept { return m_list; }
    LeaderSongWnd* songWnd() const noexcept { return m_song; }
    HeaderPane* headerPane() const noexcept { return m_header; }
    SongPane* songPane() const noexcept { return m_songPane; }

    /* The follower server's state line under the song list. */
    void setStatusLine(const vell::VLString& text);

    // ---- window hooks ----------------------------------------------------------------------
    void onCommand(int id) override;
    void onKey(int down, int key, int repeat, int flags) override;
    void onChar(int character, int repeat) override;
    void onLeftMouseButton(int action, CPoint point) override;
    void onAppMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onDraw(XDC& dc) override;
    void onClose() override;

    // ---- LeaderWindows ---------------------------------------------------------------------
    void refreshSongList() override;
    void selectSongButton(int index) override;
    void updateSongButton(int index) override;
    void enableSongList(bool enabled) override;
    void showSong(const cantica::SongRef& song, const cantica::SongDisplaySettings& settings) override;
    void highlightBlock(int block, int sequencePosition) override;
    void enableHighlightFade(bool enabled) override;
    int findBlockIndexById(const vell::VLString& sectionId) const override;
    void setProfileName(const vell::VLString& name) override;
    void setTimeSignature(int bpm, int beatsPerBar) override;
    int beatTempo() const override;
    std::vector<int> controlIds() const override;
    bool isControlEnabled(int id) const override;
    void enableControl(int id, bool enabled) override;
    void setSwitchButton(SwitchButton button, const vell::VLString& caption, uint32_t fill) override;
    void setTitle(const vell::VLString& title) override;
    void hidePanes() override;
    void showPanes() override;
    void toggleFullScreen() override;

private:
    void applyFullScreenLook();
    void savePlacement();
    bool blackout() const;

    util::VLAppConfig& m_config;
    LeaderController* m_controller = nullptr;
    bool m_fullScreen = false;
    HeaderPane* m_header = nullptr;
    SongPane* m_songPane = nullptr;
    ControlWnd* m_bar = nullptr;
    stanzaview::BeatWnd* m_beat = nullptr;
    LeaderSongListWnd* m_list = nullptr;
    LeaderSongWnd* m_song = nullptr;
    std::function<void()> m_closed;
};

} // namespace cuecaller

#endif
