// Laying out and paginating a songbook: 300 songs of 24 lines (about 8,700 paragraphs) as a
// GPage on a 600-dpi A4 PDF printer, beside a QTextDocument of the same text on the same device
// and page size in the same run; run with --benchmark_repetitions for medians. Cold: a fresh
// page measures every word; warm: the same page laid out again. Goal: within 1.5x.
#include <cstdio>
#include <memory>

#include <benchmark/benchmark.h>
#include <benchsummary.h>
#include <goals.h>

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <Trellis/gfont.h>
#include <Trellis/gpage.h>
#include <Trellis/gparagraph.h>
#include <Trellis/printrect.h>
#include <desktop/dc.h>
#include <desktop/offscreenapp.h>

namespace {

// Times the layout of one generated songbook by GPage, fresh and repeated, and by QTextDocument,
// and prints the two GPage ratios against the peer. Each case sets up its own PDF printer and
// derives the page rectangle from the same margins, and the text comes from songLine in both
// forms. The cases run first; main then fetches their times by registered name and judges them.
constexpr int kSongs = 300;
constexpr int kLinesPerSong = 24;

QString songLine(int song, int line)
{
    static const char* const words[] = {"grace", "sweet", "sound", "saved", "wretch", "once", "lost",
                                        "found", "blind", "see", "through", "many", "dangers", "home"};
    QString text;
    for (int i = 0; i < 7; ++i)
        text += QString::fromLatin1(words[(song * 7 + line * 3 + i) % 14]) + QLatin1Char(' ');
    return text.trimmed();
}

/* A 600-dpi A4 PDF printer with a painter on it, in a temporary folder. */
struct PdfPrinter {
    // Declared first, so destroyed last: the folder outlives the printer and the painter that
    // write into it.
    QTemporaryDir dir;
    QPrinter printer{QPrinter::HighResolution};
    QPainter painter;
    PdfPrinter()
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(600);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(dir.filePath(QStringLiteral("songbook.pdf")));
        // Begins last, because the format, resolution and file name have to be set before printing
        // starts.
        painter.begin(&printer);
    }
    ~PdfPrinter() { painter.end(); }
};

void buildSongbook(GPage& page)
{
    page.setDefaultFont(GFont(vell::VLString("Liberation Sans"), 11, 0, RGB(0, 0, 0)));
    page.header()->addString(vell::VLString("Songbook"));
    for (int song = 0; song < kSongs; ++song) {
        page.body(true)->addString(vell::VLString(QStringLiteral("Song %1").arg(song + 1).toStdU16String()));
        for (int line = 0; line < kLinesPerSong; ++line)
            page.body(true)->addString(vell::VLString(songLine(song, line).toStdU16String()));
    }
}

void BM_PageCold(benchmark::State& state)
{
    PdfPrinter pdf;
    CDC dc(&pdf.painter);
    const CRect rect = gPrinterPrintRect(GMargin(10, 10, 15, 15), pdf.printer);
    std::uint64_t pages = 0;
    for (auto _ : state) {
        // Building the page, and freeing it below, stay outside the clock; the timed part is fit
        // and the page count.
        state.PauseTiming();
        auto page = std::make_unique<GPage>();
        buildSongbook(*page);
        state.ResumeTiming();
        page->fit(&dc, rect);
        pages = page->getPageCount();
        state.PauseTiming();
        page.reset();
        state.ResumeTiming();
    }
    state.counters["pages"] = double(pages);
}

void BM_PageWarm(benchmark::State& state)
{
    PdfPrinter pdf;
    CDC dc(&pdf.painter);
    const CRect rect = gPrinterPrintRect(GMargin(10, 10, 15, 15), pdf.printer);
    GPage page;
    buildSongbook(page);
    // The first layout happens before the loop, so the timed passes work on a page that has
    // already been laid out once.
    page.fit(&dc, rect);
    for (auto _ : state) {
        page.recalculate(GPage::Resized);
        page.fit(&dc, rect);
    }
    state.counters["pages"] = double(page.getPageCount());
}

void BM_TextDocument(benchmark::State& state)
{
    PdfPrinter pdf;
    // The heading is ordinary text at the top here, while the GPage carries it in its header.
    QString text = QStringLiteral("Songbook\n");
    for (int song = 0; song < kSongs; ++song) {
        text += QStringLiteral("Song %1\n").arg(song + 1);
        for (int line = 0; line < kLinesPerSong; ++line)
            text += songLine(song, line) + QLatin1Char('\n');
    }
    const CRect rect = gPrinterPrintRect(GMargin(10, 10, 15, 15), pdf.printer);
    int pages = 0;
    for (auto _ : state) {
        QTextDocument document;
        document.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 11));
        // Makes the text measure at the printer's resolution: 11 points at 600 dpi are about 92
        // dots, not the few a screen would give.
        document.documentLayout()->setPaintDevice(&pdf.printer);
        document.setPageSize(QSizeF(rect.Width(), rect.Height()));
        document.setPlainText(text);
        // Asking for the page count makes the document finish its layout inside the timed loop.
        pages = document.pageCount();
    }
    state.counters["pages"] = double(pages);
}

// main looks the results up by these names, so a rename has to be made there too.
BENCHMARK(BM_PageCold)->Name("page/cold")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageWarm)->Name("page/warm")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextDocument)->Name("textdocument")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt needs an application object before fonts and painters are used, so this comes before the
    // cases run.
    desktop::ensureOffscreenApplication();
    benchsummary::initialize(&argc, argv);
    benchsummary::Collector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    // A run that only lists the cases has no times to compare, so it leaves before the summary.
    if (benchsummary::listing()) {
        benchmark::Shutdown();
        return 0;
    }
    using benchsummary::show;
    const auto peer = results.ms("textdocument");
    std::printf("\nsongbook of %d songs on a 600-dpi A4 PDF printer, median CPU time per layout\n", kSongs);
    std::printf("%-28s %s\n", "QTextDocument (peer)", show(peer, "%9.2f ms").c_str());
    for (const char* name : {"page/cold", "page/warm"}) {
        const auto ms = results.ms(name);
        // The goal is judged on the ratio to the peer: 290 ms against 200 ms gives 1.45, inside
        // the 1.5 limit.
        std::printf("%-28s %s %s (goal: within 1.5x: %s)\n", name, show(ms, "%9.2f ms").c_str(),
                    show(ms / peer, "%6.2fx").c_str(), benchsummary::goals().judge(std::string(name) + " layout within 1.5x QTextDocument's", benchsummary::verdict(ms / peer, 1.5)).c_str());
    }
    benchmark::Shutdown();
    return benchsummary::finish();
}
