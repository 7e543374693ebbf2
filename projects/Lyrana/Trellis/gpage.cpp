/* GPage: section layout, pagination of the body with orphan control, and drawing of one
 * printed page. */
#include "gpage.h"

#include <algorithm>

#include "ggrid.h"
#include "gparagraph.h"

// Owns the paragraphs of a three-section document and turns them into drawable pages. fit measures
// the paragraphs, lays them all out again when one is wider than the rectangle, and rebuilds
// m_pages: one long page for a screen, or the pages paginate makes for a printer. Those pages hold
// bare pointers and line numbers into the paragraphs, so they are good only until the next fit or
// clear. Content changes merely mark the page out of date; draw without an index then fits again,
// while draw with an index paints the pages as they stand.
GPage::GPage()
{
    setChangedFlag();
}

GPage::~GPage()
{
    clear();
}

GParagraph* GPage::paragraph(SectionType section, bool createNew, bool create)
{
    assertOwningThread();
    Section& s = m_sections[section];
    if (!createNew) {
        // createNew skips this lookup, so it starts another paragraph even when a current one
        // exists. With both flags false the call is a pure query and may return null.
        if (s.current)
            return s.current;
        if (!create)
            return nullptr;
    }
    auto* paragraph = new GParagraph(this);
    s.paragraphs.add(paragraph);
    s.current = paragraph;
    setChangedFlag();
    return paragraph;
}

void GPage::addParagraph(GParagraph* paragraph, SectionType section)
{
    assertOwningThread();
    m_sections[section].paragraphs.add(paragraph);
    // Forgetting the current paragraph keeps the order: text written through paragraph()
    // afterwards goes into a new one behind this, not into one that stands before it.
    m_sections[section].current = nullptr;
    setChangedFlag();
}

void GPage::clear()
{
    assertOwningThread();
    // The printed pages point into the paragraphs deleted here: drop them first, so that a
    // page drawn by index before the next fit draws nothing instead of freed memory.
    m_pages.clear();
    for (Section& s : m_sections) {
        for (GObject* object : s.paragraphs)
            delete object;
        s.paragraphs.clear();
        // Would otherwise point at a paragraph just deleted, and paragraph() would hand it out.
        s.current = nullptr;
        s.height = 0;
    }
    setChangedFlag();
}

// Tries the current font, then the owner's, then the page's own default, so the result is never
// null and font lookups that climb the owners can end here.
GFont* GPage::font() const
{
    if (m_currentFont)
        return m_currentFont;
    if (owner()) {
        if (GFont* ownerFont = owner()->font())
            return ownerFont;
    }
    return &m_defaultFont;
}

void GPage::recalculate(ChangeType)
{
    setChangedFlag();
}

// The pointer is valid until the next fit or clear, which both empty m_pages.
const GPage::Page* GPage::printedPage(int index) const
{
    if (index < 0 || index >= int(m_pages.size()))
        return nullptr;
    return m_pages[size_t(index)].get();
}

void GPage::fitSections(CDC* dc, const CRect& rect, int right)
{
    int y = 0;
    for (Section& s : m_sections) {
        // Reset here because fit may run this twice; the second run must replace the heights, not
        // add to them.
        s.height = 0;
        for (GObject* object : s.paragraphs) {
            object->fit(dc, CRect(rect.left, rect.top + y, right, rect.bottom));
            // y runs on through all three sections, so each paragraph is measured against the
            // height left below everything before it.
            y += object->height();
            s.height += object->height();
        }
    }
}

int GPage::fit(CDC* dc, CRect rect)
{
    assertOwningThread();
    fitSections(dc, rect, rect.right);
    int width = rect.Width();
    for (const Section& s : m_sections) {
        for (GObject* object : s.paragraphs)
            width = std::max(width, object->width());
    }
    // A paragraph wider than the rectangle: every paragraph shares the widest width, once.
    if (width != rect.Width())
        fitSections(dc, rect, rect.left + width);
    // The width stays at least the rectangle's. With a rectangle 500 wide and a paragraph 620
    // wide, all are fitted again at 620 and the page reports 620.
    size(width, m_sections[Header].height + m_sections[Body].height + m_sections[Footer].height);
    clearChangedFlag();

    // Line numbers in the old items belong to the previous layout, so they go before any new page
    // is built.
    m_pages.clear();
    if (dc && dc->IsPrinting()) {
        paginate(rect.Height());
        return 0;
    }
    auto page = std::make_unique<Page>();
    for (int i = 0; i < 3; ++i) {
        for (GObject* object : m_sections[i].paragraphs)
            page->sections[i].items.push_back({object, -1, object->height()});
        page->sections[i].height = m_sections[i].height;
    }
    page->usedHeight = m_sections[Header].height + m_sections[Footer].height;
    m_pages.push_back(std::move(page));
    return 0;
}

namespace {

/* The printed pages being filled: the current page and the body height left on it. */
struct Paginator {
    std::vector<std::unique_ptr<GPage::Page>>& pages;
    const GPage::PrintedSection& header;
    const GPage::PrintedSection& footer;
    int available = 0;
    int remaining = 0;

