// The layout engine's measurer over a drawing context's device.
#include "songtextmeasurer.h"

#include <Trellis/gfont.h>
#include <Trellis/qtext.h>
#include <Trellis/xdc.h>
#include <desktop/dc.h>
#include <desktop/gdi.h>

#include <QHash>
#include <QPaintDevice>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace stanzaview {

namespace {

/* Text in a font as the device context's own text layout measures it (single lines are as
 * wide as their laid-out advance, rounded up, and as high as the font's ascent plus descent),
 * so that what is measured here is what XDC draws. */
class DeviceMeasurer final : public SongTextMeasurer {
public:
    explicit DeviceMeasurer(XDC* xdc) : m_dc(xdc && xdc->dc() ? xdc->dc() : &m_noDevice) {}

    CSize extent(const GFont& font, const vell::VLString& text) override
    {
        if (text.isEmpty())
            return CSize(0, 0);
        const QString key = fontKey(font) + trellis::toQString(text);
        if (const auto it = m_extents.constFind(key); it != m_extents.constEnd())
            return *it;
        const CFont previous = m_dc->SelectObject(&platformFont(font));
        const CSize size = m_dc->GetTextExtent(trellis::toQString(text));
        m_dc->SelectObject(&previous);
        m_extents.insert(key, size);
        return size;
    }

    CSize wrappedExtent(const GFont& font, const vell::VLString& text, int width) override
    {
        if (text.isEmpty())
            return CSize(0, 0);
        const CFont previous = m_dc->SelectObject(&platformFont(font));
        CRect box(0, 0, std::max(1, width), 0);
        m_dc->DrawText(trellis::toQString(text), &box, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
        m_dc->SelectObject(&previous);
        return box.Size();
    }

    void prefixWidths(const GFont& font, const vell::VLString& text, std::vector<int>& widths) override
    {
        const QString key = fontKey(font) + trellis::toQString(text);
        if (const auto it = m_prefixes.constFind(key); it != m_prefixes.constEnd()) {
            widths = *it;
            return;
        }
        widths.assign(size_t(text.length()) + 1, 0);
        if (!text.isEmpty()) {
            // One layout of the whole line gives every prefix: measuring each word and each
            // chord position apart costs many times more in a fitting loop.
            QTextLayout layout(trellis::toQString(text), platformFont(font).qfont(), m_dc->device());
            QTextOption option;
            option.setWrapMode(QTextOption::NoWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            if (line.isValid())
                line.setLineWidth(1.0e7);
            layout.endLayout();
            if (line.isValid()) {
                for (int n = 1; n <= text.length(); ++n)
                    widths[size_t(n)] = int(std::ceil(line.cursorToX(n) - 1e-6));
            }
        }
        m_prefixes.insert(key, widths);
    }

    bool isPrinting() const override { return m_dc->IsPrinting(); }
    int dpiX() const override { return m_dc->logicalDpiX(); }

    void reset() override
    {
        m_extents.clear();
        m_prefixes.clear();
        m_fonts.clear();
    }

private:
    static QString fontKey(const GFont& font)
    {
        return trellis::toQString(font.name()) + QLatin1Char('\x1f') + QString::number(font.size()) +
               QLatin1Char('\x1f') + QString::number(font.style()) + QLatin1Char('\x1f');
    }

    const CFont& platformFont(const GFont& font)
    {
        const QString key = fontKey(font);
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            CFont made;
            made.CreatePointFontIndirect(&static_cast<const LOGFONT&>(font), m_dc);
            it = m_fonts.insert(key, made);
        }
        return *it;
    }

    CDC m_noDevice;
    CDC* m_dc;
    QHash<QString, CFont> m_fonts;
    QHash<QString, CSize> m_extents;
    QHash<QString, std::vector<int>> m_prefixes;
};

} // namespace

std::unique_ptr<SongTextMeasurer> makeDeviceMeasurer(XDC* xdc)
{
    return std::make_unique<DeviceMeasurer>(xdc);
}

} // namespace stanzaview
