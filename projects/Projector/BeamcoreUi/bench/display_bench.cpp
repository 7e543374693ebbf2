// Cost of what the projector draws: a 1080p slide through ProjectorDisplay (background image,
// eight body lines with outline and shadow, header and footer) as the first slide in a new
// process, with new lyrics each frame, at a new body size each frame, in a new text colour
// each frame and the same slide again (warm), beside the same page drawn with plain
// QPainter::drawText in the same run; a sixteen-line verse that must shrink from about 60 pt to
// about 36, at a size never drawn before, each frame and as the first such frame of a new
// process (every glyph is new at a new size: the cold case), and eighteen lines shrunk to 32 pt
// as the first such frame (below the size where large glyphs leave the painter's own cache);
// one cross-fade tick of Display;
// and fitting a body that must shrink from 200 pt to 24 pt. The first frames of a new process
// come after the idle time the window has between requests (its font warm-up runs there) and,
// for comparison, with none. Goals: every slide, the first at a new size included, under 8 ms;
// fade frame under 4 ms, fitting under 2 ms. Also the whole idle warm-up after the first page
// and its longest step, in CPU time of an offscreen process that runs its steps one after
// another. The cases in new processes are named "first-slide/<kind>" and "warm-up/all|step"
// for --benchmark_filter, which runs only the cases it names, and --benchmark_list_tests lists
// them with the library's own; a case that did not run prints as not run.
#include <algorithm>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>
#include <benchsummary.h>
#include <goals.h>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <BeamcoreUi/display.h>
#include <BeamcoreUi/projectordisplay.h>
#include <BeamcoreUi/textpainter.h>
#include <desktop/dc.h>
#include <desktop/offscreenapp.h>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

const char* const kVerses[3][8] = {
    {"Amazing grace how sweet the sound", "That saved a wretch like me", "I once was lost but now am found",
     "Was blind but now I see", "Twas grace that taught my heart to fear", "And grace my fears relieved",
     "How precious did that grace appear", "The hour I first believed"},
    {"Through many dangers toils and snares", "I have already come", "Tis grace has brought me safe thus far",
     "And grace will lead me home", "The Lord has promised good to me", "His word my hope secures",
     "He will my shield and portion be", "As long as life endures"},
    {"When we've been there ten thousand years", "Bright shining as the sun", "We've no less days to sing God's praise",
     "Than when we first begun", "Yea when this flesh and heart shall fail", "And mortal life shall cease",
     "I shall possess within the veil", "A life of joy and peace"},
};

vell::VLString verseText(int verse)
{
    std::string text;
    for (const char* line : kVerses[verse % 3]) {
        text += line;
        text += '\n';
    }
    return vell::VLString(text);
}

/* Two verses as one body of sixteen lines: at 1080p it fits at about 36 pt; with extra lines
 * of a third verse, smaller (32 pt with two). */
vell::VLString longVerseText(int verse, int extraLines = 0)
{
    std::string extra;
    for (int i = 0; i < extraLines && i < 8; ++i) {
        extra += kVerses[(verse + 2) % 3][i];
        extra += '\n';
    }
    return verseText(verse) + verseText(verse + 1) + vell::VLString(extra);
}

/* The background image file, made once per run. */
const vell::VLString& backgroundFile()
{
    static QTemporaryDir folder;
    static const vell::VLString file = [] {
        QImage image(1280, 720, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 1280, 720);
        gradient.setColorAt(0, QColor(20, 30, 90));
        gradient.setColorAt(1, QColor(90, 20, 60));
        painter.fillRect(image.rect(), gradient);
        painter.end();
        const QString path = folder.filePath(QStringLiteral("background.png"));
        image.save(path, "PNG");
        return vell::VLString(path.toStdU16String());
    }();
    return file;
}

DisplayFont slideFont(double size, uint32_t styles)
{
    DisplayFont font;
    font.name(vell::VLString("Arial"));
    font.size(size);
    font.style(styles | DF_BOLD);
    font.hAlign(1);
    font.vAlign(1);
    font.colorText(RGB(255, 255, 255));
    font.colorOutline(RGB(0, 0, 0));
    font.outlineWidth(3);
    font.colorShadow(RGB(40, 40, 40));
    font.shadowXOffset(4);
    return font;
}

/* The display ready for its first slide: fonts, size, background, header and footer; the page
 * drawn once without lyrics, as the window shows it when it opens. */