    GPage::Page* current() const { return pages.empty() ? nullptr : pages.back().get(); }
    bool bodyEmpty() const { return !current() || current()->sections[GPage::Body].items.empty(); }
    // Every page gets its own copy of the header and footer items, while the room for the body
    // starts again at the full amount.
    void newPage()
    {
        auto page = std::make_unique<GPage::Page>();
        page->sections[GPage::Header] = header;
        page->sections[GPage::Footer] = footer;
        page->usedHeight = header.height + footer.height;
        pages.push_back(std::move(page));
        remaining = available;
    }
    /* A new page for something taller than the room left, unless this page has nothing in
     * its body yet (a fresh page would not hold it either). */
    void newPageUnlessFits(int height)
    {
        if (height > remaining && !bodyEmpty())
            newPage();
    }
    // Needs an open page. remaining may go below zero when something taller than a page is placed;
    // the next item then moves to a new page.
    void place(GObject* object, int line, int height)
    {
        GPage::PrintedSection& body = current()->sections[GPage::Body];
        body.items.push_back({object, line, height});
        body.height += height;
        remaining -= height;
    }
};

// The range includes last; an empty one, such as 0 to -1 for no orphan lines, gives 0.
int lineHeights(const GParagraph& paragraph, int first, int last)
{
    int total = 0;
    for (int i = first; i <= last; ++i)
        total += paragraph.line(i)->height();
    return total;
}

} // namespace

void GPage::paginate(int pageHeight)
{
    auto copyOf = [](const Section& s) {
        PrintedSection printed;
        for (GObject* object : s.paragraphs)
            printed.items.push_back({object, -1, object->height()});
        printed.height = s.height;
        return printed;
    };
    const PrintedSection header = copyOf(m_sections[Header]);
    const PrintedSection footer = copyOf(m_sections[Footer]);
    Paginator p{m_pages, header, footer};
    // Room for the body on each page: a height of 100 with a header and a footer of 10 each leaves
    // 80.
    p.available = pageHeight - header.height - footer.height;

    for (GObject* object : m_sections[Body].paragraphs) {
        if (!p.current())
            p.newPage();
        // An object that fits goes in whole as line -1, so only those crossing a page end are
        // split.
        if (object->height() <= p.remaining) {
            p.place(object, -1, object->height());
            continue;
        }
        auto* paragraph = dynamic_cast<GParagraph*>(object);
        const int n = paragraph ? int(paragraph->linecount()) : 0;
        // A negative orphan count would reach past the last line.
        const int m = paragraph ? std::max(0, paragraph->getMinOrphanLines()) : 0;
        if (paragraph && n > 2 * m && !paragraph->keepTogether()) {
            p.newPageUnlessFits(lineHeights(*paragraph, 0, m - 1));
            for (int i = 0; i < n - m; ++i) {
                p.newPageUnlessFits(paragraph->line(i)->height());
                p.place(paragraph, i, paragraph->line(i)->height());
            }
            p.newPageUnlessFits(lineHeights(*paragraph, n - m, n - 1));
            for (int i = n - m; i < n; ++i) {
                // Breaks inside the closing group only when its lines together are taller than a
                // whole page's body.
                p.newPageUnlessFits(paragraph->line(i)->height());
                p.place(paragraph, i, paragraph->line(i)->height());
            }
            continue;
        }
        // Reached by objects that may not be split. They start on a page with an empty body and
        // are placed whole even if taller than it; drawPass then cuts their box at the bottom
        // edge.
        if (!p.bodyEmpty())
            p.newPage();
        p.place(object, -1, object->height());
    }
}

void GPage::drawPass(CDC* dc, const CRect& rect, const Page& page, bool borders)
{
    int y = 0;
    for (int s = 0; s < 3; ++s) {
        const PrintedSection& section = page.sections[s];
        int footerY = 0;
        for (const Item& item : section.items) {
            int top = rect.top + y;
            if (s == Footer) {
                // Footers stack upwards from the bottom edge, the last one touching it.
                top = rect.bottom - section.height + footerY;
                footerY += item.height;
            }
            // Items run downwards, so once one starts below the rectangle the rest of the pass can
            // be skipped.
            if (top > rect.bottom)
                return;
            const int bottom = std::min(top + item.height, int(rect.bottom));
            // A scrolled window passes a negative top; items that end above 0 are out of sight and
            // are only counted in y.
            if (bottom >= 0) {
                const CRect box(rect.left, top, rect.right, bottom);
                auto* paragraph = dynamic_cast<GParagraph*>(item.object);
                // Whole items draw their content or borders by pass. An item for a single line
                // draws that line in the first pass, and in the second only a GGrid has borders to
                // draw for it.
                if (item.line >= 0 && paragraph && !borders)
                    paragraph->draw(dc, box, item.line, item.line);
                else if (item.line < 0 && !borders)
                    item.object->draw(dc, box);
                else if (item.line < 0)
                    item.object->drawBorders(dc, box);
                else if (auto* grid = dynamic_cast<GGrid*>(item.object))
                    grid->drawBorders(dc, box, item.line, item.line);
            }
            y += item.height;
        }
        if (rect.top + y > rect.bottom)
            return;
    }
}

void GPage::draw(CDC* dc, CRect rect, int pageIndex)
{
    assertOwningThread();
    const Page* page = printedPage(pageIndex);
    if (!page)
        return;
    const int saved = dc->SaveDC();
    // Content of all items goes first, so that no later item can paint over the borders of an
    // earlier one.
    drawPass(dc, rect, *page, false);
    drawPass(dc, rect, *page, true);
    dc->RestoreDC(saved);
}

int GPage::draw(CDC* dc, CRect rect)
{
    assertOwningThread();
    if (changed())
        fit(dc, rect);
    // fit may have made the page wider than the rectangle; the boxes must span that full width,
    // even past the window's edge.
    if (rect.Width() < width())
        rect.right = rect.left + width();
    draw(dc, rect, 0);
    return 0;
}
