// One keystroke in the editor: a character typed into line 100 of a 200-line song with chords
// (8 sections), the song measured again and drawn into its page image (the rows of the edited
// line, as a view repaints them), beside a plain re-layout of the same text in the same run
// (one QTextLayout per lyric line drawn into an image of the same size). Also the cold case:
// every line laid out afresh and the whole page drawn; the keystroke through the editor view
// (a key event until the viewport is painted); and a 200-line chord chart pasted through the
// clipboard into the view of an empty song (one layout at the end, until the viewport is
// painted). Run with --benchmark_repetitions; the summary uses medians.
// Goals: a keystroke under 16 ms and within 2x the plain re-layout; the paste within 4x.
#include <cstdio>
#include <limits>
#include <memory>

#include <benchmark/benchmark.h>
#include <benchsummary.h>
#include <goals.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextLayout>

#include <Versewright/models/editorsong.h>
#include <Versewright/views/versewrightview.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

#include <Cantica/songdisplayprofile.h>
#include <Cantica/ui/songfonts.h>
#include <Trellis/xdc.h>
#include <desktop/dc.h>
#include <desktop/offscreenapp.h>

namespace {

using versewright::EditorChord;
using versewright::EditorLine;
using versewright::EditorSection;
using versewright::EditorSong;

constexpr int kSections = 8;
constexpr int kLinesPerSection = 25;
constexpr int kEditedSection = 4; // line 100 of the song
constexpr int kPageWidth = 1000;

QString lyricLine(int line)
{
    static const char* const words[] = {"grace", "sweet", "sound", "saved", "wretch", "once", "lost",
                                        "found", "blind", "see", "through", "many", "dangers", "home"};
    QString text;
    for (int i = 0; i < 7; ++i)
        text += QString::fromLatin1(words[(line * 3 + i) % 14]) + QLatin1Char(' ');
    return text.trimmed();
}

void buildSong(EditorSong& song)
{
    static const char* const chords[] = {"G", "D/F#", "Em7", "Cmaj7", "Am", "Dsus4"};
    for (int s = 0; s < kSections; ++s) {
        auto* section = new EditorSection();
        section->type = s % 2 ? 2 : 1;
        for (int l = 0; l < kLinesPerSection; ++l) {
            auto* line = new EditorLine();
            const QString text = lyricLine(s * kLinesPerSection + l);
            line->text = vell::VLString(text.toStdU16String());
            for (int c = 0; c < 4; ++c)
                line->setChord(new EditorChord(vell::VLString(chords[(l + c) % 6]), c * 11));
            section->addLine(line);
        }
        song.addSection(section);
    }
}

cantica::SongDisplayProfile& profile()
{
    static QTemporaryDir folder;
    static cantica::SongDisplayProfile* found = [] {
        cantica::SongDisplayProfile::loadProfileList(vell::VLString(folder.path().toStdU16String()));
        return cantica::SongDisplayProfile::getProfileByName(vell::VLString(u"Versewright"), 0);
    }();
    return *found;
}

// The song's page: measured once to size the image, as the view does.
struct EditorPage {
    EditorSong song;
    QImage image;
    EditorPage()
    {
        buildSong(song);
        QImage probe = desktop::newImage(QSize(10, 10), 96);
        QPainter painter(&probe);
        CDC cdc(&painter);
        XDC dc(&cdc);
        profile().infoWidth(0);
        const CSize size = song.measure(dc, CRect(0, 0, kPageWidth, 100), &profile());
        image = desktop::newImage(QSize(kPageWidth, size.cy), 96);
        image.fill(Qt::white);
    }
    // Measures the whole song and draws it, painting inside clip only.
    void render(const CRect& clip)
    {
        QPainter painter(&image);
        CDC cdc(&painter);
        XDC dc(&cdc);
        const CRect page(0, 0, image.width(), image.height());
        profile().infoWidth(0);
        song.measure(dc, page, &profile());
        cdc.IntersectClipRect(clip);
        song.draw(dc, page, &profile());
    }
};

void BM_Keystroke(benchmark::State& state)
{
    EditorPage page;
    page.render(CRect(0, 0, page.image.width(), page.image.height()));
    EditorLine* line = page.song.getSection(kEditedSection)->getLine(0);
    int typed = 0;
    for (auto _ : state) {
        const CRect before = line->rect;
        line->insertChar(typed++ % 2 ? u'a' : u'e', 5);
        page.render(before);
    }
}

void BM_Cold(benchmark::State& state)
{
    EditorPage page;
    const CRect whole(0, 0, page.image.width(), page.image.height());
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& section : page.song.sections)
            for (auto& line : section->lines)
                line->setModified(true);
        state.ResumeTiming();
        page.render(whole);
    }
}

