// Pens, brushes and fonts of the drawing layer, made into their Qt equivalents.
#include "gdi.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>

#include "dc.h"

bool CPen::CreatePen(int style, int width, COLORREF color)
{
    m_null = style == PS_NULL || color == CLR_NONE;
    m_width = std::max(1, width);
    m_color = color;
    return true;
}

QPen CPen::qpen() const
{
    if (m_null)
        return QPen(Qt::NoPen);
    QPen pen(toQColor(m_color));
    pen.setWidth(m_width);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

bool CBrush::CreateSolidBrush(COLORREF color)
{
    m_null = color == CLR_NONE;
    m_color = color;
    return true;
}

QBrush CBrush::qbrush() const
{
    return m_null ? QBrush(Qt::NoBrush) : QBrush(toQColor(m_color));
}

QString CFont::resolveFamily(const QString& face)
{
    const QString trimmed = face.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QStringLiteral("Arial"), Qt::CaseInsensitive) == 0
        || trimmed.compare(QStringLiteral("Helvetica"), Qt::CaseInsensitive) == 0
        || trimmed.compare(QStringLiteral("MS Shell Dlg"), Qt::CaseInsensitive) == 0
        || trimmed.compare(QStringLiteral("MS Shell Dlg 2"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    if (trimmed.compare(QStringLiteral("Times New Roman"), Qt::CaseInsensitive) == 0
        || trimmed.compare(QStringLiteral("Times"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Serif");
    if (trimmed.compare(QStringLiteral("Courier New"), Qt::CaseInsensitive) == 0
        || trimmed.compare(QStringLiteral("Courier"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Mono");
    return trimmed;
}

QString CFont::faceName(const LOGFONT& logFont)
{
    int length = 0;
    while (length < LF_FACESIZE && logFont.lfFaceName[length] != 0)
        ++length;
    return QString::fromUtf16(logFont.lfFaceName, length);
}

void CFont::setFaceName(LOGFONT& logFont, const QString& face)
{
    const int length = std::min<int>(int(face.size()), LF_FACESIZE - 1);
    for (int i = 0; i < LF_FACESIZE; ++i)
        logFont.lfFaceName[i] = i < length ? char16_t(face.at(i).unicode()) : u'\0';
}

namespace {

QFont fontFromRecord(const LOGFONT& log)
{
    QFont font(CFont::resolveFamily(CFont::faceName(log)));
    const int weight = log.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(log.lfWeight, 1, 1000);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(log.lfItalic != 0);
    font.setUnderline(log.lfUnderline != 0);
    font.setStrikeOut(log.lfStrikeOut != 0);
    font.setKerning(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

bool CFont::CreateFontIndirect(const LOGFONT* logFont)
{
    if (!logFont)
        return false;
    m_log = *logFont;
    m_font = fontFromRecord(m_log);
    if (m_log.lfHeight < 0) {
        m_font.setPixelSize(std::max(1, int(-m_log.lfHeight)));
    } else if (m_log.lfHeight > 0) {
        // A cell height: find the character height whose ascent plus descent gives it.
        QFont probe = m_font;
        probe.setPixelSize(100);
        const qreal cell = QFontMetricsF(probe).height();
        const qreal em = cell > 0 ? m_log.lfHeight * 100.0 / cell : m_log.lfHeight;
        m_font.setPixelSize(std::max(1, int(std::lround(em))));
    } else {
        m_font.setPointSize(10);
    }
    m_null = false;
    return true;
}

bool CFont::CreatePointFontIndirect(const LOGFONT* logFont, const CDC* dc)
{
    if (!logFont)
        return false;
    m_log = *logFont;
    m_font = fontFromRecord(m_log);
    const double points = std::max(0.1, m_log.lfHeight / 10.0);
    // Qt scales point sizes by the device's resolution when it paints and measures, so one
    // description gives the same physical size on screen, image and printer.
    m_font.setPointSizeF(points);
    const int dpiY = dc ? dc->logicalDpiY() : 96;
    m_log.lfHeight = -LONG(std::lround(points * dpiY / 72.0));
    m_null = false;
    return true;
}

bool CFont::GetLogFont(LOGFONT* logFont) const
{
    if (!logFont || m_null)
        return false;
    *logFont = m_log;
    return true;
}

void CFont::DeleteObject() noexcept
{
    m_null = true;
    m_log = LOGFONT();
    m_font = QFont();
}
