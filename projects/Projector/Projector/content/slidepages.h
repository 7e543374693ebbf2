/* SlidePages: the pages of a PDF drawn to fit a target size (aspect kept), with the page
 * after the current one drawn ahead so that a step shows without waiting for the renderer.
 * Only the current page and its two neighbours are kept.
 *
 * Threads: the window thread only. */
#ifndef PROJECTOR_SLIDEPAGES_H
#define PROJECTOR_SLIDEPAGES_H

#include <QImage>
#include <QSize>
#include <QString>

#include <map>
#include <memory>

class QPdfDocument;

namespace projector {

class SlidePages {
public:
    SlidePages();
    ~SlidePages();

    // Loads a PDF; false when it does not load or has no pages. Starts at page 0.
    bool load(const QString& pdfPath);
    void clear();
    bool isLoaded() const noexcept;

    // The size pages are drawn to fit; a change drops the drawn pages.
    void setTargetSize(const QSize& size);
    QSize targetSize() const noexcept { return m_target; }

    int pageCount() const noexcept;
    int currentPage() const noexcept { return m_current; }
    // Steps within the document; false (and no change) at either end.
    bool next();
    bool previous();

    // The current page drawn to fit the target size (drawn now when not drawn ahead).
    const QImage& currentImage();
    // Draws the next page (and the previous one) when they are not drawn yet.
    void renderAhead();
    // The size a page is drawn at inside the target, aspect kept.
    QSize fittedSize(int page) const;
    // Draws one page now, bypassing the kept pages (what a step costs without them).
    QImage renderPage(int page) const;

private:
    const QImage& imageOf(int page);
    void dropFarPages();

    std::unique_ptr<QPdfDocument> m_document;
    QSize m_target{1920, 1080};
    int m_current = 0;
    std::map<int, QImage> m_drawn;
    QImage m_empty;
};

} // namespace projector

#endif
