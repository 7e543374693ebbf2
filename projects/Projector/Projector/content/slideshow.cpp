// A presentation shown page by page over the output window.
#include "slideshow.h"

#include "parentcover.h"

#include <QFileInfo>
#include <QPainter>
#include <QTimer>

namespace projector {

namespace {

// Paints the current page centred on black and follows the window's size.
class SlideLayer : public QWidget {
public:
    SlideLayer(QWidget* parent, SlidePages& pages) : QWidget(parent), m_pages(pages)
    {
        // paintEvent() fills the whole rect, so Qt need not clear it first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Mouse events go to what lies beneath the layer.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    // A new size drops the drawn pages, so the paint that follows renders the current one afresh.
    void resizeEvent(QResizeEvent*) override { m_pages.setTargetSize(size()); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        const QImage& page = m_pages.currentImage();
        // A 1440 pixel wide page in a 1920 pixel wide layer starts at x = 240.
        if (!page.isNull())
            painter.drawImage(QPoint((width() - page.width()) / 2, (height() - page.height()) / 2), page);
    }

private:
    SlidePages& m_pages;
};

} // namespace

SlideShow::SlideShow(QWidget* parent, SlideConverter::Options converter)
    : m_layer(new SlideLayer(parent, m_pages)), m_converter(std::move(converter))
{
    keepCoveringParent(m_layer);
    m_pages.setTargetSize(m_layer->size());
}

SlideShow::~SlideShow()
{
    // The cancel drops the callback that captured this object. The layer goes here, while the
    // m_pages it refers to still exists; if the parent deleted it earlier, the pointer is null and
    // the delete does nothing.
    m_converter.cancel();
    delete m_layer.data();
}

bool SlideShow::shown() const noexcept { return m_layer && !m_layer->isHidden() && m_pages.isLoaded(); }

// True means the pages are loaded or a conversion has started; in the second case the outcome
// comes later, through failed().
bool SlideShow::open(const QString& path)
{
    close();
    const uint64_t generation = ++m_generation;
    if (QFileInfo(path).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0) {
        showPdf(path);
        return m_pages.isLoaded();
    }
    const QString cached = m_converter.cachedPdf(path);
    if (!cached.isEmpty()) {
        showPdf(cached);
        return m_pages.isLoaded();
    }
    return m_converter.convert(path, [this, generation, path](SlideConverter::Outcome outcome, const QString& pdf) {
        // Closed or replaced meanwhile: the late result is dropped.
        if (generation != m_generation)
            return;
        if (outcome == SlideConverter::Outcome::Converted) {
            showPdf(pdf);
            // A conversion can succeed and its PDF still not load, which counts as a failure too.
            m_failed = !m_pages.isLoaded();
        } else {
            m_failed = true;
            qWarning("Projector: the slide show %s could not be converted (%s)", qUtf8Printable(path),
                     qUtf8Printable(m_converter.failure()));
        }
    });
}

void SlideShow::showPdf(const QString& pdf)
{
    if (!m_pages.load(pdf) || !m_layer)
        return;
    m_pages.setTargetSize(m_layer->size());
    m_layer->show();
    m_layer->raise();
    pageChanged();
}

void SlideShow::close()
{
    // The new number makes a page drawing still queued by pageChanged() do nothing.
    ++m_generation;
    m_failed = false;
    // Needed before another convert(), and it ends the converter's run even when nothing is opened
    // next.
    m_converter.cancel();
    m_pages.clear();
    if (m_layer)
        m_layer->hide();
}

void SlideShow::next()
{
    if (shown() && m_pages.next())
        pageChanged();
}

void SlideShow::previous()
{
    if (shown() && m_pages.previous())
        pageChanged();
}

void SlideShow::pageChanged()
{
    if (!m_layer)
        return;
    m_layer->update();
    // Drawn after this page is painted, so the step itself never waits for it.
    const uint64_t generation = m_generation;
    // With the layer as context, the timer's call is dropped once the layer is deleted, so it
    // can't reach a destroyed show.
    QTimer::singleShot(0, m_layer.data(), [this, generation] {
        if (generation == m_generation)
            m_pages.renderAhead();
    });
}

} // namespace projector
