// The font description and its platform font.
#include "gfont.h"

#include <algorithm>

#include "qtext.h"
#include "xdc.h"

namespace {

constexpr int kMaxFaceLength = 31;

} // namespace

GFont::GFont()
{
    init(vell::VLString(), 0, 0, 0);
}

GFont::GFont(const vell::VLString& face, double size, int style, DWORD color)
{
    init(face, int(size * 10.0), style, color);
}

GFont::GFont(const vell::VLString& face, int size, int style, DWORD color)
{
    init(face, size * 10, style, color);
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
    m_log.lfHeight = LONG(points * 10.0);
    m_log.lfWidth = 0;
}

void GFont::size(int points)
{
    m_log.lfHeight = LONG(points) * 10;
    m_log.lfWidth = 0;
}

double GFont::size() const
{
    return m_log.lfHeight / 10.0;
}

void GFont::style(int bits)
{
    m_log.lfWeight = (bits & GFONT_BOLD) ? FW_BOLD : FW_NORMAL;
    m_log.lfItalic = (bits & GFONT_ITALIC) ? 1 : 0;
    m_log.lfUnderline = (bits & GFONT_UNDERLINE) ? 1 : 0;
    m_log.lfStrikeOut = (bits & GFONT_STRIKEOUT) ? 1 : 0;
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
    if (bits & GFONT_BOLD)
        m_log.lfWeight = FW_BOLD;
    if (bits & GFONT_ITALIC)
        m_log.lfItalic = 1;
    if (bits & GFONT_UNDERLINE)
        m_log.lfUnderline = 1;
    if (bits & GFONT_STRIKEOUT)
        m_log.lfStrikeOut = 1;
}

void GFont::removeStyle(int bits)
{
    if (bits & GFONT_BOLD)
        m_log.lfWeight = FW_NORMAL;
    if (bits & GFONT_ITALIC)
        m_log.lfItalic = 0;
    if (bits & GFONT_UNDERLINE)
        m_log.lfUnderline = 0;
    if (bits & GFONT_STRIKEOUT)
        m_log.lfStrikeOut = 0;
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
    if (!dc)
        return CFont();
    dc->SetTextColor(m_color);
    return dc->SelectObject(&m_font);
}

CFont GFont::select(XDC* dc)
{
    return select(dc ? static_cast<CDC*>(*dc) : nullptr);
}
