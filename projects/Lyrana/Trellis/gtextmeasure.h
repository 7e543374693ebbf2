/* The narrow text interface of the page layout engine: every page object measures and draws
 * text through it, so layout can be checked to the unit with a fixed-advance stand-in, and the
 * helpers that turn screen pixels into device units and read the system colours.
 * Window thread only (the thread that lays out and paints pages). */
#ifndef TRELLIS_GTEXTMEASURE_H
#define TRELLIS_GTEXTMEASURE_H

#include <desktop/dc.h>
#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>

/* Measures and draws text in the font selected into a device context. */
class GTextMeasure {
public:
    GTextMeasure() = default;
    GTextMeasure(const GTextMeasure&) = delete;
    GTextMeasure& operator=(const GTextMeasure&) = delete;
    virtual ~GTextMeasure() = default;

    /* Single-line extent; (0, 0) for an empty text. */
    virtual CSize extent(CDC* dc, const vell::VLString& text) = 0;
    /* Distance from the top of a line to its baseline. */
    virtual int ascent(CDC* dc) = 0;
    /* Height of one line: the height of a space. */
    virtual int lineHeight(CDC* dc) = 0;
    /* The box the text takes laid out within width by the DT_ format (DT_WORDBREAK wraps). */
    virtual CSize wrappedBox(CDC* dc, const vell::VLString& text, int width, UINT format) = 0;
    /* Draws the text into rect by the DT_ format, in the context's text colour. */
    virtual void draw(CDC* dc, const vell::VLString& text, const CRect& rect, UINT format) = 0;
    /* Draws one line with its baseline at (x, baseline), clipped to clip. */
    virtual void drawLine(CDC* dc, const vell::VLString& text, int x, int baseline, const CRect& clip) = 0;
};

/* The measure page objects use: the device context's own text layout unless a scope below
 * has put another one in its place. */
GTextMeasure& gTextMeasure();

/* Puts a measure in place for its lifetime (tests put a fixed-advance one there); the one
 * before comes back when it ends. Scopes nest. */
class GTextMeasureScope {
public:
    explicit GTextMeasureScope(GTextMeasure& measure) noexcept;
    ~GTextMeasureScope();
    GTextMeasureScope(const GTextMeasureScope&) = delete;
    GTextMeasureScope& operator=(const GTextMeasureScope&) = delete;

private:
    GTextMeasure* m_previous;
};

/* The screen's resolution: the primary screen's logical dots per inch, 96 without one. */
int gScreenDpiX();
int gScreenDpiY();

/* Screen pixels as device units of dc (pixels × device DPI ÷ screen DPI, rounded). */
int gScreenToDeviceX(CDC* dc, int pixels);
int gScreenToDeviceY(CDC* dc, int pixels);

/* The system's window text and window background colours, from the application palette
 * (black and white without an application). */
COLORREF gWindowTextColor();
COLORREF gWindowColor();

#endif
