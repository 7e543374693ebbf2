/* SongDisplay: the song layout engine. It groups a song's sections into blocks, lays them out
 * top to bottom in one or more columns within a rectangle, shrinks every font to the largest
 * half-point size at which the song fits, splits onto pages when printing, and keeps what that
 * came to in a SongLayout; it renders from that layout, answers which block lies under a point
 * (from the layout) or holds a section, and keeps the faded highlight of one block
 * (SongHighlight).
 *
 * The thread that makes the display owns it (the window thread of the window that shows it):
 * every operation but the plain accessors is for that thread only, checked in debug builds.
 * The song, profile and settings are not owned and must outlive their use here (until the
 * next build, or layout). */
#ifndef STANZAVIEW_SONGDISPLAY_H
#define STANZAVIEW_SONGDISPLAY_H

#include <Stanzaview/songdisplayblock.h>
#include <Stanzaview/songdisplayfooter.h>
#include <Stanzaview/songdisplayheader.h>
#include <Stanzaview/songhighlight.h>
#include <Stanzaview/songlayout.h>
#include <Stanzaview/songtextmeasurer.h>

#include <Cantica/song.h>
#include <Cantica/songdisplayprofile.h>
#include <Cantica/songtextstyle.h>
#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlthreadowner.h>

#include <memory>
#include <vector>

class GFont;
class XDC;

namespace stanzaview {

class SongDisplay {
public:
    /* No song, no blocks, no highlight (index -1), one page. */
    SongDisplay();
    ~SongDisplay();
    SongDisplay(const SongDisplay&) = delete;
    SongDisplay& operator=(const SongDisplay&) = delete;

    /* Clears, then groups the song's sections into blocks: a section starts a block unless it
     * keeps with the previous one. blockIndex < 0 builds every block, otherwise only the block
     * of that number (none when the song has fewer). Then makes the header and footer. */
    void build(const cantica::Song* song, int blockIndex);
    /* Fits the built blocks into rect with the profile's styles and the settings; draws
     * nothing. Sets the profile's current key to the song's key after the transpose. */
    void layout(cantica::SongDisplayProfile* profile, const cantica::SongDisplaySettings* settings, XDC& xdc,
                const CRect& rect);
    /* One placement of the blocks at the current scale and column count (the fitting loop's
     * step). */
    void placeBlocks(XDC& xdc);
    /* Header (when shown), footer (when shown) and every block that took space. */
    void render(XDC& xdc);
    /* The same for one page (from 1): only the blocks placed on it. */
    void renderPage(XDC& xdc, int page);
    /* The size of the laid-out song: at least the rectangle it was laid out in. */
    CSize size() const;

    /* The first block holding a section whose id equals id without regard to case; -1. */
    int findBlockIndexById(const vell::VLString& id) const;
    /* The first block whose rectangle holds the point; -1 / null when none. */
    int findBlockIndexAt(const CPoint& point) const;
    SongDisplayBlock* findBlockAt(const CPoint& point) const;

    /* Records the sequence index and ends the previous highlight; with steps >= 1 and a block
     * at index, that block gets colour as background and fades in that many steps.
     * Otherwise no block is highlighted and the index becomes -1. Always true. */
    bool highlightBlock(int index, DWORD color, int steps, int sequenceIndex);
    /* One fade step towards the page background; true while steps remain. At the last step
     * the block loses its background. */
    bool fadeHighlight();
    /* The highlighted block's colour while it fades; kNoColor otherwise. */
    DWORD getHighlightedColor() const;

    /* Ends any highlight, forgets profile and song, deletes blocks, header and footer. */
    void clear();

    cantica::SongDisplayProfile* getProfile() const noexcept { return m_profile; }
    const cantica::SongDisplaySettings* getSettings() const noexcept { return m_settings; }
    const cantica::Song* getSong() const noexcept { return m_song; }
    int getBlockCount() const;
    SongDisplayBlock* getBlock(int index) const;
    SongDisplayHeader* getHeader() const noexcept { return m_header.get(); }
    SongDisplayFooter* getFooter() const noexcept { return m_footer.get(); }
    int getHighlightedIndex() const noexcept { return m_highlight.index(); }
    int getSequenceIndex() const noexcept { return m_sequenceIndex; }
    int getPageCount() const noexcept { return m_layout.pageCount; }
    int getCurrentPageNo() const noexcept { return m_currentPage; }

    /* Results of the last layout. */
    const SongLayout& songLayout() const noexcept { return m_layout; }
    int margin() const noexcept { return m_layout.margin; }
    const CRect& fullRect() const noexcept { return m_layout.fullRect; }
    const CRect& workingRect() const noexcept { return m_layout.workingRect; }
    const CRect& contentExtent() const noexcept { return m_layout.contentExtent; }
    int columns() const noexcept { return m_layout.columns; }
    int columnWidth() const noexcept { return m_layout.columnWidth; }
    int columnSpacing() const noexcept { return m_layout.columnSpacing; }
    int lineGap() const noexcept { return m_layout.lineGap; }
    double scale() const noexcept { return m_layout.scale; }
    /* Counts the layouts: elements keep what they measured within one layout. */
    unsigned layoutSerial() const noexcept { return m_layoutSerial; }
    /* Whether the context of the last layout prints. */
    bool isPrinting() const noexcept { return m_layout.printing; }

    /* What the elements measure with during layout and render: the measurer put in place
     * below, else one over the drawing context in use. */
    SongTextMeasurer& measurer();
    /* Puts a measurer (not owned) under the engine for layout and render, in place of the
     * drawing context's own; null gives the context's back. */
    void setMeasurer(SongTextMeasurer* measurer) noexcept { m_fixedMeasurer = measurer; }

    /* The settings in use: the recorded ones, or all zero before the first layout. */
    const cantica::SongDisplaySettings& settings() const noexcept;
    /* The style of a section type (1 to 8 their own, any other Verse). */
    static int styleForSectionType(int type) noexcept;
    /* The font of a style at a scale from the profile in use. */
    GFont font(int style, double scale) const;

private:
    class MeasurerScope;
    /* Places the blocks at the scale in one column, then in more while the profile allows
     * columns and there is room to the right; true once they fit (on several pages only when
     * printing and the profile accepts it). */
    bool placeAt(XDC& xdc, double scale);

    cantica::SongDisplayProfile* m_profile = nullptr;
    const cantica::SongDisplaySettings* m_settings = nullptr;
    const cantica::Song* m_song = nullptr;
    std::unique_ptr<SongDisplayHeader> m_header;
    std::unique_ptr<SongDisplayFooter> m_footer;
    std::vector<std::unique_ptr<SongDisplayBlock>> m_blocks;
    SongLayout m_layout;
    SongHighlight m_highlight;
    int m_sequenceIndex = -1;
    int m_currentPage = 0;
    unsigned m_layoutSerial = 0;

    SongTextMeasurer* m_fixedMeasurer = nullptr;
    std::unique_ptr<SongTextMeasurer> m_deviceMeasurer;
    int m_measureDepth = 0;
    vell::VLThreadOwner m_owner;
};

} // namespace stanzaview

#endif
