// Pens, brushes and fonts of the drawing layer, made into their Qt equivalents.
#include "gdi.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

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

QFont logicalFont(const LOGFONT& log)
{
    QFont font = fontFromRecord(log);
    if (log.lfHeight < 0) {
        font.setPixelSize(std::max(1, int(-log.lfHeight)));
    } else if (log.lfHeight > 0) {
        // A cell height: find the character height whose ascent plus descent gives it.
        QFont probe = font;
        probe.setPixelSize(100);
        const qreal cell = QFontMetricsF(probe).height();
        const qreal em = cell > 0 ? log.lfHeight * 100.0 / cell : log.lfHeight;
        font.setPixelSize(std::max(1, int(std::lround(em))));
    } else {
        font.setPointSize(10);
    }
    return font;
}

QFont pointFont(const LOGFONT& log)
{
    QFont font = fontFromRecord(log);
    // Qt scales point sizes by the device's resolution when it paints and measures, so one
    // description gives the same physical size on screen, image and printer.
    font.setPointSizeF(std::max(0.1, log.lfHeight / 10.0));
    return font;
}

bool sameRecord(const LOGFONT& a, const LOGFONT& b)
{
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement
        && a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic
        && a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet
        && a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision
        && a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily
        && std::equal(std::begin(a.lfFaceName), std::end(a.lfFaceName), std::begin(b.lfFaceName));
}

/* The Qt font of a record, kept for the records the thread used last. A Qt font that is
 * reused keeps its resolved font engines, so selecting the same description again (every
 * line and frame does) neither resolves the family nor builds engines and glyph caches anew.
 * Fonts belong to the thread that paints with them, hence one cache per thread. */
const QFont& cachedFont(const LOGFONT& log, bool points)
{
    struct Entry {
        LOGFONT log;
        bool points;
        QFont font;
    };
    constexpr std::size_t kKept = 32;
    thread_local std::vector<Entry> recent; // most recently used first
    for (std::size_t i = 0; i < recent.size(); ++i) {
        if (recent[i].points == points && sameRecord(recent[i].log, log)) {
            std::rotate(recent.begin(), recent.begin() + std::ptrdiff_t(i), recent.begin() + std::ptrdiff_t(i) + 1);
            return recent.front().font;
        }
    }
    if (recent.size() == kKept)
        recent.pop_back();
    recent.insert(recent.begin(), Entry{log, points, points ? pointFont(log) : logicalFont(log)});
    return recent.front().font;
}

} // namespace

bool CFont::CreateFontIndirect(const LOGFONT* logFont)
{
    if (!logFont)
        return false;
    m_log = *logFont;
    m_font = cachedFont(m_log, false);
    m_null = false;
    return true;
}

bool CFont::CreatePointFontIndirect(const LOGFONT* logFont, const CDC* dc)
{
    if (!logFont)
        return false;
    m_log = *logFont;
    m_font = cachedFont(m_log, true);
    const double points = std::max(0.1, m_log.lfHeight / 10.0);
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