void prepareDisplay(ProjectorDisplay& display)
{
    DisplayStatus status;
    status.colorPageBackground(RGB(0, 0, 0));
    status.setDisplayFont(REGION_BODY, slideFont(60, DF_OUTLINE | DF_SHADOW));
    status.minimumSize(REGION_BODY, 24);
    status.setDisplayFont(REGION_HEADER, slideFont(28, 0));
    status.minimumSize(REGION_HEADER, 12);
    status.setDisplayFont(REGION_FOOTER, slideFont(20, 0));
    status.minimumSize(REGION_FOOTER, 10);
    display.set(status, true, false);
    display.setSize(kWidth, kHeight);
    display.setBackgroundImage(backgroundFile(), IMAGE_MODE_STRETCH);
    display.setRegionText(vell::VLString("Amazing Grace"), REGION_HEADER);
    display.setRegionText(vell::VLString("John Newton, 1779"), REGION_FOOTER);
    display.update();
}

void setUpSlide(ProjectorDisplay& display)
{
    prepareDisplay(display);
    display.setRegionText(verseText(0), REGION_BODY);
    display.update();
}

/* Whether the body shows its text colour (white) with its outline colour (black): a route that
 * silently draws nothing must not pass for a fast one. */
bool bodyIsInked(const QImage& image, DWORD text = RGB(255, 255, 255), DWORD outline = RGB(0, 0, 0))
{
    const auto rgb = [](DWORD colour) { return QRgb(qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour))) & 0xFFFFFF; };
    const QRgb textRgb = rgb(text), outlineRgb = rgb(outline);
    int inText = 0;
    int inOutline = 0;
    for (int y = kHeight / 4; y < kHeight * 3 / 4; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            inText += (row[x] & 0xFFFFFF) == textRgb;
            inOutline += (row[x] & 0xFFFFFF) == outlineRgb;
        }
    }
    return inText > 5000 && inOutline > 1000;
}

void checkInked(benchmark::State& state, const ProjectorDisplay& display)
{
    if (!bodyIsInked(display.backBuffer().getImage()))
        state.SkipWithError("the slide shows no lyrics");
}

void BM_SlideNewLyrics(benchmark::State& state)
{
    ProjectorDisplay display;
    setUpSlide(display);
    int verse = 0;
    for (auto _ : state) {
        display.setRegionText(verseText(++verse), REGION_BODY);
        display.update();
        benchmark::DoNotOptimize(display.backBuffer().getImage().constBits());
    }
    checkInked(state, display);
}
BENCHMARK(BM_SlideNewLyrics)->Name("slide/lyrics")->Unit(benchmark::kMillisecond);

void BM_SlideWarm(benchmark::State& state)
{
    ProjectorDisplay display;
    setUpSlide(display);
    const vell::VLString text = verseText(0);
    for (auto _ : state) {
        display.setRegionText(text, REGION_BODY);
        display.update();
        benchmark::DoNotOptimize(display.backBuffer().getImage().constBits());
    }
    checkInked(state, display);
}
BENCHMARK(BM_SlideWarm)->Name("slide/warm")->Unit(benchmark::kMillisecond);

/* The operator sets a body size never used before, every frame: the lyrics are fitted and
 * drawn at it. */
void BM_SlideNewSize(benchmark::State& state)
{
    ProjectorDisplay display;
    setUpSlide(display);
    int step = 0;
    for (auto _ : state) {
        DisplayStatus status = display.status();
        DisplayFont body = status.displayFont(REGION_BODY);
        body.size(56 + 0.01 * (++step % 800));
        status.setDisplayFont(REGION_BODY, body);
        display.set(status, true, true);
        benchmark::DoNotOptimize(display.backBuffer().getImage().constBits());
    }
    checkInked(state, display);
    state.counters["points"] = display.status().currentSize(REGION_BODY);
}
BENCHMARK(BM_SlideNewSize)->Name("slide/size")->Unit(benchmark::kMillisecond);

/* The operator shows a sixteen-line verse whose body must shrink from about 60 pt to about 36,
 * at a size never drawn before, every frame: fitted, and every glyph rasterised, outlined and
 * shadowed at the new size (the cold frame). */
void BM_SlideShrinkToNewSize(benchmark::State& state)
{
    ProjectorDisplay display;
    setUpSlide(display);
    display.setRegionText(longVerseText(0), REGION_BODY);
    int step = 0;
    for (auto _ : state) {
        DisplayStatus status = display.status();
        DisplayFont body = status.displayFont(REGION_BODY);
        body.size(60 + 0.001 * (++step % 100000));
        status.setDisplayFont(REGION_BODY, body);
        display.set(status, true, false);
        display.setRegionText(longVerseText(step), REGION_BODY);
        display.update();
        benchmark::DoNotOptimize(display.backBuffer().getImage().constBits());
    }
    checkInked(state, display);
    state.counters["points"] = display.status().currentSize(REGION_BODY);
}
BENCHMARK(BM_SlideShrinkToNewSize)->Name("slide/shrink")->Unit(benchmark::kMillisecond);

