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

// Lays a song out in a rectangle and draws it. build() groups sections into blocks, layout()
// searches for the largest text size that fits, and renderPage() draws the blocks where the last
// layout put them. Each trial size goes through placeAt(), which adds columns, and placeBlocks(),
// which writes rectangles and page numbers into m_layout. Rendering, hit tests and size() read
// that shared result, so a layout must come before them. Blocks and placements are matched by
// index.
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
        // Only the outermost scope sets up. layout() raises the depth from 0 to 1; the
        // placeBlocks() calls inside it go from 1 to 2 and back, keeping the measurements already
        // made.
        if (display.m_measureDepth++ > 0)
            return;
        // Set before the reset below, because measurer() would otherwise create a measurer without
        // a drawing context or reuse a leftover one.
        if (!display.m_fixedMeasurer)
            display.m_deviceMeasurer = makeDeviceMeasurer(&xdc);
        display.measurer().reset();
    }
    ~MeasurerScope()
    {
        // The device measurer was made over the caller's drawing context, so it is dropped with
        // the outermost scope instead of outliving that context. A fixed measurer stays.
        if (--m_display.m_measureDepth == 0)
            m_display.m_deviceMeasurer.reset();
    }
    MeasurerScope(const MeasurerScope&) = delete;
    MeasurerScope& operator=(const MeasurerScope&) = delete;

private:
    SongDisplay& m_display;
};

SongDisplay::SongDisplay() = default;

// clear() asserts the owning thread, so the object has to be destroyed there as well.
SongDisplay::~SongDisplay()
{
    clear();
}

// A fixed measurer wins over the device one. Outside any scope a measurer without a drawing
// context is made on demand; the next outermost scope replaces it.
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

// Section types from verse to misc serve directly as style numbers; any other value falls back to
// the verse style.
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

// Blocks and their placements are emptied together, since findBlockAt() uses an index found in the
// placements on m_blocks without checking it again.
void SongDisplay::clear()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    highlightBlock(-1, 0, 0, -1);
    m_profile = nullptr;
    m_song = nullptr;
    m_blocks.clear();
    m_layout.blocks.clear();
    m_header.reset();
    m_footer.reset();
}

// Groups are numbered as they open, whether or not they are kept. Sections A, B (kept with
// previous) and C give group 0 with A and B and group 1 with C. A negative blockIndex builds both;
// blockIndex 1 builds C alone, which then sits at index 0 of m_blocks.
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
        // The first section opens a group even when it is marked to stay with the previous one, as
        // there is none.
        if (number < 0 || !section->keepWithPrevious()) {
            ++number;
            block = nullptr;
            if (blockIndex < 0 || blockIndex == number) {
                m_blocks.push_back(std::make_unique<SongDisplayBlock>());
                block = m_blocks.back().get();
            }
        }
        // block is null while the sections of an unwanted group pass by.
        if (block)
            block->add(section);
    }
    m_header = std::make_unique<SongDisplayHeader>(song);
    m_footer = std::make_unique<SongDisplayFooter>(song);
}

void SongDisplay::layout(SongDisplayProfile* profile, const cantica::SongDisplaySettings* settings, XDC& xdc,
                         const CRect& rect)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    MeasurerScope scope(*this, xdc);
    ++m_layoutSerial;
    m_profile = profile;
    m_settings = settings;
    // The key is set on the profile before anything is measured, so measuring and drawing see the
    // same key.
    if (m_profile && m_song)
        m_profile->setCurrentKey(m_song->info().keyNumber(this->settings().transpose(), true));
    m_layout = SongLayout();
    m_layout.printing = measurer().isPrinting();
    m_layout.fullRect = m_layout.workingRect = rect;
    m_layout.columnWidth = rect.Width();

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
    // Each of these exits leaves the layout just placed as the result: the base size when it fits
    // or is the only step, otherwise the minimum even though it overflows.
    if (placeAtStep(0) || lastStep == 0 || !placeAtStep(lastStep))
        return;
    int tooLarge = 0;
    int fitting = lastStep;
    // Step tooLarge is known not to fit and step fitting is known to fit; the loop narrows them
    // until they are neighbours.
    while (fitting - tooLarge > 1) {
        const int step = tooLarge + (fitting - tooLarge) / 2;
        if (placeAtStep(step))
            fitting = step;
        else
            tooLarge = step;
    }
    // The last trial may have been one that failed. If steps 2 to 4 of 4 fit, the search tries 2,
    // then 1, and m_layout holds step 1, so step 2 is placed again.
    if (placed != fitting)
        placeAtStep(fitting);
}

