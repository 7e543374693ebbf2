/* CStartPageImage: one picture of the start page. Its XImage id is the command the picture
 * sends; id 0 marks a row break. The layout sets where it stands; the view sets whether the
 * mouse is over it. Window thread only. */
#ifndef TRELLIS_STARTPAGE_STARTPAGEIMAGE_H
#define TRELLIS_STARTPAGE_STARTPAGEIMAGE_H

#include <vector>

#include <Trellis/ximage.h>
#include <desktop/wintypes.h>

class XDC;

class CStartPageImage : public XImage {
public:
    CStartPageImage() noexcept = default;
    /* Loads the image file named by the id as XImage's numeric constructor does; keeps id. */
    explicit CStartPageImage(unsigned id);
    CStartPageImage(const CStartPageImage&) = default;
    CStartPageImage& operator=(const CStartPageImage&) = default;
    ~CStartPageImage() = default;

    bool mouseover() const noexcept { return m_mouseOver; }
    void mouseover(bool over) noexcept { m_mouseOver = over; }
    bool enabled() const noexcept { return m_enabled; }
    void enabled(bool enable) noexcept { m_enabled = enable; }
    void getImageRect(CRect& rect) const noexcept { rect = m_rect; }
    const CRect& imageRect() const noexcept { return m_rect; }
    void setImageRect(const CRect& rect) noexcept { m_rect = rect; }

    /* Enabled: the picture scaled into rect with its aspect kept. Disabled: a light grey fill
     * with the picture faded over it. */
    void draw(XDC& dc, const CRect& rect) const;

private:
    CRect m_rect;
    bool m_mouseOver = false;
    bool m_enabled = true;
};

/* One row of the grid (cells may be null), and the layout's list of pictures. */
using CStartPageImageRow = std::vector<CStartPageImage*>;

#endif
