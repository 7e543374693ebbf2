/* MainWnd: the musicians' screen's main window: the header pane (control bar and metronome)
 * above the song pane (song list and song), stacked in one splitter. It implements the
 * controller's view, hands the leader listener's messages (0x8001, 0x8002) and the commands,
 * keys and mouse events to the controller, keeps its placement and the song list's width under
 * "windows/" + program name, and switches blackout and full screen. Window thread only. */
#ifndef CUETAKER_MAINWND_H
#define CUETAKER_MAINWND_H

#include <Cuetaker/cuetakercontroller.h>
#include <Cuetaker/panes.h>

#include <FollowerCore/followerapp.h>
#include <FollowerCore/mainwindow.h>

#include <Panekit/pksplitterwnd.h>

#include <memory>

namespace cuetaker {

class MainWnd : public followercore::FollowerMainWnd, public CuetakerView {
public:
    static constexpr int kSongListWidth = 200;
    static constexpr int kTempoWidth = 64;

    /* app outlives the window; prepareFollowing has run. */
    explicit MainWnd(followercore::FollowerApp& app);
    ~MainWnd() override;

    /* Creates the window where the placement puts it, with its panes; false when it cannot. */
    bool init() override;
    CuetakerController& controller() noexcept { return m_controller; }
    HeaderPane& header() noexcept { return *m_header; }
    SongPane& songPane() noexcept { return *m_songPane; }

    // CuetakerView
    cantica::SongDisplaySettings& songSettings() override;
    void setSong(const cantica::Song* song) override;
    void setSongProfile(cantica::SongDisplayProfile* profile) override;
    void refreshSong() override;
    void highlightBlock(int block) override;
    void setMetronome(int bpm, int beats) override;
    void refreshSongList() override;
    void selectSongInList(int index) override;
    void updateSongButton(int index) override;
    void setStatus(const vell::VLString& text, bool redraw) override;
    void showBlackout(bool on) override;
    void showUpdateMode(bool followLeader) override;
    void enableSelectLeader(bool on) override;
    int chooseProfile(const cantica::SongDisplayProfile* current) override;
    void chooseLeader() override;

    // Window hooks
    void onAppMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onCommand(int id) override;
    void onKey(int down, int key, int repeat, int flags) override;
    void onChar(int character, int repeat) override;
    void onLeftMouseButton(int action, CPoint point) override;
    void onSize(UINT type, int cx, int cy) override;

protected:
    void applyLeaderMessage(const vell::VLMsg& message) override;
    void connectionChanged(bool connected) override;
    void leaderRefused(int32_t reason) override;
    bool isBlackedOut() const override { return m_controller.isBlackout(); }
    vell::VLString traceState() const override;
    void storePaneSizes() override;

private:
    followercore::FollowerApp& m_app;
    CuetakerController m_controller;
    PKSplitterWnd* m_splitter = nullptr; // owned as a child
    HeaderPane* m_header = nullptr;
    SongPane* m_songPane = nullptr;
    vell::VLString m_status; // the song list's status text, for the trace
};

} // namespace cuetaker

#endif