// Tries one scale, starting from a single column and adding one at a time. A column is added only
// while the content is narrower than the working area and there are fewer columns than blocks,
// which also bounds the loop. More than one page counts as fitting only when printing with the
// profile's consent.
bool SongDisplay::placeAt(XDC& xdc, double scale)
{
    const bool severalPagesAccepted = m_profile && m_profile->isFlagSet(SongDisplayProfile::kSeveralPagesWhenPrinting);
    const bool addColumns = m_profile && m_profile->isFlagSet(SongDisplayProfile::kMultiColumns);
    m_layout.scale = scale;
    m_layout.columns = 1;
    placeBlocks(xdc);
    for (;;) {
        if (m_layout.fits() && (m_layout.pageCount == 1 || (severalPagesAccepted && m_layout.printing)))
            return true;
        // With room to the right the blocks may share the width in one more column.
        const bool roomToTheRight = m_layout.contentExtent.Width() < m_layout.workingRect.Width();
        if (roomToTheRight && addColumns && m_layout.columns < int(m_blocks.size())) {
            ++m_layout.columns;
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
    CRect& working = m_layout.workingRect;
    const GFont verseFont = font(cantica::kStyleVerse, m_layout.scale);
    m_layout.pageCount = 1;
    // Rebuilt from the full rectangle on each call, because the margin, header and footer below
    // cut into it and would otherwise add up over the trials.
    working = m_layout.fullRect;
    m_layout.margin = textMeasurer.extent(verseFont, vell::VLString(" ")).cy / 2;
    working.DeflateRect(m_layout.margin, m_layout.margin);

    const bool showHeader = m_header && m_profile && m_profile->isFlagSet(SongDisplayProfile::kShowHeader);
    const bool showFooter = m_footer && m_profile && m_profile->isFlagSet(SongDisplayProfile::kShowFooter);
    if (showHeader) {
        const CSize header = m_header->fit(*this, xdc, working, m_layout.scale);
        m_header->place(CRect(working.left, working.top, working.right, working.top + header.cy));
        working.top += header.cy;
    }
    if (showFooter) {
        const CSize footer = m_footer->fit(*this, xdc, working, m_layout.scale);
        m_footer->place(
            CRect(working.left, working.bottom - footer.cy, working.right, working.bottom));
        working.bottom -= footer.cy;
    }

    const CSize spacing = textMeasurer.extent(verseFont, vell::VLString("    "));
    m_layout.columnSpacing = spacing.cx;
    m_layout.lineGap = spacing.cy;
    m_layout.columnWidth = working.Width();
    if (m_layout.columns > 1) {
        const int gap = m_profile ? m_profile->columnGap() : 0;
        // The gaps come off before the division: 1000 wide with 3 columns and a gap of 20 gives
        // (1000 - 40) / 3 = 320.
        m_layout.columnWidth = (working.Width() - (m_layout.columns - 1) * gap) / m_layout.columns;
    }
    m_layout.contentExtent = CRect(working.left, working.top, working.left, working.top);

    m_layout.blocks.assign(m_blocks.size(), SongBlockPlacement());
    int xOffset = 0;
    int y = 0;
    int column = 0;
    int widest = 0;
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        SongDisplayBlock* block = m_blocks[i].get();
        const int left = working.left + xOffset;
        const CRect space(left, working.top + y, left + m_layout.columnWidth, working.bottom);
        const CSize size = block->fit(*this, xdc, space, m_layout.scale);
        // An empty block keeps its default placement and takes no line gap.
        if (size.cx == 0 || size.cy == 0)
            continue;
        // A block that does not fit below others moves on to the next column or page. One that
        // does not fit an empty column stays where it is (overflowing): moving it would only
        // leave a column or a page empty.
        if (y + size.cy > working.Height() && y > 0) {
            if (column + 1 < m_layout.columns) {
                // The next column starts after the widest block of this one, not after the full
                // column width, so narrow columns move closer together.
                xOffset += m_layout.columnSpacing + widest;
                y = 0;
                ++column;
                widest = 0;
            } else if (m_layout.printing) {
                ++m_layout.pageCount;
                xOffset = 0;
                y = 0;
                column = 0;
                widest = 0;
            }
        }
        // Computed afresh, since the move above may have changed the offset and y after the block
        // was measured.
        const int blockLeft = working.left + xOffset;
        const int blockTop = working.top + y;
        block->place(CRect(blockLeft, blockTop, blockLeft + size.cx, blockTop + size.cy));
        m_layout.blocks[i] = SongBlockPlacement{block->rect(), m_layout.pageCount};
        y += size.cy + m_layout.lineGap;
        widest = std::max(widest, int(size.cx));
        m_layout.contentExtent.right = std::max(m_layout.contentExtent.right, block->rect().right);
        m_layout.contentExtent.bottom = std::max(m_layout.contentExtent.bottom, block->rect().bottom);
    }

    // Content running past the working area pushes the footer down to its lower edge: content
    // ending at 900 moves a footer from 800 down by 100.
    if (showFooter && m_layout.contentExtent.bottom > working.bottom) {
        CRect footer = m_footer->rect();
        footer.OffsetRect(0, m_layout.contentExtent.bottom - footer.top);
        m_footer->place(footer);
    }
}

void SongDisplay::render(XDC& xdc)
{
    renderPage(xdc, 0);
}

// Page 0 draws the placed blocks of every page and leaves the current page as it was; a positive
// page draws its own blocks only. The header and footer are drawn on either path.
void SongDisplay::renderPage(XDC& xdc, int page)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    MeasurerScope scope(*this, xdc);
    if (page > 0)
        m_currentPage = page;
    if (m_header && m_profile && m_profile->isFlagSet(SongDisplayProfile::kShowHeader))
        m_header->render(*this, xdc, m_layout.scale);
    if (m_footer && m_profile && m_profile->isFlagSet(SongDisplayProfile::kShowFooter))
        m_footer->render(*this, xdc, m_layout.scale);
    // The second bound matters after build() and before layout(), when blocks exist but have no
    // placements yet.
    for (size_t i = 0; i < m_blocks.size() && i < m_layout.blocks.size(); ++i) {
        const SongBlockPlacement& placed = m_layout.blocks[i];
        if (placed.page == 0 || (page > 0 && placed.page != page))
            continue;
        // The fill comes before the block's own drawing, or it would cover the text.
        if (int(i) == m_highlight.index() && m_highlight.color() != kNoColor && xdc.dc())
            xdc.FillRect(&placed.rect, m_highlight.color());
        m_blocks[i]->render(*this, xdc, m_layout.scale);
    }
}

