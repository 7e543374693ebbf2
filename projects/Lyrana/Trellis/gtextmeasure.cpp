// The device context's own text measure for page objects, the measure in place, screen
// resolution and system colours.
#include "gtextmeasure.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <QGuiApplication>
#include <QHash>
#include <QPalette>
#include <QScreen>

#include "qtext.h"

namespace {

/* Text through the device context's one text layout, so measuring and drawing agree. */
class DeviceTextMeasure final : public GTextMeasure {
    static constexpr qsizetype kMaxCachedExtents = 50000;

    // The words measured in one font at one device resolution.
    struct FontExtents {
        QFont font;
        int dpiX = 0;
        int dpiY = 0;
        QHash<QString, CSize> words;
    };
    std::vector<std::unique_ptr<FontExtents>> m_fonts;
    FontExtents* m_last = nullptr;
    qsizetype m_cachedWords = 0;

    // Paragraphs measure word after word in one font: comparing the font with the last one
    // used is far cheaper than spelling out its description for every word.
    FontExtents& extentsFor(const QFont& font, int dpiX, int dpiY)
    {
        const auto matches = [&](const FontExtents& entry) {
            return entry.dpiX == dpiX && entry.dpiY == dpiY && entry.font == font;
        };
        if (m_last && matches(*m_last))
            return *m_last;
        for (const auto& entry : m_fonts) {
            if (matches(*entry))
                return *(m_last = entry.get());
        }
        m_fonts.push_back(std::make_unique<FontExtents>(FontExtents{font, dpiX, dpiY, {}}));
        return *(m_last = m_fonts.back().get());
    }

public:
    CSize extent(CDC* dc, const vell::VLString& text) override
    {
        if (!dc)
            return CSize();
        // Page layout measures the same words again and again (every fit of every paragraph):
        // remember each word's extent per font and device resolution.
        FontExtents& extents = extentsFor(dc->GetCurrentFont().qfont(), dc->logicalDpiX(), dc->logicalDpiY());
        const QString qtext = trellis::toQString(text);
        if (const auto it = extents.words.constFind(qtext); it != extents.words.constEnd())
            return *it;
        const CSize size = dc->GetTextExtent(qtext);
        if (m_cachedWords >= kMaxCachedExtents) {
            m_fonts.clear();
            m_last = nullptr;
            m_cachedWords = 0;
            extentsFor(dc->GetCurrentFont().qfont(), dc->logicalDpiX(), dc->logicalDpiY()).words.insert(qtext, size);
        } else {
            extents.words.insert(qtext, size);
        }
        ++m_cachedWords;
        return size;
    }
    int ascent(CDC* dc) override
    {
        TEXTMETRICW metrics;
        return dc && dc->GetTextMetrics(&metrics) ? int(metrics.tmAscent) : 0;
    }
    int lineHeight(CDC* dc) override { return extent(dc, vell::VLString(" ")).cy; }
    CSize wrappedBox(CDC* dc, const vell::VLString& text, int width, UINT format) override
    {
        if (!dc)
            return CSize();
        CRect box(0, 0, width, 10000);
        dc->DrawText(trellis::toQString(text), &box, format | DT_CALCRECT);
        return box.Size();
    }
    void draw(CDC* dc, const vell::VLString& text, const CRect& rect, UINT format) override
    {
        if (!dc)
            return;
        CRect box(rect);
        dc->DrawText(trellis::toQString(text), &box, format & ~DT_CALCRECT);
    }
    void drawLine(CDC* dc, const vell::VLString& text, int x, int baseline, const CRect& clip) override
    {
        if (!dc || clip.IsRectEmpty())
            return;
        // The layout puts the baseline at the ascent below the top of the line.
        const int saved = dc->SaveDC();
        dc->IntersectClipRect(clip);
        CRect box(x, baseline - ascent(dc), clip.right, clip.bottom);
        dc->DrawText(trellis::toQString(text), &box, DT_NOPREFIX | DT_SINGLELINE | DT_NOCLIP);
        dc->RestoreDC(saved);
    }
};

DeviceTextMeasure& deviceMeasure()
{
    // Each thread that lays out pages has its own, so the word cache needs no lock.
    thread_local DeviceTextMeasure measure;
    return measure;
}

GTextMeasure* g_measure = nullptr;

QScreen* primaryScreen()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen()
                                                                          : nullptr;
}

int scaled(int pixels, int deviceDpi, int screenDpi)
{
    // Rounded like the platform's MulDiv, half away from zero.
    const long long product = (long long)pixels * deviceDpi;
    const long long half = screenDpi / 2;
    return int(product >= 0 ? (product + half) / screenDpi : (product - half) / screenDpi);
}

COLORREF paletteColor(QPalette::ColorRole role, COLORREF fallback)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return fallback;
    return fromQColor(QGuiApplication::palette().color(QPalette::Active, role));
}

} // namespace

GTextMeasure& gTextMeasure()
{
    return g_measure ? *g_measure : deviceMeasure();
}

GTextMeasureScope::GTextMeasureScope(GTextMeasure& measure) noexcept : m_previous(g_measure)
{
    g_measure = &measure;
}

GTextMeasureScope::~GTextMeasureScope()
{
    g_measure = m_previous;
}

int gScreenDpiX()
{
    QScreen* screen = primaryScreen();
    return screen ? std::max(1, qRound(screen->logicalDotsPerInchX())) : 96;
}

int gScreenDpiY()
{
    QScreen* screen = primaryScreen();
    return screen ? std::max(1, qRound(screen->logicalDotsPerInchY())) : 96;
}

int gScreenToDeviceX(CDC* dc, int pixels)
{
    return scaled(pixels, dc ? dc->logicalDpiX() : 96, gScreenDpiX());
}

int gScreenToDeviceY(CDC* dc, int pixels)
{
    return scaled(pixels, dc ? dc->logicalDpiY() : 96, gScreenDpiY());
}

COLORREF gWindowTextColor()
{
    return paletteColor(QPalette::WindowText, RGB(0, 0, 0));
}

COLORREF gWindowColor()
{
    return paletteColor(QPalette::Base, RGB(255, 255, 255));
}
