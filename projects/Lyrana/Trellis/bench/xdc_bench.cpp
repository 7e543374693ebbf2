// Cost of one projected slide: eight lines with outline and shadow through XDC into a double
// buffer at 1080p, each case beside the same text drawn with plain QPainter::drawText in the
// same run: the first frame in a new process, a colour change, a new size (shrink-to-fit), new
// lyrics in a known style, and the warm frame; and one cross-fade frame. Every case checks that
// the text was drawn. Goals: every slide frame under 8 ms, the first one included; fade frame
// under 4 ms. The cases in new processes are named "first-frame/effects", "first-frame/plain"
// and "touch-new-frame" for --benchmark_filter, which runs only the cases it names, and
// --benchmark_list_tests lists them with the library's own; a case that did not run prints as
// not run.
#include <random>
#include <string>

#include <benchmark/benchmark.h>
#include <benchsummary.h>
#include <goals.h>

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include <Trellis/gfont.h>
#include <Trellis/xdc.h>
#include <Trellis/xmemdc.h>
#include <desktop/dc.h>
#include <desktop/offscreenapp.h>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kLines = 8;
constexpr int kLineHeight = kHeight / kLines;
constexpr double kPoints = 48;

const char* const kLyrics[kLines] = {
    "Amazing grace how sweet the sound", "That saved a wretch like me",
    "I once was lost but now am found",  "Was blind but now I see",
    "Through many dangers toils and snares", "I have already come",
    "Tis grace has brought me safe thus far", "And grace will lead me home",
};

struct Style {
    double points = kPoints;
    COLORREF outline = RGB(0, 0, 0);
    COLORREF text = RGB(255, 255, 255);
    bool shrink = false;
};

using Slide = std::vector<QString>;

Slide knownLyrics()
{
    return Slide(std::begin(kLyrics), std::end(kLyrics));
}

// Eight lines of words from the known lyrics in a new order: new text, known glyphs.
Slide newLyrics(std::mt19937& random)
{
    static const QStringList words = QString::fromLatin1(kLyrics[0]).split(' ')
                                     + QString::fromLatin1(kLyrics[2]).split(' ')
                                     + QString::fromLatin1(kLyrics[6]).split(' ');
    Slide slide;
    for (int i = 0; i < kLines; ++i) {
        QStringList line;
        for (int w = 0; w < 6; ++w)
            line << words[int(random() % unsigned(words.size()))];
        slide.push_back(line.join(' '));
    }
    return slide;
}

void drawSlideWithEffects(QImage& target, const Slide& slide, const Style& style)
{
    QPainter painter(&target);
    CDC dc(&painter);
    XDC xdc(&dc);
    xdc.SetBkColor(RGB(20, 20, 60));
    XMemDC buffer(xdc);
    buffer.setOutlineColor(style.outline);
    buffer.setOutlineWidth(3);
    buffer.setShadowColor(RGB(40, 40, 40));
    buffer.setShadowOffset(4, 4);
    const GFont font(vell::VLString("Arial"), style.points, GFONT_BOLD, style.text);
    UINT flags = XDC_CENTER | XDC_VCENTER | XDC_OUTLINE | XDC_SHADOW;
    int height = kLineHeight;
    if (style.shrink) {
        // A box lower than the text at the asked size: the fit takes a few steps down.
        flags |= XDC_SHRINK;
        height = kLineHeight * 2 / 3;
    }
    for (int i = 0; i < kLines; ++i) {
        CRect line(0, i * kLineHeight, kWidth, i * kLineHeight + height);
        buffer.drawText(vell::VLString(slide[std::size_t(i)].toStdU16String()), line, flags, font,
                        CLR_DEFAULT, 1.0, nullptr);
    }
}

void drawPlainSlide(QImage& target, const Slide& slide, const Style& style)
{
    QPainter painter(&target);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(target.rect(), QColor(20, 20, 60));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(style.points);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(GetRValue(style.text), GetGValue(style.text), GetBValue(style.text)));
    for (int i = 0; i < kLines; ++i)
        painter.drawText(QRect(0, i * kLineHeight, kWidth, kLineHeight), Qt::AlignCenter,
                         slide[std::size_t(i)]);
}

/* Whether the slide's first line shows the text colour and, with effects, the outline colour:
 * a drawing route that silently draws nothing must not pass for a fast one. */
bool slideIsInked(const QImage& image, bool effects, const Style& style = Style())
{
    const QRgb text = qRgb(GetRValue(style.text), GetGValue(style.text), GetBValue(style.text));
    const QRgb outline = qRgb(GetRValue(style.outline), GetGValue(style.outline), GetBValue(style.outline));
    int textPixels = 0;
    int outlinePixels = 0;
    for (int y = 0; y < kLineHeight; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            textPixels += (row[x] & 0xFFFFFF) == (text & 0xFFFFFF);
            outlinePixels += (row[x] & 0xFFFFFF) == (outline & 0xFFFFFF);
        }
    }
    return textPixels > 1000 && (!effects || outlinePixels > 1000);
}

