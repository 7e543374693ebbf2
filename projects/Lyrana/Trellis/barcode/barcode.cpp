// Barcode: the module array, its measures and drawing.
#include "barcode.h"

#include <Trellis/xdc.h>

// Keeps a barcode as an array of module bytes with a count, measures it in columns and draws it as
// filled rectangles. An encoder passes the position returned by put or putWidths into the next
// call and closes with finish or fail. Measuring and drawing look only at the modules within that
// count.
void Barcode::Clear() noexcept
{
    m_modules.fill(0);
    m_count = 0;
}

int Barcode::SetRatio(int ratio) noexcept
{
    const int before = m_ratio;
    m_ratio = ratio > 0 ? ratio : 1;
    return before;
}

// With ratio 3, a wide bar, a narrow space and a narrow bar make 3 + 1 + 1 = 5 columns.
int Barcode::GetEncodeLength() const noexcept
{
    int columns = 0;
    for (int i = 0; i < m_count; ++i)
        columns += (m_modules[size_t(i)] & BARCODE_WIDE) ? m_ratio : 1;
    return columns;
}

int Barcode::GetWidth(int columnWidth) const noexcept
{
    return GetEncodeLength() * columnWidth;
}

void Barcode::Draw(XDC& dc, int x, int y, int yEnd, int guardYEnd, COLORREF barColor, COLORREF spaceColor,
                   int columnWidth) const
{
    for (int i = 0; i < m_count; ++i) {
        const uint8_t module = m_modules[size_t(i)];
        const int columns = (module & BARCODE_WIDE) ? m_ratio : 1;
        const int bottom = (module & BARCODE_GUARD) ? guardYEnd : yEnd;
        // One rectangle per module: the columns of a wide module are the same colour.
        const CRect rect(x, y, x + columns * columnWidth, bottom);
        dc.FillRect(&rect, (module & BARCODE_BAR) ? barColor : spaceColor);
        x += columns * columnWidth;
    }
}

bool Barcode::Encode(const vell::VLString&)
{
    return false;
}

int Barcode::put(int position, uint8_t module) noexcept
{
    if (position < 0 || position >= kMaxModules)
        return -1;
    m_modules[size_t(position)] = module;
    return position + 1;
}

// "212" starting with a bar writes two bar modules, one space and two bars, and returns position +
// 5. A position of -1 is passed straight back.
int Barcode::putWidths(int position, const char* widths, bool startWithBar) noexcept
{
    bool bar = startWithBar;
    for (const char* w = widths; *w && position >= 0; ++w, bar = !bar) {
        for (int n = *w - '0'; n > 0 && position >= 0; --n)
            position = put(position, bar ? BARCODE_BAR : 0);
    }
    return position;
}

bool Barcode::finish(int count) noexcept
{
    m_count = count;
    return true;
}

bool Barcode::fail() noexcept
{
    m_count = 0;
    return false;
}

bool Barcode::toBytes(const vell::VLString& text, std::string& bytes)
{
    bytes.clear();
    bytes.reserve(size_t(text.length()));
    for (const char16_t c : text.utf16()) {
        // On failure, bytes still holds the characters before the one that didn't fit.
        if (c > 0xFF)
            return false;
        bytes += char(c);
    }
    return true;
}
