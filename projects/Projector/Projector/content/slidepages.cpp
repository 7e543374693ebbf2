// Pages of a PDF drawn to fit, the next one ahead.
#include "slidepages.h"

#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>

#include <cmath>
#include <iterator>

namespace projector {

// Keeps one open PDF, a current page number and a map of images drawn at the target size. Both a
// paint and drawing ahead go through imageOf(), which renders a page at its first request and
// hands out the kept image afterwards. Loading, clearing or a new target size empties the map,
// while a step only trims it.
SlidePages::SlidePages() : m_document(std::make_unique<QPdfDocument>()) {}

SlidePages::~SlidePages() = default;

bool SlidePages::load(const QString& pdfPath)
{
    clear();
    if (m_document->load(pdfPath) != QPdfDocument::Error::None || m_document->pageCount() <= 0) {
        m_document->close();
        return false;
    }
    return true;
}

void SlidePages::clear()
{
    m_document->close();
    m_drawn.clear();
    m_current = 0;
}

bool SlidePages::isLoaded() const noexcept { return m_document->status() == QPdfDocument::Status::Ready; }

int SlidePages::pageCount() const noexcept { return isLoaded() ? m_document->pageCount() : 0; }

void SlidePages::setTargetSize(const QSize& size)
{
    // An empty size is ignored, so the last usable target stays.
    if (size == m_target || size.isEmpty())
        return;
    m_target = size;
    m_drawn.clear();
}

bool SlidePages::next()
{
    // Without a loaded document pageCount() is 0, so this refuses too.
    if (m_current + 1 >= pageCount())
        return false;
    ++m_current;
    dropFarPages();
    return true;
}

bool SlidePages::previous()
{
    if (m_current <= 0 || !isLoaded())
        return false;
    --m_current;
    dropFarPages();
    return true;
}

const QImage& SlidePages::currentImage() { return imageOf(m_current); }

void SlidePages::renderAhead()
{
    if (!isLoaded())
        return;
    if (m_current + 1 < pageCount())
        imageOf(m_current + 1);
    if (m_current > 0)
        imageOf(m_current - 1);
}

QSize SlidePages::fittedSize(int page) const
{
    const QSizeF points = m_document->pagePointSize(page);
    if (points.isEmpty())
        return m_target;
    // A 720 x 540 point page in a 1920 x 1080 target gives 1440 x 1080. A very thin page still
    // gets one pixel each way.
    return points.scaled(QSizeF(m_target), Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
}

QImage SlidePages::renderPage(int page) const
{
    QImage image = m_document->render(page, fittedSize(page));
    if (!image.isNull() && image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

const QImage& SlidePages::imageOf(int page)
{
    if (page < 0 || page >= pageCount())
        return m_empty;
    auto found = m_drawn.find(page);
    if (found == m_drawn.end())
        found = m_drawn.emplace(page, renderPage(page)).first;
    return found->second;
}

void SlidePages::dropFarPages()
{
    // On page 5, pages 4, 5 and 6 stay. erase() returns the next element, which keeps the loop's
    // iterator valid.
    for (auto it = m_drawn.begin(); it != m_drawn.end();)
        it = std::abs(it->first - m_current) > 1 ? m_drawn.erase(it) : std::next(it);
}

} // namespace projector
