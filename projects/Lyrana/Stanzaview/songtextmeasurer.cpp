// The layout engine's measurer over a drawing context's device.
#include "songtextmeasurer.h"

#include <Trellis/gfont.h>
#include <Trellis/qtext.h>
#include <Trellis/xdc.h>
#include <desktop/dc.h>
#include <desktop/gdi.h>

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <memory>
#include <cmath>
#include <string>
#include <unordered_map>

namespace stanzaview {

namespace {

/* A font as the measurer tells fonts apart: face, size in tenths of a point, style bits. */
struct FontKey {
    std::u16string face;
    long tenths = 0;
    int style = 0;
    bool operator==(const FontKey&) const = default;
};

struct FontKeyHash {
    size_t operator()(const FontKey& key) const noexcept
    {
        return std::hash<std::u16string>()(key.face) ^ (size_t(key.tenths) * 31 + size_t(key.style));
    }
};

/* Text in a font as the device context's own text layout measures it (single lines are as
 * wide as their laid-out advance, rounded up, and as high as the font's ascent plus descent),
 * so that what is measured here is what XDC draws. A fitting loop measures the same texts
 * again and again at each size: each line is measured once per font and every width of it,
 * of its words and of its chords' positions, is read from that one measurement. */
class DeviceMeasurer final : public SongTextMeasurer {
    static constexpr char16_t kSimpleScriptEnd = 0x0300;

public:
    explicit DeviceMeasurer(XDC* xdc) : m_dc(xdc && xdc->dc() ? xdc->dc() : &m_noDevice) {}

    CSize extent(const GFont& font, const vell::VLString& text) override
    {
        if (text.isEmpty())
            return CSize(0, 0);
        FontEntry& entry = fontEntry(font);
        return CSize(prefixes(entry, text).back(), entry.lineHeight);
    }

