// The song layout engine: grouping, the fitting loop, placement into columns and pages,
// rendering and the fading highlight.
#include "songdisplay.h"

#include <Cantica/enumnames.h>
#include <Cantica/ui/songfonts.h>
#include <Trellis/xdc.h>

#include <algorithm>
#include <cmath>

namespace stanzaview {

using cantica::SongDisplayProfile;

namespace {

const cantica::SongDisplaySettings& noSettings()
{
    static const cantica::SongDisplaySettings settings;
    return settings;
}

} // namespace

/* Gives the elements a measurer over the drawing context in use for the length of a layout or
 * render, unless one was put in place. The outermost scope starts afresh (a new layout may use
 * another device); the inner ones (each placement of a fitting loop) keep what it measured. */
class SongDisplay::MeasurerScope {
public:
    MeasurerScope(SongDisplay& display, XDC& xdc) : m_display(display)
    {
        if (display.m_measureDepth++ > 0)
            return;
        if (!display.m_fixedMeasurer)
            display.m_deviceMeasurer = makeDeviceMeasurer(&xdc);
        display.measurer().reset();
    }
    ~MeasurerScope()
    {
        if (--m_display.m_measureDepth == 0)
            m_display.m_deviceMeasurer.reset();
    }
    MeasurerScope(const MeasurerScope&) = delete;
    MeasurerScope& operator=(const MeasurerScope&) = delete;

private:
    SongDisplay& m_display;
};

SongDisplay::SongDisplay() = default;

SongDisplay::~SongDisplay()
{
    clear();
}

SongTextMeasurer& SongDisplay::measurer()
{
    if (m_fixedMeasurer)
        return *m_fixedMeasurer;
    if (!m_deviceMeasurer)
        m_deviceMeasurer = makeDeviceMeasurer(nullptr);
    return *m_deviceMeasurer;
}

const cantica::SongDisplaySettings& SongDisplay::settings() const noexcept
{
    return m_settings ? *m_settings : noSettings();
}

int SongDisplay::styleForSectionType(int type) noexcept
{
    return type >= cantica::kSectionVerse && type <= cantica::kSectionMisc ? type : cantica::kStyleVerse;
}

GFont SongDisplay::font(int style, double scale) const
{
    if (!m_profile)
        return cantica::SongTextStyle().font(scale);
    return static_cast<const SongDisplayProfile*>(m_profile)->style(style).font(scale);
}

int SongDisplay::getBlockCount() const
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    return int(m_blocks.size());
}

SongDisplayBlock* SongDisplay::getBlock(int index) const
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    return index >= 0 && index < int(m_blocks.size()) ? m_blocks[size_t(index)].get() : nullptr;
}

void SongDisplay::clear()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    highlightBlock(-1, 0, 0, -1);
    m_profile = nullptr;
    m_song = nullptr;
    m_blocks.clear();
    m_header.reset();
    m_footer.reset();
}

void SongDisplay::build(const cantica::Song* song, int blockIndex)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    clear();
    m_song = song;
    if (!song)
        return;
    int number = -1;
    SongDisplayBlock* block = nullptr;
    for (int i = 0; i < song->getSectionCount(); ++i) {
        const cantica::SongSection* section = song->getSection(i);
        if (number < 0 || !section->keepWithPrevious()) {
            ++number;
            block = nullptr;
            if (blockIndex < 0 || blockIndex == number) {
                m_blocks.push_back(std::make_unique<SongDisplayBlock>());
                block = m_blocks.back().get();
            }
        }
        if (block)
            block->add(section);
    }
    m_header = std::make_unique<SongDisplayHeader>(song);
    m_footer = std::make_unique<SongDisplayFooter>(song);
}

bool SongDisplay::fits() const noexcept
{
    return m_contentExtent.Height() <= m_workingRect.Height() && m_contentExtent.Width() <= m_workingRect.Width();
}

