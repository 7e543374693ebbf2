/* SongWnd: a child window that shows one song, or one block of it, fitted to the window by the
 * layout engine, and fades a highlighted block back to the page colour in 100 ms steps. The
 * leader's song pane and the band's screens are built on it: the owner gives it a profile and
 * fills its settings, then sets the song; every later change of song, block, profile or
 * settings is followed by refresh(). The song and profile are not owned and must outlive their
 * use here. Window thread only. */
#ifndef STANZAVIEW_SONGWND_H
#define STANZAVIEW_SONGWND_H

#include <Stanzaview/songdisplay.h>

#include <Cantica/song.h>
#include <Cantica/songdisplayprofile.h>
#include <Cantica/songtextstyle.h>
#include <Panekit/pkchildwnd.h>

namespace stanzaview {

class SongWnd : public PKChildWnd {
public:
    /* The id of the fade timer and its period. */
    static constexpr int kFadeTimerId = 1;
    static constexpr UINT kFadeStepMs = 100;
    /* Without a profile: the highlight colour and fade time. */
    static constexpr DWORD kDefaultHighlightColor = 0x64FFFF;
    static constexpr double kDefaultFadeSeconds = 3.0;

    /* Initial size; at least 100 x 100, no maximum. */
    SongWnd(int width, int height);
    ~SongWnd() override;

    /* The song (not owned) and the block to show (-1 the whole song); then refresh(). */
    void setSong(const cantica::Song* song, int block);
    void showSongBlock(int block);
    const cantica::Song* getSong() const noexcept { return m_song; }
    int getSongBlock() const noexcept { return m_block; }
    void setProfile(cantica::SongDisplayProfile* profile) noexcept { m_profile = profile; }
    cantica::SongDisplayProfile* getProfile() const noexcept { return m_profile; }
    /* The settings the song is laid out with, for the owner to fill before refresh(). */
    cantica::SongDisplaySettings& getSettings() noexcept { return m_settings; }
    SongDisplay& getDisplay() noexcept { return m_display; }
    int getBlockCount() const { return m_display.getBlockCount(); }

    /* Builds and lays out the song (or block) for the client area and repaints, when a song
     * and a profile are set. */
    virtual void refresh();

    /* Highlights a block with the profile's colour and fades it over the profile's fade time
     * (0x64FFFF and 3 s without a profile), marking the play-sequence entry. */
    void highlightBlock(int block, int sequenceIndex);
    /* With fading off, a highlight keeps its first colour. */
    void enableHighlightFade(bool on) noexcept { m_fadeEnabled = on; }
    bool isFadeTimerRunning() const noexcept { return m_fadeTimer != 0; }

    /* The number of 100 ms steps of a fade: at least one. */
    static int fadeSteps(double fadeSeconds) noexcept;

    /* Stops the fade, then closes. */
    void onClose() override;
    /* Through an off-screen buffer: the page colour (white without a profile), then the song. */
    void onDraw(XDC& dc) override;
    /* Lays out again (no new build) for the new size. */
    void onSize(UINT type, int cx, int cy) override;
    /* One fade step of the fade timer, while fading is on. */
    void onTimer(int timerId) override;

private:
    void layoutForClient();
    void stopFade();

    const cantica::Song* m_song = nullptr;
    int m_block = -1;
    cantica::SongDisplayProfile* m_profile = nullptr;
    cantica::SongDisplaySettings m_settings;
    SongDisplay m_display;
    int m_fadeTimer = 0;
    bool m_fadeEnabled = true;
};

} // namespace stanzaview

#endif
