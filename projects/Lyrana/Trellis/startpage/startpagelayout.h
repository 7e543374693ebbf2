/* CStartPageLayout: the start page's pictures (owned) and their grid. loadImages arranges the
 * pictures in rows and columns (row breaks, or a table by count); calculate scales the cells
 * to an area with the first picture's aspect and centres the grid; render draws the pictures
 * with a frame around the one under the mouse; onMouseMove tracks that picture. Window thread
 * only. */
#ifndef TRELLIS_STARTPAGE_STARTPAGELAYOUT_H
#define TRELLIS_STARTPAGE_STARTPAGELAYOUT_H

#include <memory>
#include <vector>

#include <Trellis/startpage/startpageimage.h>
#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>

class XDC;

class CStartPageLayout {
public:
    explicit CStartPageLayout(int columns = 0, int rows = 0) noexcept : m_columns(columns), m_rows(rows) {}
    CStartPageLayout(const CStartPageLayout&) = delete;
    CStartPageLayout& operator=(const CStartPageLayout&) = delete;
    virtual ~CStartPageLayout() = default;

    virtual void onButtonClicked(unsigned) {}

    void setLayout(int columns, int rows) noexcept { m_columns = columns; m_rows = rows; }
    /* Adds the picture in file with command id (0: a row break); nothing when the file does
     * not load. True when added. */
    bool addPicture(const vell::VLString& path, unsigned id, bool enabled);
    /* The same with the file named by the id (XImage's numeric constructor). */
    bool addPicture(unsigned id, bool enabled);
    void removeAllPictures();

    int getImageCount() const noexcept { return int(m_pictures.size()); }
    int getImageRowCount() const noexcept { return m_rows; }
    int getImageColumnCount() const noexcept { return m_columns; }
    /* The picture at index in the order added; null outside. */
    CStartPageImage* getImage(int index) const noexcept;
    /* The picture in a cell; null for an empty cell or one outside the grid. */
    CStartPageImage* getImage(int column, int row) const noexcept;

    /* Builds the grid. With row breaks (id 0): one row per break plus one, as many columns as
     * the longest row, short rows centred. Without: columns and rows by the number of
     * pictures, filled row by row; above 20 pictures, n / 5 + 1 rows of enough columns for
     * all. Clears every mouse-over flag. */
    void loadImages();
    /* Places the pictures in area: cells of the first picture's aspect, 20 pixels apart,
     * 50 to 300 pixels wide, or as high as the area allows (at least 50) when the grid would
     * be taller than the area; the grid centred. Nothing is placed (every rectangle empty)
     * without a grid, without pictures, or when the first picture has no size. */
    void calculate(const CRect& area);
    /* Draws every placed picture inside its rectangle less one pixel, with a blue frame when
     * it is enabled and under the mouse, or a light fill when it did not load. */
    void render(XDC& dc, const CRect& area) const;
    /* Sets each placed picture's mouse-over flag: hasFocus, enabled and point within its
     * rectangle (edges included). True when any flag changed. */
    bool onMouseMove(unsigned flags, CPoint point, bool hasFocus);
    /* The first placed picture, row by row, whose rectangle holds point; null when none. */
    CStartPageImage* getImageAt(CPoint point) const noexcept;
    /* The first picture that is enabled and under the mouse; null when none. */
    CStartPageImage* getImageUnderMouse() const noexcept;
    bool isMouseOverAnyImage() const noexcept { return getImageUnderMouse() != nullptr; }

private:
    bool add(std::unique_ptr<CStartPageImage> picture, bool enabled);
    void arrangeByRowBreaks(int breaks);
    void arrangeByCount();
    template <class Visit>
    void forEachPlaced(Visit visit) const;

    std::vector<std::unique_ptr<CStartPageImage>> m_pictures;
    std::vector<CStartPageImageRow> m_grid;
    int m_columns = 0;
    int m_rows = 0;
};

#endif