void SongDisplay::layout(SongDisplayProfile* profile, const cantica::SongDisplaySettings* settings, XDC& xdc,
                         const CRect& rect)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    MeasurerScope scope(*this, xdc);
    ++m_layoutSerial;
    m_profile = profile;
    m_settings = settings;
    m_printing = measurer().isPrinting();
    if (m_profile && m_song)
        m_profile->setCurrentKey(m_song->info().keyNumber(this->settings().transpose(), true));
    m_fullRect = m_workingRect = rect;
    m_columns = 1;
    m_columnWidth = rect.Width();
    m_scale = 1.0;

    // A profile file may give the Verse style a size of 0 (or below): the base size is at
    // least one point, so the scale is always a number. The minimum is never below 0.
    const cantica::SongTextStyle verse =
        m_profile ? static_cast<const SongDisplayProfile*>(m_profile)->style(cantica::kStyleVerse)
                  : cantica::SongTextStyle();
    const double baseSize = std::max(1.0, verse.pointSize());
    const double minimum = std::max(0.0, verse.minPointSize());
    // The sizes tried go down from the base size in half points to the minimum: step k is
    // baseSize - k / 2 (exact in doubles, as the steps subtracted one by one), the last one the
    // minimum itself. The song takes the largest that fits, or the minimum when none does. A
    // smaller size never needs more room, so the steps are bisected: a long text is laid out
    // at a handful of sizes instead of every one of them.
    const int lastStep = baseSize > minimum ? int(std::min(std::ceil((baseSize - minimum) / 0.5), 1.0e9)) : 0;
    int placed = -1;
    auto placeAtStep = [&](int step) {
        placed = step;
        return placeAt(xdc, std::max(minimum, baseSize - 0.5 * step) / baseSize);
    };
    if (placeAtStep(0) || lastStep == 0 || !placeAtStep(lastStep))
        return;
    int tooLarge = 0;
    int fitting = lastStep;
    while (fitting - tooLarge > 1) {
        const int step = tooLarge + (fitting - tooLarge) / 2;
        if (placeAtStep(step))
            fitting = step;
        else
            tooLarge = step;
    }
    if (placed != fitting)
        placeAtStep(fitting);
}

bool SongDisplay::placeAt(XDC& xdc, double scale)
{
    const bool severalPagesAccepted = m_profile && m_profile->isFlagSet(SongDisplayProfile::kSeveralPagesWhenPrinting);
    const bool addColumns = m_profile && m_profile->isFlagSet(SongDisplayProfile::kMultiColumns);
    m_scale = scale;
    m_columns = 1;
    placeBlocks(xdc);
    for (;;) {
        if (fits() && (m_pageCount == 1 || (severalPagesAccepted && m_printing)))
            return true;
        // Room to the right: the blocks may share the width in one more column.
        if (m_contentExtent.Width() < m_workingRect.Width() && addColumns && m_columns < int(m_blocks.size())) {
            ++m_columns;
            placeBlocks(xdc);
            continue;
        }
        return false;
    }
}

void SongDisplay::placeBlocks(XDC& xdc)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    MeasurerScope scope(*this, xdc);
    SongTextMeasurer& textMeasurer = measurer();
    const GFont verseFont = font(cantica::kStyleVerse, m_scale);
    m_pageCount = 1;
    m_workingRect = m_fullRect;
    m_margin = textMeasurer.extent(verseFont, vell::VLString(" ")).cy / 2;
    m_workingRect.DeflateRect(m_margin, m_margin);

    const bool showHeader = m_header && m_profile && m_profile->isFlagSet(SongDisplayProfile::kShowHeader);
    const bool showFooter = m_footer && m_profile && m_profile->isFlagSet(SongDisplayProfile::kShowFooter);
    if (showHeader) {
        const CSize header = m_header->fit(*this, xdc, m_workingRect, m_scale);
        m_header->place(CRect(m_workingRect.left, m_workingRect.top, m_workingRect.right, m_workingRect.top + header.cy));
        m_workingRect.top += header.cy;
    }
    if (showFooter) {
        const CSize footer = m_footer->fit(*this, xdc, m_workingRect, m_scale);
        m_footer->place(
            CRect(m_workingRect.left, m_workingRect.bottom - footer.cy, m_workingRect.right, m_workingRect.bottom));
        m_workingRect.bottom -= footer.cy;
    }

    const CSize spacing = textMeasurer.extent(verseFont, vell::VLString("    "));
    m_columnSpacing = spacing.cx;
    m_lineGap = spacing.cy;
    m_columnWidth = m_workingRect.Width();
    if (m_columns > 1) {
        const int gap = m_profile ? m_profile->columnGap() : 0;
        m_columnWidth = (m_workingRect.Width() - (m_columns - 1) * gap) / m_columns;
    }
    m_contentExtent = CRect(m_workingRect.left, m_workingRect.top, m_workingRect.left, m_workingRect.top);

    int xOffset = 0;
    int y = 0;
    int column = 0;
    int widest = 0;
    for (auto& block : m_blocks) {
        const int left = m_workingRect.left + xOffset;
        const CSize size =
            block->fit(*this, xdc, CRect(left, m_workingRect.top + y, left + m_columnWidth, m_workingRect.bottom), m_scale);
        block->pageNumber(0);
        if (size.cx == 0 || size.cy == 0)
            continue;
        // A block that does not fit below others moves on to the next column or page. One that
        // does not fit an empty column stays where it is (overflowing): moving it would only
        // leave a column or a page empty.
        if (y + size.cy > m_workingRect.Height() && y > 0) {
            if (column + 1 < m_columns) {
                xOffset += m_columnSpacing + widest;
                y = 0;
                ++column;
                widest = 0;
            } else if (m_printing) {
                ++m_pageCount;
                xOffset = 0;
                y = 0;
                column = 0;
                widest = 0;
            }
        }
        const int blockLeft = m_workingRect.left + xOffset;
        const int blockTop = m_workingRect.top + y;
        block->place(CRect(blockLeft, blockTop, blockLeft + size.cx, blockTop + size.cy));
        block->pageNumber(m_pageCount);
        y += size.cy + m_lineGap;
        widest = std::max(widest, int(size.cx));
        m_contentExtent.right = std::max(m_contentExtent.right, block->rect().right);
        m_contentExtent.bottom = std::max(m_contentExtent.bottom, block->rect().bottom);
    }

    if (showFooter && m_contentExtent.bottom > m_workingRect.bottom) {
        CRect footer = m_footer->rect();
        footer.OffsetRect(0, m_contentExtent.bottom - footer.top);
        m_footer->place(footer);
    }
}

