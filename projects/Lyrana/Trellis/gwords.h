/* The text leaves of a page: GString (one word, drawn on its baseline), GNewLine (ends a line)
 * and the font switches GSelectFont and GSelectDefaultFont that a paragraph applies in order
 * while fitting and drawing. Window thread only. */
#ifndef TRELLIS_GWORDS_H
#define TRELLIS_GWORDS_H

#include <vellrt/vlstring.h>

#include "gfont.h"
#include "gobject.h"

/* One word. With space before it is measured and drawn after one space, except as the first
 * object of its line. */
class GString : public GObject {
public:
    explicit GString(const vell::VLString& text, bool spaceBefore = false);

    int fit(CDC* dc, CRect rect) override;
    /* Draws at rect.left with the baseline the ascent below rect.top, clipped to rect. */
    int draw(CDC* dc, CRect rect) override;

    const vell::VLString& text() const noexcept { return m_text; }
    bool spaceBefore() const noexcept { return flags() & GOBJ_SPACE_BEFORE; }
    /* The ascent of the font of the last fit. */
    int ascent() const noexcept { return m_ascent; }

private:
    /* The text as measured and drawn: with its leading space where it has one. */
    vell::VLString shownText() const;

    vell::VLString m_text;
    int m_ascent = 0;
};

/* A line break: no width, the height of a space in the current font; ends the line. */
class GNewLine : public GObject {
public:
    GNewLine() noexcept : GObject(nullptr) {}
    int fit(CDC* dc, CRect rect) override;
    int draw(CDC* dc, CRect rect) override;
};

/* Makes its font the current font of its paragraph from here on. */
class GSelectFont : public GObject {
public:
    explicit GSelectFont(const GFont& font) : GObject(nullptr), m_font(font) {}
    int fit(CDC* dc, CRect rect) override;
    int draw(CDC* dc, CRect rect) override;
    const GFont& selectedFont() const noexcept { return m_font; }

private:
    int apply();

    GFont m_font;
};

/* Returns its paragraph to the paragraph's default font. */
class GSelectDefaultFont : public GObject {
public:
    GSelectDefaultFont() noexcept : GObject(nullptr) {}
    int fit(CDC* dc, CRect rect) override;
    int draw(CDC* dc, CRect rect) override;

private:
    int apply();
};

#endif
