// The font description and its platform font.
#include "gfont.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qtext.h"
#include "xdc.h"

namespace {

// Keeps a font as a plain record plus a colour and turns it into a platform font on selection.
// Setters change only the record, so a change shows at the next select, which builds the font
// anew. A flag tells whether the record's height means tenths of a point or logical units, and
// select picks the creating call by it.
constexpr int kMaxFaceLength = 31;

// Points as the record's tenths, truncated toward zero. A size read from a file or the network
// can be anything: beyond what the record holds it is capped, and NaN gives 0.
LONG tenthsOfPoints(double points)
{
    const double tenths = points * 10.0;
    // std::clamp would let NaN through, and casting NaN or a value beyond the integer's range is
    // undefined, so both are dealt with before the cast.
    if (std::isnan(tenths))
        return 0;
    constexpr double kLargest = double(std::numeric_limits<LONG>::max());
    return LONG(std::clamp(tenths, -kLargest, kLargest));
}

// Bold is a weight, the other styles are flags of their own.
void switchStyle(LOGFONT& log, int bits, bool on)
{
    // Styles not named in bits keep their value. Switching bold off sets the normal weight,
    // whatever the weight was before.
    if (bits & GFONT_BOLD)
        log.lfWeight = on ? FW_BOLD : FW_NORMAL;
    if (bits & GFONT_ITALIC)
        log.lfItalic = on ? 1 : 0;
    if (bits & GFONT_UNDERLINE)
        log.lfUnderline = on ? 1 : 0;
    if (bits & GFONT_STRIKEOUT)
        log.lfStrikeOut = on ? 1 : 0;
}

} // namespace

GFont::GFont()
{
    init(vell::VLString(), 0, 0, 0);
}

GFont::GFont(const vell::VLString& face, double size, int style, DWORD color)
{
    init(face, tenthsOfPoints(size), style, color);
}

GFont::GFont(const vell::VLString& face, int size, int style, DWORD color)
{
    init(face, tenthsOfPoints(size), style, color);
}

GFont::GFont(const GFont& other) : m_log(other.m_log), m_color(other.m_color), m_pointFont(other.m_pointFont) {}

GFont::GFont(const LOGFONT& logFont) : m_log(logFont), m_pointFont(false) {}

GFont::GFont(const CFont& font) : m_pointFont(false)
{
    font.GetLogFont(&m_log);
}

GFont::~GFont() = default;

void GFont::init(const vell::VLString& face, int height, int style, DWORD color)
{
    m_log = LOGFONT();
    m_log.lfHeight = height;
    m_log.lfCharSet = DEFAULT_CHARSET;
    m_color = color;
    m_pointFont = true;
    name(face);
    this->style(style);
}

GFont& GFont::operator=(const GFont& other)
{
    // The platform font is not touched: this object keeps its old one until the next select or
    // clear.
    if (this != &other) {
        m_log = other.m_log;
        m_color = other.m_color;
        m_pointFont = other.m_pointFont;
    }
    return *this;
}

GFont& GFont::operator=(const LOGFONT& logFont)
{
    m_log = logFont;
    m_pointFont = false;
    return *this;
}

GFont& GFont::operator=(const CFont& font)
{
    LOGFONT log;
    // Read into a local record, so a failed read leaves the description as it was, apart from the
    // point font flag.
    if (font.GetLogFont(&log))
        m_log = log;
    m_pointFont = false;
    return *this;
}

void GFont::name(const vell::VLString& face)
{
    CFont::setFaceName(m_log, trellis::toQString(face.left(kMaxFaceLength)));
}

vell::VLString GFont::name() const
{
    return trellis::toVLString(CFont::faceName(m_log));
}

void GFont::size(double points)
{
    m_log.lfHeight = tenthsOfPoints(points);
    // Width 0 lets the platform choose the width that suits the new height; a width kept from the
    // old size would distort the letters.
    m_log.lfWidth = 0;
}

void GFont::size(int points)
{
    m_log.lfHeight = tenthsOfPoints(points);
    m_log.lfWidth = 0;
}

double GFont::size() const
{
    return m_log.lfHeight / 10.0;
}

void GFont::style(int bits)
{
    // Clearing all four first makes bits the complete new style, where addStyle only adds.
    switchStyle(m_log, GFONT_BOLD | GFONT_ITALIC | GFONT_UNDERLINE | GFONT_STRIKEOUT, false);
    switchStyle(m_log, bits, true);
}

int GFont::style() const
{
    int bits = 0;
    if (m_log.lfWeight > 500)
        bits |= GFONT_BOLD;
    if (m_log.lfItalic)
        bits |= GFONT_ITALIC;
    if (m_log.lfUnderline)
        bits |= GFONT_UNDERLINE;
    if (m_log.lfStrikeOut)
        bits |= GFONT_STRIKEOUT;
    return bits;
}

void GFont::addStyle(int bits)
{
    switchStyle(m_log, bits, true);
}

void GFont::removeStyle(int bits)
{
    switchStyle(m_log, bits, false);
}

void GFont::clear()
{
    m_font.DeleteObject();
}

CFont GFont::select(CDC* dc)
{
    m_font.DeleteObject();
    if (m_pointFont)
        m_font.CreatePointFontIndirect(&m_log, dc);
    else
        m_font.CreateFontIndirect(&m_log);
    // Without a context the font is still made, but there is no earlier font to return.
    if (!dc)
        return CFont();
    dc->SetTextColor(m_color);
    return dc->SelectObject(&m_font);
}

CFont GFont::select(XDC* dc)
{
    return select(dc ? static_cast<CDC*>(*dc) : nullptr);
}