void SongDisplay::render(XDC& xdc)
{
    renderPage(xdc, 0);
}

void SongDisplay::renderPage(XDC& xdc, int page)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    MeasurerScope scope(*this, xdc);
    if (page > 0)
        m_currentPage = page;
    if (m_header && m_profile && m_profile->isFlagSet(SongDisplayProfile::kShowHeader))
        m_header->render(*this, xdc, m_scale);
    if (m_footer && m_profile && m_profile->isFlagSet(SongDisplayProfile::kShowFooter))
        m_footer->render(*this, xdc, m_scale);
    for (auto& block : m_blocks) {
        const CSize size = block->size();
        if (size.cx == 0 || size.cy == 0)
            continue;
        if (page > 0 && block->pageNumber() != page)
            continue;
        block->render(*this, xdc, m_scale);
    }
}

CSize SongDisplay::size() const
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    CSize total(std::max(m_contentExtent.Width(), m_workingRect.Width()) + 2 * m_margin,
                std::max(m_contentExtent.Height(), m_workingRect.Height()) + 2 * m_margin);
    if (m_header && m_profile && m_profile->isFlagSet(SongDisplayProfile::kShowHeader)) {
        total.cx = std::max(total.cx, m_header->size().cx);
        total.cy += m_header->size().cy;
    }
    if (m_footer && m_profile && m_profile->isFlagSet(SongDisplayProfile::kShowFooter)) {
        total.cx = std::max(total.cx, m_footer->size().cx);
        total.cy += m_footer->size().cy;
    }
    total.cx = std::max(total.cx, m_fullRect.Width());
    total.cy = std::max(total.cy, m_fullRect.Height());
    return total;
}

int SongDisplay::findBlockIndexById(const vell::VLString& id) const
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        if (m_blocks[i]->hasSectionId(id))
            return int(i);
    }
    return -1;
}

int SongDisplay::findBlockIndexAt(const CPoint& point) const
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        if (m_blocks[i]->rect().PtInRect(point))
            return int(i);
    }
    return -1;
}

SongDisplayBlock* SongDisplay::findBlockAt(const CPoint& point) const
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    const int index = findBlockIndexAt(point);
    return index < 0 ? nullptr : m_blocks[size_t(index)].get();
}

bool SongDisplay::highlightBlock(int index, DWORD color, int steps, int sequenceIndex)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    m_sequenceIndex = sequenceIndex;
    if (m_highlighted)
        m_highlighted->backgroundColor(kNoColor);
    if (steps < 1 || index < 0 || index >= int(m_blocks.size())) {
        m_highlighted = nullptr;
        m_highlightedIndex = -1;
        m_fadeStepsLeft = 0;
        return true;
    }
    m_highlighted = m_blocks[size_t(index)].get();
    m_highlighted->backgroundColor(color);
    m_highlightedIndex = index;
    m_fadeStepsLeft = steps;
    return true;
}

bool SongDisplay::fadeHighlight()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (!m_highlighted || m_highlighted->backgroundColor() == kNoColor || m_fadeStepsLeft <= 0)
        return false;
    const DWORD from = m_highlighted->backgroundColor();
    const DWORD target = m_profile ? m_profile->pageBackgroundColor() : RGB(255, 255, 255);
    DWORD faded = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int old = int((from >> shift) & 0xFF);
        const int goal = int((target >> shift) & 0xFF);
        const int now = old - (old - goal) / m_fadeStepsLeft;
        faded |= DWORD(now & 0xFF) << shift;
    }
    if (--m_fadeStepsLeft == 0) {
        m_highlighted->backgroundColor(kNoColor);
        m_highlighted = nullptr;
        return false;
    }
    m_highlighted->backgroundColor(faded);
    return true;
}

DWORD SongDisplay::getHighlightedColor() const
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    return m_highlighted && m_fadeStepsLeft > 0 ? m_highlighted->backgroundColor() : kNoColor;
}

} // namespace stanzaview
