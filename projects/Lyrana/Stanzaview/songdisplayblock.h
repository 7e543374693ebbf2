/* SongDisplayBlock: one laid-out block of a song: one section, or several when a section keeps
 * with the one before, with a line element per line. The block indents its sections as their
 * styles ask, leaves room right of them for a repeat mark, and skips sections meant for other
 * targets. Made and owned by its SongDisplay, on its thread. */
#ifndef STANZAVIEW_SONGDISPLAYBLOCK_H
#define STANZAVIEW_SONGDISPLAYBLOCK_H

#include <Stanzaview/songdisplayline.h>
#include <Stanzaview/songdisplayobject.h>

#include <Cantica/songsection.h>
#include <vellrt/vlstring.h>

#include <memory>
#include <vector>

namespace stanzaview {

class SongDisplayBlock : public SongDisplayObject {
public:
    SongDisplayBlock();
    ~SongDisplayBlock() override;

    /* Appends the section (not owned) and a line element for each of its lines. */
    void add(const cantica::SongSection* section);
    /* Deletes the line elements. */
    void clear() override;
    /* Width: the widest shown line plus indent and repeat margin; height: the shown lines'. A
     * block whose sections are all for other targets takes no room. */
    CSize fit(SongDisplay& display, XDC& xdc, const CRect& rect, double scale) override;
    /* The rectangle moved right by the indent; the shown lines are stacked from its top. */
    void place(const CRect& rect) override;
    void render(SongDisplay& display, XDC& xdc, double scale) override;

    /* True when a section's id equals id without regard to case. */
    bool hasSectionId(const vell::VLString& id) const;
    /* Whether the section is for the display's target: its target is 0, the display serves
     * every target (0), or they share a bit. */
    static bool isShown(const cantica::SongSection& section, int displayTargetType) noexcept;

    const std::vector<const cantica::SongSection*>& sections() const noexcept { return m_sections; }
    int getLineCount() const noexcept { return int(m_lines.size()); }
    SongDisplayLine* getLine(int index) const { return m_lines.at(size_t(index)).get(); }
    int indent() const noexcept { return m_indent; }
    int repeatMargin() const noexcept { return m_repeatMargin; }

private:
    std::vector<const cantica::SongSection*> m_sections;
    std::vector<std::unique_ptr<SongDisplayLine>> m_lines;
    int m_indent = 0;
    int m_repeatMargin = 0;
};

} // namespace stanzaview

#endif
