// Cost of a background image: a 4000 x 3000 JPEG loaded and scaled to 1920 x 1080 through
// XImage, beside a bare QImage load and scaled() in the same run (goal: within 10%), and the
// image cache: a hit (goal: under 1 us) and a cold request that loads the file.
// Summaries use the median CPU time over the repetitions.
#include <cstdio>
#include <map>
#include <string>

#include <benchmark/benchmark.h>
#include <benchsummary.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <Trellis/cachedimage.h>
#include <Trellis/qtext.h>
#include <Trellis/ximage.h>
#include <desktop/dc.h>
#include <desktop/offscreenapp.h>

namespace {

constexpr int kSourceWidth = 4000;
constexpr int kSourceHeight = 3000;
constexpr int kTargetWidth = 1920;
constexpr int kTargetHeight = 1080;
constexpr int kRepetitions = 7;

/* A photograph-like JPEG (gradients and texture, so the decoder has real work). */
const QString& photoPath()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        QImage image(kSourceWidth, kSourceHeight, QImage::Format_RGB32);
        for (int y = 0; y < kSourceHeight; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < kSourceWidth; ++x)
                line[x] = qRgb((x * 255) / kSourceWidth, (y * 255) / kSourceHeight, ((x ^ y) * 7) & 0xFF);
        }
        const QString file = folder.filePath(QStringLiteral("photo.jpg"));
        image.save(file, "JPEG", 90);
        return file;
    }();
    return path;
}

void BM_XImageLoadAndScale(benchmark::State& state)
{
    const vell::VLString path = trellis::toVLString(photoPath());
    QImage target = desktop::newImage(QSize(kTargetWidth, kTargetHeight));
    for (auto _ : state) {
        XImage image;
        image.load(path, 0);
        QPainter painter(&target);
        CDC dc(&painter);
        image.draw(&dc, CRect(0, 0, kTargetWidth, kTargetHeight), XIMAGE_SCALE);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_XImageLoadAndScale)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

void BM_QImageLoadAndScaled(benchmark::State& state)
{
    const QString path = photoPath();
    for (auto _ : state) {
        const QImage image(path);
        const QImage scaled = image.scaled(kTargetWidth, kTargetHeight);
        benchmark::DoNotOptimize(scaled.constBits());
    }
}
BENCHMARK(BM_QImageLoadAndScaled)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

void BM_CacheHit(benchmark::State& state)
{
    const vell::VLString path = trellis::toVLString(photoPath());
    CachedImageManager cache;
    const CachedImageRef held = cache.findOrCreate(path);
    for (auto _ : state) {
        CachedImageRef image = cache.findOrCreate(path);
        benchmark::DoNotOptimize(image.get());
    }
}
BENCHMARK(BM_CacheHit)->Unit(benchmark::kNanosecond)->Repetitions(kRepetitions);

void BM_CacheColdRequest(benchmark::State& state)
{
    const vell::VLString path = trellis::toVLString(photoPath());
    // No budget: a released image is freed, so every request loads the file again.
    CachedImageManager cache(0);
    for (auto _ : state) {
        CachedImageRef image = cache.findOrCreate(path);
        benchmark::DoNotOptimize(image.get());
        cache.remove(image);
    }
}
BENCHMARK(BM_CacheColdRequest)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

/* Prints each result as usual, then the medians of CPU time side by side. */
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_medianCpu[run.run_name.function_name] = run.GetAdjustedCPUTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double ours = value("BM_XImageLoadAndScale");
        const double peer = value("BM_QImageLoadAndScaled");
        if (ours > 0 && peer > 0)
            std::printf("XImage load and scale: %.1f ms, bare QImage load and scaled(): %.1f ms, ratio %.3f (goal <= 1.10)\n",
                        ours, peer, ours / peer);
        if (const double hit = value("BM_CacheHit"); hit > 0)
            std::printf("Cache hit (warm): %.0f ns (goal < 1000 ns)\n", hit);
        if (const double cold = value("BM_CacheColdRequest"); cold > 0)
            std::printf("Cache request that loads the file (cold): %.1f ms\n", cold);
    }

private:
    double value(const std::string& name) const
    {
        const auto it = m_medianCpu.find(name);
        return it == m_medianCpu.end() ? 0.0 : it->second;
    }
    std::map<std::string, double> m_medianCpu;
};

} // namespace

int main(int argc, char** argv)
{
    desktop::ensureOffscreenApplication();
    photoPath();
    benchsummary::initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