/* The operator gives the body a new text and outline colour every frame. */
void BM_SlideNewColour(benchmark::State& state)
{
    ProjectorDisplay display;
    setUpSlide(display);
    int step = 0;
    for (auto _ : state) {
        DisplayStatus status = display.status();
        DisplayFont body = status.displayFont(REGION_BODY);
        ++step;
        // Light text on a dark outline, a new pair each frame.
        body.colorText(RGB(200 + step % 56, 255 - step % 50, 200 + (step / 56) % 56));
        body.colorOutline(RGB(step % 40, (step / 40) % 40, 0));
        status.setDisplayFont(REGION_BODY, body);
        display.set(status, true, true);
        benchmark::DoNotOptimize(display.backBuffer().getImage().constBits());
    }
    const DisplayFont& body = display.status().displayFont(REGION_BODY);
    if (!bodyIsInked(display.backBuffer().getImage(), body.colorText(), body.colorOutline()))
        state.SkipWithError("the slide shows no lyrics");
}
BENCHMARK(BM_SlideNewColour)->Name("slide/colour")->Unit(benchmark::kMillisecond);

/* The same page with plain QPainter: the background scaled, header, eight lines at the size
 * the renderer fitted, footer; no outline or shadow, no layout. */
struct PlainPage {
    QImage background;
    QImage target = desktop::newImage(QSize(kWidth, kHeight));
    QFont body{QStringLiteral("Liberation Sans")};
    QFont small{QStringLiteral("Liberation Sans")};

    explicit PlainPage(double bodyPoints)
        : background(QImage(QString::fromStdU16String(backgroundFile().utf16()))
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied))
    {
        body.setBold(true);
        body.setPointSizeF(bodyPoints);
        small.setBold(true);
        small.setPointSize(28);
    }
    void draw(int verse)
    {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.drawImage(target.rect(), background);
        painter.setPen(Qt::white);
        painter.setFont(small);
        painter.drawText(QRect(16, 0, kWidth - 32, 60), Qt::AlignCenter, QStringLiteral("Amazing Grace"));
        painter.drawText(QRect(16, kHeight - 60, kWidth - 32, 60), Qt::AlignCenter,
                         QStringLiteral("John Newton, 1779"));
        painter.setFont(body);
        const int lineHeight = (kHeight - 200) / 8;
        for (int i = 0; i < 8; ++i)
            painter.drawText(QRect(16, 100 + i * lineHeight, kWidth - 32, lineHeight), Qt::AlignCenter,
                             QString::fromLatin1(kVerses[verse % 3][i]));
    }
};

void BM_PlainSlide(benchmark::State& state)
{
    ProjectorDisplay display;
    setUpSlide(display);
    PlainPage page(display.status().currentSize(REGION_BODY));
    int verse = 0;
    for (auto _ : state) {
        page.draw(++verse);
        benchmark::DoNotOptimize(page.target.constBits());
    }
}
BENCHMARK(BM_PlainSlide)->Name("slide/plain")->Unit(benchmark::kMillisecond);

class NoWindow : public DisplayOwner {
public:
    void startTransitionTimer(int) override { running = true; }
    void stopTransitionTimer() override { running = false; }
    void invalidate() override {}
    bool running = false;
};

