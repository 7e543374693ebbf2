// Cost of a background image: a 4000 x 3000 JPEG loaded and scaled to 1920 x 1080 through
// XImage, beside a bare QImage load and scaled() in the same run (goal: within 10%), and the
// image cache: a hit (goal: under 1 us) and a cold request that loads the file.
// Summaries use the median CPU time over the repetitions.
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>
#include <benchsummary.h>
#include <goals.h>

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

} // namespace

int main(int argc, char** argv)
{
    desktop::ensureOffscreenApplication();
    benchsummary::initialize(&argc, argv);
    // The photo is made before any case runs; a run that only lists the cases needs none.
    if (!benchsummary::listing())
        photoPath();
    benchsummary::Collector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    benchmark::Shutdown();
    if (benchsummary::listing())
        return 0;
    using benchsummary::show;
    const auto ours = results.ms("BM_XImageLoadAndScale");
    const auto peer = results.ms("BM_QImageLoadAndScaled");
    std::printf("XImage load and scale: %s, bare QImage load and scaled(): %s, ratio %s (goal <= 1.10: %s)\n",
                show(ours, "%.1f ms").c_str(), show(peer, "%.1f ms").c_str(), show(ours / peer, "%.3f").c_str(),
                benchsummary::goals().judge("XImage load and scale within 1.10x QImage's", benchsummary::verdict(ours / peer, 1.10)).c_str());
    const auto hit = results.seconds("BM_CacheHit") * 1e9;
    std::printf("Cache hit (warm): %s (goal < 1000 ns: %s)\n", show(hit, "%.0f ns").c_str(),
                benchsummary::goals().judge("image cache hit under 1000 ns", benchsummary::verdict(hit, 1000.0)).c_str());
    std::printf("Cache request that loads the file (cold): %s\n", show(results.ms("BM_CacheColdRequest"), "%.1f ms").c_str());
    return benchsummary::finish();
}