// The working area has lost margins, header and footer, so they are added back: 830 + 2 * 10 + 100
// + 50 gives the full height of 1000. Overflowing content makes the result larger, and it never
// drops below the full rectangle.
CSize SongDisplay::size() const
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    CSize total(std::max(m_layout.contentExtent.Width(), m_layout.workingRect.Width()) + 2 * m_layout.margin,
                std::max(m_layout.contentExtent.Height(), m_layout.workingRect.Height()) + 2 * m_layout.margin);
    if (m_header && m_profile && m_profile->isFlagSet(SongDisplayProfile::kShowHeader)) {
        total.cx = std::max(total.cx, m_header->size().cx);
        total.cy += m_header->size().cy;
    }
    if (m_footer && m_profile && m_profile->isFlagSet(SongDisplayProfile::kShowFooter)) {
        total.cx = std::max(total.cx, m_footer->size().cx);
        total.cy += m_footer->size().cy;
    }
    total.cx = std::max(total.cx, m_layout.fullRect.Width());
    total.cy = std::max(total.cy, m_layout.fullRect.Height());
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
    return m_layout.blockIndexAt(point);
}

SongDisplayBlock* SongDisplay::findBlockAt(const CPoint& point) const
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    const int index = findBlockIndexAt(point);
    return index < 0 ? nullptr : m_blocks[size_t(index)].get();
}

// Fewer than one step or an index outside the blocks removes the highlight; clear() relies on this
// by passing -1. The sequence index is recorded in either case.
bool SongDisplay::highlightBlock(int index, DWORD color, int steps, int sequenceIndex)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    m_sequenceIndex = sequenceIndex;
    if (steps < 1 || index < 0 || index >= int(m_blocks.size()))
        m_highlight.clear();
    else
        m_highlight.start(index, color, steps);
    return true;
}

// Fades towards the profile's page background, or towards white while no profile is set.
bool SongDisplay::fadeHighlight()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    return m_highlight.fade(m_profile ? m_profile->pageBackgroundColor() : RGB(255, 255, 255));
}

DWORD SongDisplay::getHighlightedColor() const
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    return m_highlight.color();
}

} // namespace stanzaview
