/* The main window's panes: the header pane (the control bar and, at its right end, the beat
 * window) and the song pane (the song list, left, and the song window, right), each a splitter
 * over its client area; and the leader's song list and song window, which hand a dragged song
 * and a clicked block to the leader. Window thread. */
#ifndef CUECALLER_WINDOWS_PANES_H
#define CUECALLER_WINDOWS_PANES_H

#include <Cuecaller/windows/splitholder.h>

#include <Stanzaview/songlistwnd.h>
#include <Stanzaview/songwnd.h>

namespace cantica {
class SongSet;
}

namespace cuecaller {

class MainWnd;

// The song set as the song list reads it.
class SongSetEntries : public stanzaview::SongListEntries {
public:
    explicit SongSetEntries(const cantica::SongSet& set) : m_set(set) {}
    int getEntryCount() const override;
    const cantica::Song* getEntrySong(int index) const override;
    int getEntryTranspose(int index) const override;

private:
    const cantica::SongSet& m_set;
};

class LeaderSongListWnd : public stanzaview::SongListWnd {
public:
    LeaderSongListWnd(MainWnd& main, stanzaview::SongListEntries* set, int width, int height);
    // A song button dragged to another place: the leader moves the song.
    void onMoveComponent(int from, int to) override;

private:
    MainWnd& m_main;
};

class LeaderSongWnd : public stanzaview::SongWnd {
public:
    LeaderSongWnd(MainWnd& main, int width, int height);
    /* A press on a block selects it (or adds it to the sequence being edited); a double click
     * on a block while editing adds it again; any other double click switches full screen. */
    void onLeftMouseButton(int action, CPoint point) override;

private:
    MainWnd& m_main;
};

class HeaderPane : public SplitHolder {
public:
    static constexpr int kDefaultTempoWidth = 64;
    HeaderPane(MainWnd& main, int width, int height);
    void onCreate() override;

private:
    MainWnd& m_main;
};

class SongPane : public SplitHolder {
public:
    static constexpr int kDefaultSongListWidth = 200;
    SongPane(MainWnd& main, int width, int height);
    ~SongPane() override;
    void onCreate() override;

private:
    MainWnd& m_main;
    std::unique_ptr<SongSetEntries> m_entries;
};

} // namespace cuecaller

#endif
