// Cost of one projected slide: eight lines with outline and shadow through XDC into a double
// buffer at 1080p, and one cross-fade frame between two such slides, beside the same slide
// drawn with plain QPainter::drawText and no effects. Goals: slide under 8 ms, fade frame
// under 4 ms.
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include <QApplication>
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

const char* const kLyrics[kLines] = {
    "Amazing grace how sweet the sound", "That saved a wretch like me",
    "I once was lost but now am found",  "Was blind but now I see",
    "Through many dangers toils and snares", "I have already come",
    "Tis grace has brought me safe thus far", "And grace will lead me home",
};

void drawSlideWithEffects(QImage& target)
{
    QPainter painter(&target);
    CDC dc(&painter);
    XDC xdc(&dc);
    xdc.SetBkColor(RGB(20, 20, 60));
    XMemDC buffer(xdc);
    buffer.setOutlineColor(RGB(0, 0, 0));
    buffer.setOutlineWidth(3);
    buffer.setShadowColor(RGB(40, 40, 40));
    buffer.setShadowOffset(4, 4);
    const GFont font(vell::VLString("Arial"), 48, GFONT_BOLD, RGB(255, 255, 255));
    for (int i = 0; i < kLines; ++i) {
        CRect line(0, i * kLineHeight, kWidth, (i + 1) * kLineHeight);
        buffer.drawText(vell::VLString(kLyrics[i]), line, XDC_CENTER | XDC_VCENTER | XDC_OUTLINE | XDC_SHADOW,
                        font, CLR_DEFAULT, 0, nullptr);
    }
}

void drawPlainSlide(QImage& target)
{
    QPainter painter(&target);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(target.rect(), QColor(20, 20, 60));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(48);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    for (int i = 0; i < kLines; ++i)
        painter.drawText(QRect(0, i * kLineHeight, kWidth, kLineHeight), Qt::AlignCenter,
                         QString::fromLatin1(kLyrics[i]));
}

void BM_SlideWithEffects(benchmark::State& state)
{
    QImage target = desktop::newImage(QSize(kWidth, kHeight));
    for (auto _ : state) {
        drawSlideWithEffects(target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_SlideWithEffects)->Unit(benchmark::kMillisecond);

void BM_PlainDrawTextSlide(benchmark::State& state)
{
    QImage target = desktop::newImage(QSize(kWidth, kHeight));
    for (auto _ : state) {
        drawPlainSlide(target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PlainDrawTextSlide)->Unit(benchmark::kMillisecond);

void BM_CrossFadeFrame(benchmark::State& state)
{
    QImage from = desktop::newImage(QSize(kWidth, kHeight));
    QImage to = desktop::newImage(QSize(kWidth, kHeight));
    drawSlideWithEffects(from);
    drawPlainSlide(to);
    drawSlideWithEffects(to);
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
BENCHMARK(BM_CrossFadeFrame)->Unit(benchmark::kMillisecond);

/* Prints each result as usual, then the effects slide and the fade frame against the plain
 * slide measured in the same run. */
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            m_msPerFrame[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto plain = m_msPerFrame.find("BM_PlainDrawTextSlide");
        if (plain == m_msPerFrame.end() || plain->second <= 0)
            return;
        for (const char* name : {"BM_SlideWithEffects", "BM_CrossFadeFrame"}) {
            const auto it = m_msPerFrame.find(name);
            if (it != m_msPerFrame.end())
                std::printf("%s: %.2f ms per frame, %.2fx the plain drawText slide (%.2f ms)\n", name,
                            it->second, it->second / plain->second, plain->second);
        }
    }

private:
    std::map<std::string, double> m_msPerFrame;
};

} // namespace

int main(int argc, char** argv)
{
    desktop::ensureOffscreenApplication();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