    CSize wrappedExtent(const GFont& font, const vell::VLString& text, int width) override
    {
        if (text.isEmpty())
            return CSize(0, 0);
        const CFont previous = m_dc->SelectObject(&fontEntry(font).font);
        CRect box(0, 0, std::max(1, width), 0);
        m_dc->DrawText(trellis::toQString(text), &box, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
        m_dc->SelectObject(&previous);
        return box.Size();
    }

    void prefixWidths(const GFont& font, const vell::VLString& text, std::vector<int>& widths) override
    {
        widths = prefixes(fontEntry(font), text);
    }

    bool isPrinting() const override { return m_dc->IsPrinting(); }
    int dpiX() const override { return m_dc->logicalDpiX(); }

    void reset() override
    {
        m_fonts.clear();
        m_last = nullptr;
    }

private:
    struct FontEntry {
        CFont font;
        std::unique_ptr<QFontMetricsF> metrics;
        int lineHeight = 0;
        // Advances of the characters of simple scripts, learnt as they come (0: not yet).
        std::array<double, kSimpleScriptEnd> advances{};
        std::unordered_map<std::u16string, std::vector<int>> prefixes;
        // Offsets of the runs of shaped lines (see shapedPrefixes).
        std::unordered_map<std::u16string, std::vector<double>> runs;
    };

    /* Whether every character of the text advances on its own, without shaping: Latin
     * letters, digits and punctuation up to the combining marks. */
    static bool isSimpleScript(const vell::VLString& text) noexcept
    {
        for (int i = 0; i < text.length(); ++i) {
            if (text[i] >= kSimpleScriptEnd || text[i] < 0x20)
                return false;
        }
        return true;
    }

    static void simplePrefixes(FontEntry& entry, const vell::VLString& text, std::vector<int>& widths)
    {
        double x = 0;
        for (int n = 0; n < text.length(); ++n) {
            double& advance = entry.advances[text[n]];
            if (advance == 0)
                advance = std::max(1e-9, entry.metrics->horizontalAdvance(QChar(text[n])));
            x += advance;
            widths[size_t(n) + 1] = int(std::ceil(x - 1e-6));
        }
    }

    /* Blanks end a run: a line is shaped run by run, never as a whole, so its cost grows
     * with its length (a line's positions asked of one layout of the whole line cost a pass
     * over its items each, and a line of many scripts has many). */
    static bool isRunBreak(char16_t c) noexcept { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

    /* The offsets from the start of the run to each of its positions (0 .. length) in logical
     * order: a run of right-to-left script advances as far as one of left-to-right. */
    static std::vector<double> shapeRun(const FontEntry& entry, const QString& run, QPaintDevice* device)
    {
        std::vector<double> offsets(size_t(run.size()) + 1, 0.0);
        QTextLayout layout(run, entry.font.qfont(), device);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid())
            line.setLineWidth(1.0e7);
        layout.endLayout();
        if (!line.isValid())
            return offsets;
        const double width = line.naturalTextWidth();
        const double origin = line.cursorToX(0);
        for (int n = 1; n < run.size(); ++n)
            offsets[size_t(n)] = std::clamp(std::abs(line.cursorToX(n) - origin), 0.0, width);
        offsets.back() = width;
        return offsets;
    }

    /* The line's widths, run after run: each run's offsets are remembered per font, so a
     * word or a run of blanks that comes again is shaped once. */
    static void shapedPrefixes(FontEntry& entry, const vell::VLString& text, QPaintDevice* device,
                               std::vector<int>& widths)
    {
        double x = 0;
        int start = 0;
        while (start < text.length()) {
            const bool blanks = isRunBreak(text[start]);
            int end = start + 1;
            while (end < text.length() && isRunBreak(text[end]) == blanks)
                ++end;
            std::u16string run(text.utf16().substr(size_t(start), size_t(end - start)));
            auto it = entry.runs.find(run);
            if (it == entry.runs.end()) {
                std::vector<double> offsets =
                    shapeRun(entry, QString::fromUtf16(run.data(), qsizetype(run.size())), device);
                it = entry.runs.emplace(std::move(run), std::move(offsets)).first;
            }
            const std::vector<double>& offsets = it->second;
            for (int n = start + 1; n <= end; ++n)
                widths[size_t(n)] = int(std::ceil(x + offsets[size_t(n - start)] - 1e-6));
            x += offsets.back();
            start = end;
        }
    }

    FontEntry& fontEntry(const GFont& font)
    {
        FontKey key{font.name().utf16(), std::lround(font.size() * 10), font.style()};
        if (m_last && m_lastKey == key)
            return *m_last;
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            FontEntry entry;
            entry.font.CreatePointFontIndirect(&static_cast<const LOGFONT&>(font), m_dc);
            entry.metrics = std::make_unique<QFontMetricsF>(entry.font.qfont(), m_dc->device());
            entry.lineHeight = int(std::ceil(entry.metrics->ascent()) + std::ceil(entry.metrics->descent()));
            it = m_fonts.emplace(key, std::move(entry)).first;
        }
        m_lastKey = std::move(key);
        m_last = &it->second;
        return *m_last;
    }

    const std::vector<int>& prefixes(FontEntry& entry, const vell::VLString& text)
    {
        auto it = entry.prefixes.find(text.utf16());
        if (it != entry.prefixes.end())
            return it->second;
        std::vector<int> widths(size_t(text.length()) + 1, 0);
        // A fitting loop measures every line at every size it tries: text of simple scripts
        // adds up the advances of its characters (kerning pairs may make a word drawn a pixel
        // narrower), any other text is shaped run by run.
        if (isSimpleScript(text))
            simplePrefixes(entry, text, widths);
        else
            shapedPrefixes(entry, text, m_dc->device(), widths);
        return entry.prefixes.emplace(text.utf16(), std::move(widths)).first->second;
    }

    CDC m_noDevice;
    CDC* m_dc;
    std::unordered_map<FontKey, FontEntry, FontKeyHash> m_fonts;
    FontEntry* m_last = nullptr;
    FontKey m_lastKey;
};

} // namespace

std::unique_ptr<SongTextMeasurer> makeDeviceMeasurer(XDC* xdc)
{
    return std::make_unique<DeviceMeasurer>(xdc);
}

} // namespace stanzaview