void BM_ViewKeystroke(benchmark::State& state)
{
    versewright::EditorDocument document;
    buildSong(document.song);
    versewright::VersewrightView view(document, &profile());
    view.resize(kPageWidth, 800);
    view.show();
    view.controller().cursor = {kEditedSection, 0, 5};
    view.refreshView(true, true);
    int typed = 0;
    for (auto _ : state) {
        const QString text = typed++ % 2 ? QStringLiteral("a") : QStringLiteral("e");
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text);
        QCoreApplication::sendEvent(&view, &key);
        benchmark::DoNotOptimize(view.viewport()->grab());
    }
}

// The chart goes through the clipboard and Ctrl+V into the view of an empty song, until the
// viewport is painted: parsing, the edits, one layout of the song and the drawing in view.
void BM_PasteChart(benchmark::State& state)
{
    QString chart;
    for (int i = 0; i < kSections * kLinesPerSection; ++i)
        chart += QStringLiteral("G          D/F#       Em7\r\n") + lyricLine(i) + QStringLiteral("\r\n");
    QGuiApplication::clipboard()->setText(chart);
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<versewright::EditorDocument>();
        auto view = std::make_unique<versewright::VersewrightView>(*document, &profile());
        view->resize(kPageWidth, 800);
        view->show();
        benchmark::DoNotOptimize(view->viewport()->grab());
        state.ResumeTiming();
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::sendEvent(view.get(), &paste);
        benchmark::DoNotOptimize(view->viewport()->grab());
        state.PauseTiming();
        view.reset();
        document.reset();
        state.ResumeTiming();
    }
}

void BM_PlainRelayout(benchmark::State& state)
{
    EditorPage page; // for the same image size
    QImage image = desktop::newImage(page.image.size(), 96);
    const QFont font(QStringLiteral("Liberation Sans"), 18);
    const int lineHeight = 2 * QFontMetrics(font, &image).height();
    std::vector<QString> lines;
    for (int i = 0; i < kSections * kLinesPerSection; ++i)
        lines.push_back(lyricLine(i));
    for (auto _ : state) {
        lines[kEditedSection * kLinesPerSection].insert(5, QLatin1Char('e'));
        QPainter painter(&image);
        int y = 0;
        for (const QString& text : lines) {
            QTextLayout layout(text, font, &image);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setLineWidth(kPageWidth);
            layout.endLayout();
            layout.draw(&painter, QPointF(0, y + lineHeight / 2));
            y += lineHeight;
        }
    }
}

// The cold case first: the keystroke case frees page images of tens of megabytes, after which
// glibc raises its mmap threshold and every later large allocation (the raster engine's clip
// data) costs fresh page faults, which would be measured as layout time.
BENCHMARK(BM_Cold)->Name("cold")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke)->Name("keystroke")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewKeystroke)->Name("view keystroke")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteChart)->Name("paste chart")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRelayout)->Name("plain")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    desktop::ensureOffscreenApplication();
    benchsummary::initialize(&argc, argv);
    benchsummary::Collector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    if (benchsummary::listing()) {
        benchmark::Shutdown();
        return 0;
    }
    using benchsummary::show;
    const auto peer = results.ms("plain");
    std::printf("\n%d-line song with chords, one character typed into line %d, median CPU time\n",
                kSections * kLinesPerSection, kEditedSection * kLinesPerSection);
    std::printf("%-36s %s\n", "QTextLayout per line (peer)", show(peer, "%9.2f ms").c_str());
    struct Goal {
        const char* name;
        double ratio; // 0: no goal
        bool underFrame;
    };
    for (const Goal& goal : {Goal{"keystroke", 2.0, true}, Goal{"view keystroke", 2.0, true},
                             Goal{"paste chart", 4.0, false}, Goal{"cold", 0.0, false}}) {
        const auto ms = results.ms(goal.name);
        const auto ratio = ms / peer;
        const double frameMs = goal.underFrame ? 16.0 : std::numeric_limits<double>::infinity();
        std::string verdict;
        if (goal.ratio > 0)
            verdict = "  goal: " + benchsummary::goals().judge(std::string(goal.name) + " within its ratio to QTextLayout"
                                                                   + (goal.underFrame ? " and under 16 ms" : ""),
                                                               benchsummary::verdict({{ratio, goal.ratio}, {ms, frameMs}}));
        std::printf("%-36s %s %s%s\n", goal.name, show(ms, "%9.2f ms").c_str(), show(ratio, "%6.2fx").c_str(),
                    verdict.c_str());
    }
    benchmark::Shutdown();
    return benchsummary::finish();
}