void BM_FadeTick(benchmark::State& state)
{
    NoWindow owner;
    Display display(&owner);
    setUpSlide(display);
    display.status().setDisplayTransition(DisplayTransition(TRANSITION_FADE, 1000000));
    display.setRegionText(verseText(1), REGION_BODY);
    display.update();
    for (auto _ : state) {
        display.onTransitionTimer();
        if (!owner.running) {
            state.PauseTiming();
            display.update();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(display.shownPicture().getImage().constBits());
    }
}
BENCHMARK(BM_FadeTick)->Name("fade")->Unit(benchmark::kMillisecond);

/* A body of eight lines in a rectangle where it fits only at 24 pt, fitted from 200 pt. */
void BM_FitFrom200To24(benchmark::State& state)
{
    QImage target = desktop::newImage(QSize(kWidth, kHeight));
    QPainter painter(&target);
    CDC cdc(&painter);
    XDC dc(&cdc);
    beamcore::XdcMeasurer measurer(dc);
    auto makeBlock = [] {
        beamcore::TextBlock block;
        for (const char* line : kVerses[0])
            block.addline(vell::VLString(line));
        return block;
    };
    const DisplayFont body = slideFont(200, DF_OUTLINE | DF_SHADOW);
    beamcore::TextBlock probe = makeBlock();
    DisplayFont at24 = body;
    at24.size(24);
    probe.calculate(measurer, kWidth - 32, 100000, at24, 24);
    const int height = probe.size().height;
    double used = 0;
    for (auto _ : state) {
        beamcore::TextBlock block = makeBlock();
        used = block.calculate(measurer, kWidth - 32, height, body, 24);
        benchmark::DoNotOptimize(used);
    }
    state.counters["points"] = used;
}
BENCHMARK(BM_FitFrom200To24)->Name("fit")->Unit(benchmark::kMillisecond);


/* What the window does while it waits for the next request (its warm-up timer's steps, one
 * after another). Returns the longest step in milliseconds of CPU time. */
double idle(ProjectorDisplay& display)
{
    double longest = 0;
    for (bool more = true; more;) {
        const double start = benchsummary::processCpuMs();
        more = display.warmUpStep();
        longest = std::max(longest, benchsummary::processCpuMs() - start);
    }
    return longest;
}

/* In a child process: the window's idle work after the page without lyrics is shown, printed
 * in milliseconds of CPU time: all of it, or its longest step (what a request arriving then
 * waits at most). */
int warmUp(bool longest)
{
    desktop::ensureOffscreenApplication();
    QFontDatabase::families();
    ProjectorDisplay display;
    prepareDisplay(display);
    const double start = benchsummary::processCpuMs();
    const double step = idle(display);
    std::printf("%.3f\n", longest ? step : benchsummary::processCpuMs() - start);
    return 0;
}

/* A child's figure on its standard output, or -1 with what went wrong on its standard error
 * when it does not count. */
int printChildMs(double ms, bool counts, const char* whyNot)
{
    if (!counts)
        std::fprintf(stderr, "%s: not counted\n", whyNot);
    std::printf("%.3f\n", counts ? ms : -1.0);
    return 0;
}

/* In a child process: the CPU time of the first slide, printed in milliseconds (-1 when it
 * shows no lyrics). The font database is loaded and the page shown without lyrics first, as
 * at the start of the program, then the window is idle until the slide comes (unless busy). */
int drawFirstSlide(bool plain, bool busy)
{
    desktop::ensureOffscreenApplication();
    QFontDatabase::families();
    if (plain) {
        PlainPage page(60);
        page.target.fill(Qt::black);
        const double start = benchsummary::processCpuMs();
        page.draw(0);
        std::printf("%.3f\n", benchsummary::processCpuMs() - start);
        return 0;
    }
    ProjectorDisplay display;
    prepareDisplay(display);
    if (!busy)
        idle(display);
    const double start = benchsummary::processCpuMs();
    display.setRegionText(verseText(0), REGION_BODY);
    display.update();
    const double ms = benchsummary::processCpuMs() - start;
    return printChildMs(ms, bodyIsInked(display.backBuffer().getImage()), "the slide shows no lyrics");
}

/* In a child process: after a first slide and the idle time before the next (unless busy), the
 * CPU time of the first frame of a sixteen-line verse (with extra lines) shrunk to a size this
 * process has not drawn yet, printed in milliseconds (-1 when it shows no lyrics or did not
 * shrink). */
int drawFirstShrunkSlide(bool busy, int extraLines)
{
    desktop::ensureOffscreenApplication();
    QFontDatabase::families();
    ProjectorDisplay display;
    setUpSlide(display);
    if (!busy)
        idle(display);
    const double start = benchsummary::processCpuMs();
    display.setRegionText(longVerseText(1, extraLines), REGION_BODY);
    display.update();
    const double ms = benchsummary::processCpuMs() - start;
    const bool shrunk = display.status().currentSize(REGION_BODY) < 50;
    return printChildMs(ms, shrunk && bodyIsInked(display.backBuffer().getImage()),
                        "the verse shows no lyrics or did not shrink");
}


// The goal a line judges, named by its text without the indent that groups it under the line
// above: each line's text is its own, so that the goal names are.
std::string goalName(const char* what)
{
    const std::string name = what;
    return name.substr(std::min(name.size(), name.find_first_not_of(' ')));
}

// A line of the table, beside its peer when it has one; a figure whose case did not run (left
// out by the filter) prints as not run and judges nothing; one whose case failed prints as
// failed and misses its goal.
void printLine(const char* what, benchsummary::Figure ms, const benchsummary::Figure* plain, double goalMs)
{
    using benchsummary::show;
    std::printf("%-38s %s", what, show(ms, "%8.2f ms").c_str());
    if (plain)
        std::printf(" %s %s", show(*plain, "%8.2f ms").c_str(), show(ms / *plain, "%7.2fx").c_str());
    else
        std::printf(" %11s %8s", "", "");
    std::printf("  goal under %.0f ms: %s\n", goalMs, benchsummary::goals().judge(goalName(what) + " under " + std::to_string(int(goalMs)) + " ms", benchsummary::verdict(ms, goalMs)).c_str());
}
void printLine(const char* what, benchsummary::Figure ms, benchsummary::Figure plain, double goalMs)
{
    printLine(what, ms, &plain, goalMs);
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--first-slide=renderer" || arg == "--first-slide=plain")
            return drawFirstSlide(arg == "--first-slide=plain", false);
        if (arg == "--first-slide=busy")
            return drawFirstSlide(false, true);
        if (arg == "--first-slide=shrunk" || arg == "--first-slide=shrunk-busy")
            return drawFirstShrunkSlide(arg == "--first-slide=shrunk-busy", 0);
        if (arg == "--first-slide=shrunk-more" || arg == "--first-slide=shrunk-more-busy")
            return drawFirstShrunkSlide(arg == "--first-slide=shrunk-more-busy", 2);
        if (arg == "--warm-up=all" || arg == "--warm-up=step")
            return warmUp(arg == "--warm-up=step");
    }
    desktop::ensureOffscreenApplication();
    benchsummary::initialize(&argc, argv);
    benchsummary::Collector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    if (benchsummary::listing()) {
        benchsummary::listCases({"first-slide/renderer", "first-slide/plain", "first-slide/busy", "first-slide/shrunk",
                                 "first-slide/shrunk-busy", "first-slide/shrunk-more", "first-slide/shrunk-more-busy",
                                 "warm-up/all", "warm-up/step"});
        benchmark::Shutdown();
        return 0;
    }
    const double noise = benchsummary::sleepOvershootP99Ms();
    constexpr int kProcesses = 9;
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    // The cases in new processes, each named as its argument names it ("first-slide/renderer"
    // for --first-slide=renderer), for the filter.
    const auto child = [&self](const std::string& name) {
        const std::size_t slash = name.find('/');
        return benchsummary::childCase(name, self, "--" + name.substr(0, slash) + "=" + name.substr(slash + 1),
                                       kProcesses);
    };
    const auto firstPlain = child("first-slide/plain");
    const auto plain = results.ms("slide/plain");
    std::printf("\nprojector display at 1080p, median CPU time per frame (renderer | plain drawText | ratio)\n");
    printLine("first slide in a new process", child("first-slide/renderer"), firstPlain, 8);
    printLine("  first slide, no idle time before it", child("first-slide/busy"), firstPlain, 8);
    printLine("slide, new lyrics each frame", results.ms("slide/lyrics"), plain, 8);
    printLine("slide, a new body size each frame", results.ms("slide/size"), plain, 8);
    printLine("slide, a new text colour each frame", results.ms("slide/colour"), plain, 8);
    printLine("slide, the same lyrics again (warm)", results.ms("slide/warm"), plain, 8);
    printLine("16 lines shrunk to a new size (cold)", results.ms("slide/shrink"), plain, 8);
    printLine("the same, first in a new process", child("first-slide/shrunk"), firstPlain, 8);
    printLine("  16 lines shrunk, no idle time before", child("first-slide/shrunk-busy"), firstPlain, 8);
    printLine("18 lines to 32 pt, first in a process", child("first-slide/shrunk-more"), firstPlain, 8);
    printLine("  18 lines to 32 pt, no idle time before", child("first-slide/shrunk-more-busy"), firstPlain, 8);
    printLine("cross-fade tick", results.ms("fade"), nullptr, 4);
    printLine("fitting eight lines from 200 pt to 24", results.ms("fit"), nullptr, 2);
    std::printf("first slides: median of %d processes each (a slide that shows no lyrics does not count)\n",
                kProcesses);
    using benchsummary::show;
    std::printf("idle warm-up after the first page, in an offscreen process (no window, no event loop, its steps "
                "one after another): CPU time %s, longest step %s\n",
                show(child("warm-up/all"), "%.1f ms").c_str(), show(child("warm-up/step"), "%.2f ms").c_str());
    std::printf("noise floor: a 1 ms sleep overshoots by %.3f ms at the 99th percentile in this run\n", noise);
    benchmark::Shutdown();
    return benchsummary::finish();
}
