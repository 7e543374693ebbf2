/* GPage: a printable document of paragraphs in three sections (header, body, footer). On the
 * screen it is one long page; on a printer fit paginates the body into printed pages, keeping
 * a paragraph's first and last orphan lines together, and every printed page repeats the
 * header and footer. Window thread only. */
#ifndef TRELLIS_GPAGE_H
#define TRELLIS_GPAGE_H

#include <cstdint>
#include <memory>
#include <vector>

#include <vellrt/vllist.h>

#include "gfont.h"
#include "gobject.h"

class GParagraph;

class GPage : public GObject {
public:
    enum SectionType { Header = 0, Body = 1, Footer = 2 };
    /* Why the layout is out of date; the page treats every reason alike. */
    enum ChangeType { Rebuilt = 0, Resized = 3, PrintingChanged = 4 };

    /* One entry of a printed page: a whole paragraph (line -1) or one line of a paragraph. */
    struct Item {
        GObject* object = nullptr;
        int line = -1;
        int height = 0;
    };
    struct PrintedSection {
        std::vector<Item> items;
        int height = 0;
    };
    /* One printed page; refers to the paragraphs of the last fit and owns none. */
    struct Page {
        PrintedSection sections[3];
        int usedHeight = 0; // header and footer
    };

    GPage();
    ~GPage() override;

    /* The section's current paragraph, or (createNew, or none yet and create) a new one. */
    GParagraph* paragraph(SectionType section, bool createNew = false, bool create = true);
    GParagraph* header(bool createNew = false, bool create = true) { return paragraph(Header, createNew, create); }
    GParagraph* body(bool createNew = false, bool create = true) { return paragraph(Body, createNew, create); }
    GParagraph* footer(bool createNew = false, bool create = true) { return paragraph(Footer, createNew, create); }
    /* The page takes ownership; the next paragraph() call starts a fresh paragraph. */
    void addParagraph(GParagraph* paragraph, SectionType section);
    /* Deletes every paragraph and drops the printed pages, which referred to them. */
    void clear();

    void setDefaultFont(const GFont& font) { m_defaultFont = font; }
    GFont* font() const override;
    void setCurrentFont(GFont* font) override { m_currentFont = font; }
    void recalculate(ChangeType reason);

    std::uint64_t getPageCount() const noexcept { return m_pages.size(); }
    const Page* printedPage(int index) const;
    const vell::VLList<GObject*>& paragraphs(SectionType section) const { return m_sections[section].paragraphs; }
    int sectionHeight(SectionType section) const { return m_sections[section].height; }

    /* Lays every section out in rect (all at the widest paragraph's width); paginates the body
     * when dc prints, else makes one page of everything. Returns 0. */
    int fit(CDC* dc, CRect rect) override;
    /* Fits when out of date, then draws page 0 at least as wide as the page. Returns 0. */
    int draw(CDC* dc, CRect rect) override;
    /* Draws one printed page in rect, footers against its bottom edge; nothing for an index
     * outside the pages. */
    void draw(CDC* dc, CRect rect, int pageIndex);

private:
    struct Section {
        GParagraph* current = nullptr;
        vell::VLList<GObject*> paragraphs;
        int height = 0;
    };
    void fitSections(CDC* dc, const CRect& rect, int right);
    void paginate(int bodyHeight);
    void drawPass(CDC* dc, const CRect& rect, const Page& page, bool borders);

    Section m_sections[3];
    std::vector<std::unique_ptr<Page>> m_pages;
    mutable GFont m_defaultFont;
    GFont* m_currentFont = nullptr;
};

#endif