using Draw = void (*)(QImage&, const Slide&, const Style&);

template <Draw draw>
void checkInked(benchmark::State& state, const QImage& image, const Style& style)
{
    if (!slideIsInked(image, draw == drawSlideWithEffects, style))
        state.SkipWithError("the slide shows no text");
}

// The same slide again: everything any cache keeps is warm.
template <Draw draw>
void warmFrame(benchmark::State& state)
{
    QImage target = desktop::newImage(QSize(kWidth, kHeight));
    const Slide slide = knownLyrics();
    for (auto _ : state) {
        draw(target, slide, Style());
        benchmark::DoNotOptimize(target.constBits());
    }
    checkInked<draw>(state, target, Style());
}

// The operator changes the outline and text colours: a colour never drawn before every frame.
template <Draw draw>
void colourChange(benchmark::State& state)
{
    QImage target = desktop::newImage(QSize(kWidth, kHeight));
    const Slide slide = knownLyrics();
    unsigned step = draw == drawPlainSlide ? 1 : 0; // the two never share a colour
    Style style;
    for (auto _ : state) {
        style.outline = RGB(step % 200, (step / 200) % 200, 30);
        style.text = RGB(255, 255 - step % 50, 200 + step % 55);
        step += 2;
        draw(target, slide, style);
        benchmark::DoNotOptimize(target.constBits());
    }
    checkInked<draw>(state, target, style);
}

// Shrink-to-fit from a size never used before, every frame (the plain slide draws at a new
// size too, and the two never share one).
template <Draw draw>
void newSize(benchmark::State& state)
{
    QImage target = desktop::newImage(QSize(kWidth, kHeight));
    const Slide slide = knownLyrics();
    int step = draw == drawPlainSlide ? 1 : 0;
    Style style;
    for (auto _ : state) {
        style.points = kPoints + 0.01 * (step % 4000);
        style.shrink = draw != drawPlainSlide;
        step += 2;
        draw(target, slide, style);
        benchmark::DoNotOptimize(target.constBits());
    }
    checkInked<draw>(state, target, style);
}

// New lyrics in the style already on screen.
template <Draw draw>
void newLyricsFrame(benchmark::State& state)
{
    QImage target = desktop::newImage(QSize(kWidth, kHeight));
    std::mt19937 random(7);
    draw(target, knownLyrics(), Style());
    for (auto _ : state) {
        const Slide slide = newLyrics(random);
        draw(target, slide, Style());
        benchmark::DoNotOptimize(target.constBits());
    }
    checkInked<draw>(state, target, Style());
}

BENCHMARK(warmFrame<drawSlideWithEffects>)->Name("warm/effects")->Unit(benchmark::kMillisecond);
BENCHMARK(warmFrame<drawPlainSlide>)->Name("warm/plain")->Unit(benchmark::kMillisecond);
BENCHMARK(colourChange<drawSlideWithEffects>)->Name("colour/effects")->Unit(benchmark::kMillisecond);
BENCHMARK(colourChange<drawPlainSlide>)->Name("colour/plain")->Unit(benchmark::kMillisecond);
BENCHMARK(newSize<drawSlideWithEffects>)->Name("size/effects")->Unit(benchmark::kMillisecond);
BENCHMARK(newSize<drawPlainSlide>)->Name("size/plain")->Unit(benchmark::kMillisecond);
BENCHMARK(newLyricsFrame<drawSlideWithEffects>)->Name("lyrics/effects")->Unit(benchmark::kMillisecond);
BENCHMARK(newLyricsFrame<drawPlainSlide>)->Name("lyrics/plain")->Unit(benchmark::kMillisecond);

void BM_CrossFadeFrame(benchmark::State& state)
{
    QImage from = desktop::newImage(QSize(kWidth, kHeight));
    QImage to = desktop::newImage(QSize(kWidth, kHeight));
    drawSlideWithEffects(from, knownLyrics(), Style());
    drawPlainSlide(to, knownLyrics(), Style());
    QImage frame = desktop::newImage(QSize(kWidth, kHeight));
    double alpha = 0.0;
    for (auto _ : state) {
        QPainter painter(&frame);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, from);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(alpha);
        painter.drawImage(0, 0, to);
        painter.end();
        alpha = alpha >= 1.0 ? 0.0 : alpha + 0.05;
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_CrossFadeFrame)->Name("fade")->Unit(benchmark::kMillisecond);


