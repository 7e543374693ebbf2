/* GFont: the suite's font description (face cut to 31 characters, size in points, style bits
 * 1 bold, 2 italic, 4 underline, 8 strike-out, text colour) that makes its platform font only
 * when it is selected into a device context. Copies copy the description, never the platform
 * font. A GFont belongs to the thread that draws with it. */
#ifndef TRELLIS_GFONT_H
#define TRELLIS_GFONT_H

#include <desktop/dc.h>
#include <desktop/gdi.h>
#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>

class XDC;

inline constexpr int GFONT_BOLD = 1;
inline constexpr int GFONT_ITALIC = 2;
inline constexpr int GFONT_UNDERLINE = 4;
inline constexpr int GFONT_STRIKEOUT = 8;

class GFont {
public:
    /* Empty face, size 0, plain, black, default character set, point font. */
    GFont();
    GFont(const vell::VLString& face, double size, int style, DWORD color);
    GFont(const vell::VLString& face, int size, int style, DWORD color);
    GFont(const GFont& other);
    /* From a record in logical units: not a point font; colour black. */
    explicit GFont(const LOGFONT& logFont);
    /* The platform font's own record: not a point font; colour black. */
    explicit GFont(const CFont& font);
    virtual ~GFont();

    GFont& operator=(const GFont& other);
    /* Copies the record; no longer a point font; the colour stays. */
    GFont& operator=(const LOGFONT& logFont);
    GFont& operator=(const CFont& font);

    void name(const vell::VLString& face);
    vell::VLString name() const;
    /* Points; stored as tenths, truncated toward zero (12.75 gives 12.7). Sets width to 0. */
    void size(double points);
    void size(int points);
    double size() const;
    void style(int bits);
    /* Bold when the weight is above 500. */
    int style() const;
    void addStyle(int bits);
    void removeStyle(int bits);
    DWORD color() const noexcept { return m_color; }
    void color(DWORD c) noexcept { m_color = c; }
    bool isPointFont() const noexcept { return m_pointFont; }

    LONG height() const noexcept { return m_log.lfHeight; }
    void height(LONG v) noexcept { m_log.lfHeight = v; }
    LONG width() const noexcept { return m_log.lfWidth; }
    void width(LONG v) noexcept { m_log.lfWidth = v; }
    LONG escapement() const noexcept { return m_log.lfEscapement; }
    void escapement(LONG v) noexcept { m_log.lfEscapement = v; }
    LONG orientation() const noexcept { return m_log.lfOrientation; }
    void orientation(LONG v) noexcept { m_log.lfOrientation = v; }
    LONG weight() const noexcept { return m_log.lfWeight; }
    void weight(LONG v) noexcept { m_log.lfWeight = v; }
    BYTE italic() const noexcept { return m_log.lfItalic; }
    void italic(BYTE v) noexcept { m_log.lfItalic = v; }
    BYTE underline() const noexcept { return m_log.lfUnderline; }
    void underline(BYTE v) noexcept { m_log.lfUnderline = v; }
    BYTE strikeOut() const noexcept { return m_log.lfStrikeOut; }
    void strikeOut(BYTE v) noexcept { m_log.lfStrikeOut = v; }
    BYTE charSet() const noexcept { return m_log.lfCharSet; }
    void charSet(BYTE v) noexcept { m_log.lfCharSet = v; }
    BYTE outPrecision() const noexcept { return m_log.lfOutPrecision; }
    void outPrecision(BYTE v) noexcept { m_log.lfOutPrecision = v; }
    BYTE clipPrecision() const noexcept { return m_log.lfClipPrecision; }
    void clipPrecision(BYTE v) noexcept { m_log.lfClipPrecision = v; }
    BYTE quality() const noexcept { return m_log.lfQuality; }
    void quality(BYTE v) noexcept { m_log.lfQuality = v; }
    BYTE pitchAndFamily() const noexcept { return m_log.lfPitchAndFamily; }
    void pitchAndFamily(BYTE v) noexcept { m_log.lfPitchAndFamily = v; }

    operator LOGFONT&() noexcept { return m_log; }
    operator const LOGFONT&() const noexcept { return m_log; }

    /* Drops the platform font; the description stays. */
    void clear();
    /* Makes a fresh platform font from the description (a point font in the units of the
     * context's device), sets the context's text colour to the font colour, selects the font
     * and returns the font selected before. */
    CFont select(CDC* dc);
    CFont select(CDC& dc) { return select(&dc); }
    CFont select(XDC* dc);
    CFont select(XDC& dc) { return select(&dc); }

private:
    void init(const vell::VLString& face, int height, int style, DWORD color);

    LOGFONT m_log;
    DWORD m_color = 0;
    CFont m_font; // the platform font, made by select
    bool m_pointFont = true;
};

#endif
