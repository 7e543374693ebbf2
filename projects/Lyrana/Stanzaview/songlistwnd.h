/* SongListWnd: the songs of a song set as a grid of big buttons (SongButton) under a status
 * line, with one selected song, an optional message that replaces the whole list, and, when
 * enabled, dragging a button to a new place. The leader program and the band's screens show
 * their set with it. Window thread only.
 *
 * The list reads its set through SongListEntries, which is all it needs of a song set; the
 * set is not owned and must outlive the window's use of it. */
#ifndef STANZAVIEW_SONGLISTWND_H
#define STANZAVIEW_SONGLISTWND_H

#include <Stanzaview/buttongrid.h>

#include <Cantica/song.h>
#include <Panekit/pkcomponentwnd.h>
#include <Panekit/pktext.h>
#include <Panekit/pktextbutton.h>
#include <vellrt/vlstring.h>

namespace stanzaview {

/* What the song list reads of a song set: its entries, the song of each (null for a gap, a
 * separator or an empty entry) and the transpose the entry shows it in. */
class SongListEntries {
public:
    virtual ~SongListEntries() = default;
    virtual int getEntryCount() const = 0;
    virtual const cantica::Song* getEntrySong(int index) const = 0;
    virtual int getEntryTranspose(int index) const = 0;
};

/* The button of one song; it looks and acts as a text button. */
class SongButton : public PKTextButton {
public:
    using PKTextButton::PKTextButton;
};

class SongListWnd : public PKComponentWnd {
public:
    static constexpr UINT kFirstButtonId = 1000;
    static constexpr DWORD kBackground = 0x505050;

    /* withKey: captions carry the entry's key; shade: hover and pressed looks are shaded. */
    SongListWnd(SongListEntries* set, int width, int height, bool withKey, bool shade);
    ~SongListWnd() override;

    void setSongSet(SongListEntries* set) noexcept { m_set = set; }
    void setButtonGaps(int horizontal, int vertical) noexcept;
    /* Border width first. */
    void setButtonStyle(int borderWidth, int cornerRadius) noexcept;
    void dragEnable(bool on) noexcept { m_dragEnabled = on; }

    /* Makes the status line and one button per entry afresh (nothing selected: the owner
     * marks its song again, as the entries may have moved), lays them out and repaints. */
    virtual void refresh();
    /* Called when a drag ends on another place. The default moves button from to position
     * to among the buttons (the buttons between move up or down one place), when both are
     * button indexes, and does nothing otherwise. */
    virtual void onMoveComponent(int from, int to);

    /* The title of entry i's song (its first line when it has none); with the key switch,
     * followed by " (key)" when the song has a key. */
    vell::VLString getCaption(int i) const;
    void updateSongButton(int i);
    /* Selects button i alone; an index without a button selects none. */
    void selectSong(int i);
    int getSelectedSong() const noexcept { return m_selected; }
    /* With relayout and a window: lays out again (or refreshes when there is no status line
     * yet) and repaints. */
    void setStatus(const vell::VLString& text, bool relayout);
    /* A message that, while not empty, replaces the whole list. */
    void setMessage(const vell::VLString& text, bool redraw);
    const vell::VLString& getMessage() const noexcept { return m_message; }

    int getButtonCount() const noexcept;
    SongButton* getButton(int i) const noexcept;
    int getButtonIndexAt(CPoint point) const noexcept;
    /* The button a dragged one would drop on at the point. */
    int dragIndexForPosition(int x, int y) const { return stanzaview::dragIndexForPosition(m_grid, CPoint(x, y)); }
    const ButtonGrid& grid() const noexcept { return m_grid; }
    /* 0 none, 1 pressed on a button, 2 moving it. */
    int dragState() const noexcept { return m_dragState; }

    void onLayoutComponents() override;
    void drawComponents(XDC& dc) override;
    void onDraw(XDC& dc) override;
    void onLeftMouseButton(int action, CPoint point) override;
    void onMouseMove(UINT keyFlags, CPoint point) override;

private:
    CRect clientArea() const;

    SongListEntries* m_set;
    int m_selected = -1;
    int m_horizontalMargin = 8;
    int m_verticalMargin = 8;
    int m_cornerRadius = 5;
    int m_borderWidth = 2;
    double m_fontSize = 8.0;
    vell::VLString m_face{"Arial"};
    int m_fontStyle = 0;
    bool m_shade;
    ButtonGrid m_grid;
    bool m_dragEnabled = false;
    SongButton* m_dragged = nullptr;
    int m_dragStart = -1;
    int m_dragState = 0;
    CPoint m_grabOffset;
    int m_dropIndex = -1;
    vell::VLString m_status;
    PKText* m_statusLine = nullptr; // owned by the window's components
    vell::VLString m_message;
    bool m_withKey;
};

} // namespace stanzaview

#endif