/* In a child process: the CPU time of its first slide, printed in milliseconds, or -1 when the
 * slide shows no text. The font database is loaded first, as the application does at start
 * for its own windows, and the frame is shown empty first, as a projector window shows its page
 * when it opens: the cost of the operating system handing out a frame's fresh memory is
 * measured apart. */
int drawFirstFrame(bool effects)
{
    desktop::ensureOffscreenApplication();
    QFontDatabase::families();
    QImage target = desktop::newImage(QSize(kWidth, kHeight));
    {
        QPainter painter(&target);
        CDC dc(&painter);
        XDC xdc(&dc);
        xdc.SetBkColor(RGB(20, 20, 60));
        if (effects)
            XMemDC buffer(xdc); // the empty page, through the double buffer the slide uses
        else
            painter.fillRect(target.rect(), QColor(20, 20, 60));
    }
    const double start = benchsummary::processCpuMs();
    if (effects)
        drawSlideWithEffects(target, knownLyrics(), Style());
    else
        drawPlainSlide(target, knownLyrics(), Style());
    const double ms = benchsummary::processCpuMs() - start;
    const bool inked = slideIsInked(target, effects);
    if (!inked)
        std::fprintf(stderr, "first-frame/%s: the slide shows no text: not counted\n", effects ? "effects" : "plain");
    std::printf("%.3f\n", inked ? ms : -1.0);
    return 0;
}

/* In a child process: the CPU time of filling a new 1080p frame once, the first touch of its
 * memory included. */
int touchNewFrame()
{
    const double start = benchsummary::processCpuMs();
    QImage frame = desktop::newImage(QSize(kWidth, kHeight));
    frame.fill(0);
    std::printf("%.3f\n", benchsummary::processCpuMs() - start);
    return 0;
}


// A line of the table; a figure whose case did not run (left out by the filter, or failed)
// prints as not run, and judges nothing.
void printLine(const char* what, benchsummary::Figure effects, benchsummary::Figure plain)
{
    using benchsummary::show;
    std::printf("%-34s %s %s %s (goal: under 8 ms: %s)\n", what, show(effects, "%8.2f ms").c_str(),
                show(plain, "%8.2f ms").c_str(), show(effects / plain, "%7.2fx").c_str(),
                benchsummary::goals().judge(std::string(what) + " under 8 ms", benchsummary::verdict(effects, 8.0)).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--first-frame=effects" || arg == "--first-frame=plain")
            return drawFirstFrame(arg == "--first-frame=effects");
        if (arg == "--touch-new-frame")
            return touchNewFrame();
    }
    QApplication* app = desktop::ensureOffscreenApplication();
    benchsummary::initialize(&argc, argv);
    benchsummary::Collector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    if (benchsummary::listing()) {
        benchsummary::listCases({"first-frame/effects", "first-frame/plain", "touch-new-frame"});
        benchmark::Shutdown();
        return 0;
    }
    const double noise = benchsummary::sleepOvershootP99Ms();
    constexpr int kProcesses = 5;
    const std::string self = app->applicationFilePath().toStdString();
    using benchsummary::childCase;
    std::printf("\nslide of eight lines at 1080p, median CPU time per frame "
                "(outline and shadow | plain drawText | ratio)\n");
    printLine("first frame in a new process", childCase("first-frame/effects", self, "--first-frame=effects", kProcesses),
              childCase("first-frame/plain", self, "--first-frame=plain", kProcesses));
    for (const auto& [what, name] : {std::pair{"outline and text colour change", "colour"},
                                     std::pair{"new size (shrink-to-fit)", "size"},
                                     std::pair{"new lyrics in a known style", "lyrics"}, std::pair{"warm frame", "warm"}})
        printLine(what, results.ms(std::string(name) + "/effects"), results.ms(std::string(name) + "/plain"));
    const auto fade = results.ms("fade");
    std::printf("%-34s %s (goal: under 4 ms: %s)\n", "cross-fade frame", benchsummary::show(fade, "%8.2f ms").c_str(),
                benchsummary::goals().judge("cross-fade frame under 4 ms", benchsummary::verdict(fade, 4.0)).c_str());
    std::printf("first frames: median of %d processes each, the frame's memory in use already; goal: every slide "
                "frame under 8 ms\n", kProcesses);
    std::printf("for reference: filling a new 1080p frame, its fresh memory included, takes %s in this run\n",
                benchsummary::show(childCase("touch-new-frame", self, "--touch-new-frame", kProcesses), "%.2f ms").c_str());
    std::printf("noise floor: a 1 ms sleep overshoots by %.3f ms at the 99th percentile in this run\n", noise);
    benchmark::Shutdown();
    return benchsummary::finish();
}
