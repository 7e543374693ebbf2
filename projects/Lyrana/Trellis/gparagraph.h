/* GParagraph: the unit of text flow of a page. It owns an ordered list of page objects (words,
 * line breaks, font switches, boxes, tables), breaks them into lines no wider than the room it
 * is fitted in (greedy: each object goes on the current line while it fits) and draws the lines
 * with its horizontal alignment. Text enters through addString, which splits it into words at
 * spaces, tabs and line feeds. Window thread only. */
#ifndef TRELLIS_GPARAGRAPH_H
#define TRELLIS_GPARAGRAPH_H

#include <cstdint>
#include <vector>

#include <vellrt/vlarray.h>
#include <vellrt/vlstring.h>

#include "gfont.h"
#include "gobject.h"

/* The text of a string resource: the file <id>.txt (or any extension) in the "string" folder
 * of a module of the resource chain, read as UTF-8 without one final line end; empty when no
 * module holds it. Any thread. */
vell::VLString gLoadString(UINT id);

/* The words of a text as page layout splits it: the pieces between spaces, tabs and line
 * feeds, empty pieces left out. */
std::vector<vell::VLString> gSplitWords(const vell::VLString& text);

/* Offset of a line of lineWidth in a box of boxWidth by horizontal alignment (3 right,
 * 2 centre, otherwise left). */
int gAlignOffset(int hAlign, int boxWidth, int lineWidth) noexcept;

class GParagraph : public GObjectList {
public:
    explicit GParagraph(GObject* owner = nullptr);
    ~GParagraph() override;

    /* The current font when a font switch set one, else the default font, else the owner's. */
    GFont* font() const override;
    /* Null returns to the default font. */
    void setCurrentFont(GFont* font) override;

    /* Breaks the objects into lines; the size is at least rect's width wide. Returns 0. */
    int fit(CDC* dc, CRect rect) override;
    /* Draws every line of the last fit. */
    int draw(CDC* dc, CRect rect) override;
    /* Draws lines first to last (indices outside the lines are skipped), each offset by the
     * alignment and stacked from rect.top. */
    virtual int draw(CDC* dc, CRect rect, int first, int last);
    virtual std::uint64_t linecount() const;
    /* The line of that index; null outside the lines. */
    virtual GObjectLine* line(int index) const;

    /* Deletes the objects and the lines of the last fit, and marks the page out of date. */
    void clear() override;
    void clearLineArray();

    /* Text split into words (asOneWord: the whole text as one word). */
    void addString(const vell::VLString& text, bool asOneWord = false);
    void addString(UINT stringId, bool asOneWord = false);
    /* The text in font, the paragraph's font resuming after it. */
    void addString(const vell::VLString& text, const GFont& font, bool asOneWord = false);
    void addString(UINT stringId, const GFont& font, bool asOneWord = false);

    void setDefaultFont(const GFont& font);
    void setMinWidthPercent(int percent) noexcept { m_minWidthPercent = percent; }
    void setMaxWidthPercent(int percent) noexcept { m_maxWidthPercent = percent; }
    int minWidthPercent() const noexcept { return m_minWidthPercent; }
    int maxWidthPercent() const noexcept { return m_maxWidthPercent; }
    void setMinOrphanLines(int lines) noexcept { m_minOrphanLines = lines; }
    int getMinOrphanLines() const noexcept { return m_minOrphanLines; }
    void setKeepTogether(bool on) noexcept { setFlags(GOBJ_KEEP_TOGETHER, on); }

protected:
    /* The line array (the rows of a grid). */
    vell::VLArray<GObjectLine*>& lines() noexcept { return m_lines; }
    const vell::VLArray<GObjectLine*>& lines() const noexcept { return m_lines; }

private:
    GObjectLine* newLine();

    int m_minWidthPercent = 0;
    int m_maxWidthPercent = 100;
    vell::VLArray<GObjectLine*> m_lines;
    GFont* m_defaultFont = nullptr;
    GFont* m_currentFont = nullptr;
    int m_minOrphanLines = 2;
};

#endif
