/* SlideShow: a presentation shown page by page in a layer over the output window. A PDF is
 * shown as it is; any other file is converted first (SlideConverter) and shown when the
 * conversion ends, unless the show was closed or another file opened meanwhile. While it
 * converts, and when the conversion fails, the screen stays as it was; a failure is kept
 * (failed()) for the projector's status, which is how its clients learn of it. Pages are
 * drawn to fit the window with their aspect kept, on black; the neighbouring pages are drawn
 * ahead right after a page is shown, so a step shows at once.
 *
 * Threads: the window thread only. */
#ifndef PROJECTOR_SLIDESHOW_H
#define PROJECTOR_SLIDESHOW_H

#include <Projector/content/contentparts.h>
#include <Projector/content/slideconverter.h>
#include <Projector/content/slidepages.h>

#include <QPointer>
#include <QWidget>

#include <cstdint>

namespace projector {

class SlideShow : public SlidePart {
public:
    SlideShow(QWidget* parent, SlideConverter::Options converter);
    ~SlideShow() override;

    bool open(const QString& path) override;
    void close() override;
    void next() override;
    void previous() override;
    bool failed() const override { return m_failed; }

    // What is shown: the layer (null when its parent went), the pages, and whether a
    // conversion is under way.
    QWidget* layer() const noexcept { return m_layer.data(); }
    SlidePages& pages() noexcept { return m_pages; }
    bool converting() const noexcept { return m_converter.running(); }
    bool shown() const noexcept;
    SlideConverter& converter() noexcept { return m_converter; }

private:
    void showPdf(const QString& pdf);
    void pageChanged();

    SlidePages m_pages;
    QPointer<QWidget> m_layer;
    SlideConverter m_converter;
    uint64_t m_generation = 0;
    bool m_failed = false; // the file opened last could not be converted or loaded
};

} // namespace projector

#endif
