// A slide step at 1080p: the next page taken from the pages drawn ahead, beside drawing that
// page with the PDF renderer, in the same run. Goal: the step under 2 ms and at most a tenth
// of the render (median CPU time over repetitions).
#include "slidestep.h"

#include <Projector/content/slidepages.h>

#include <benchmark/benchmark.h>
#include <benchsummary.h>
#include <goals.h>

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A two-page slide show with some text and shapes on each page, 16:9.
struct SlideFile {
    // Must stay declared before path, whose initialiser uses it. The folder is removed with this
    // object, so a SlideFile has to live as long as its PDF is being read.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("slides.pdf"));

    SlideFile()
    {
        QPdfWriter writer(path);
        // 254 / 142.875 is 16:9, the shape of the 1920x1080 target, so the page fills the picture.
        writer.setPageSize(QPageSize(QSizeF(254, 142.875), QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // Declared after the writer and so destroyed before it, which ends the painting and
        // completes the PDF by the time the constructor returns.
        QPainter painter(&writer);
        for (int page = 0; page < 2; ++page) {
            if (page > 0)
                writer.newPage();
            const QRect area(0, 0, writer.width(), writer.height());
            painter.fillRect(area, page ? QColor(20, 40, 120) : QColor(120, 30, 30));
            painter.setPen(Qt::white);
            QFont font(QStringLiteral("Liberation Sans"));
            // Taken from the page height, since the writer's own resolution sets how many pixels a
            // page has.
            font.setPixelSize(area.height() / 12);
            painter.setFont(font);
            painter.drawText(area.adjusted(area.width() / 10, area.height() / 10, 0, 0), Qt::AlignLeft | Qt::TextWordWrap,
                             QStringLiteral("Verse %1\nAmazing words on a slide,\nline after line of text").arg(page + 1));
            painter.drawEllipse(area.center(), area.width() / 8, area.height() / 8);
        }
    }
};

const QSize k1080p(1920, 1080);

void BM_SlideStepDrawnAhead(benchmark::State& state)
{
    SlideFile file;
    projector::SlidePages pages;
    pages.setTargetSize(k1080p);
    if (!pages.load(file.path)) {
        state.SkipWithError("the slide file does not load");
        return;
    }
    // Both calls stay outside the timed loop, so that the drawing they do is not counted as part
    // of a step.
    pages.currentImage();
    pages.renderAhead();
    for (auto _ : state) {
        // With two pages, a next() that fails at the end becomes a step back, so the loop can go
        // on for as many iterations as the library asks.
        if (!pages.next())
            pages.previous();
        benchmark::DoNotOptimize(pages.currentImage().constBits());
    }
}
BENCHMARK(BM_SlideStepDrawnAhead)->Unit(benchmark::kMillisecond);

void BM_SlidePageRendered(benchmark::State& state)
{
    SlideFile file;
    projector::SlidePages pages;
    pages.setTargetSize(k1080p);
    if (!pages.load(file.path)) {
        state.SkipWithError("the slide file does not load");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(pages.renderPage(1).constBits());
}
BENCHMARK(BM_SlidePageRendered)->Unit(benchmark::kMillisecond);

} // namespace

void printSlideStepSummary(const benchsummary::Collector& results)
{
    using benchsummary::show;
    const auto step = results.ms("BM_SlideStepDrawnAhead");
    const auto render = results.ms("BM_SlidePageRendered");
    // One benchmark alone is enough for the table; only when neither ran is a single goal judged
    // in its place, as missed if either failed.
    if (!step.ran() && !render.ran()) {
        std::printf("\nslide step: not run\n");
        benchsummary::goals().judge("slide step", step.failed() || render.failed() ? "missed" : "not judged");
        return;
    }
    std::printf("\nslide step at 1080p, median CPU time\n");
    std::printf("%-34s %s\n", "next page, drawn ahead", show(step, "%8.3f ms").c_str());
    std::printf("%-34s %s\n", "same page rendered from the PDF", show(render, "%8.3f ms").c_str());
    // The two goals are independent: a render of 15 ms allows a step of 1.5 ms under the ratio,
    // while one of 30 ms allows 3 ms and leaves the 2 ms limit to decide.
    std::printf("step under 2 ms: %s; step / render %s (goal at most 0.1: %s)\n",
                benchsummary::goals().judge("slide step under 2 ms", benchsummary::verdict(step, 2.0)).c_str(),
                show(step / render, "%.3f").c_str(),
                benchsummary::goals()
                    .judge("slide step at most 0.1 of a page rendered", benchsummary::verdict(step / render, 0.1))
                    .c_str());
}
