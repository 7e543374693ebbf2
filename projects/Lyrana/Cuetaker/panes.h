/* The musicians' screen's panes: the control bar with its nine buttons, the header pane (the
 * bar and the metronome side by side), the song pane (the song list and the song side by side)
 * and the song window whose double click switches full screen. Window thread only. */
#ifndef CUETAKER_PANES_H
#define CUETAKER_PANES_H

#include <Stanzaview/beatwnd.h>
#include <Stanzaview/songlistwnd.h>
#include <Stanzaview/songwnd.h>

#include <Panekit/pkcomponentwnd.h>
#include <Panekit/pksplitterwnd.h>
#include <Panekit/pktextbutton.h>

#include <functional>
#include <vector>

namespace cuetaker {

/* A control bar button: its caption key (section "buttons"), command and fill. */
struct BarButton {
    const char* key;
    int command;
    DWORD fill;
};
/* Left to right; the update-mode button (command 10) takes its key and fill by the mode. */
const std::vector<BarButton>& barButtons();
/* The Updates button's caption key: following the leader's selection or not. */
inline const char* updatesCaptionKey(bool followLeader)
{
    return followLeader ? "UpdatesAuto" : "UpdatesManual";
}
inline constexpr DWORD kUpdatesOnFill = 0x00F000;
inline constexpr DWORD kUpdatesOffFill = 0x0000F0;

class ControlWnd : public PKComponentWnd {
public:
    ControlWnd();
    PKTextButton* button(int command) const;
    /* Caption and fill of the update-mode button. */
    void showUpdateMode(bool followLeader);
    void onLayoutComponents() override;
};

class FollowerSongWnd : public stanzaview::SongWnd {
public:
    explicit FollowerSongWnd(std::function<void()> onDoubleClick);
    void onLeftMouseButton(int action, CPoint point) override;

private:
    std::function<void()> m_onDoubleClick;
};

class HeaderPane : public PKSplitterWnd {
public:
    static constexpr int kHeight = 50;
    explicit HeaderPane(int tempoWidth);
    /* Creates its two panes (its own window must exist). */
    void addPanes();
    ControlWnd& control() noexcept { return *m_control; }
    stanzaview::BeatWnd& beat() noexcept { return *m_beat; }

private:
    int m_tempoWidth;
    ControlWnd* m_control;            // owned by the splitter once added
    stanzaview::BeatWnd* m_beat;
};

class SongPane : public PKSplitterWnd {
public:
    SongPane(stanzaview::SongListEntries& set, int songListWidth, std::function<void()> onDoubleClick);
    void addPanes();
    stanzaview::SongListWnd& songList() noexcept { return *m_songList; }
    FollowerSongWnd& songWnd() noexcept { return *m_songWnd; }

private:
    int m_songListWidth;
    stanzaview::SongListWnd* m_songList;
    FollowerSongWnd* m_songWnd;
};

} // namespace cuetaker

#endif
