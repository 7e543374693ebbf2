// The song database picker over 10,000 generated songs (about 30,000 rows: title, first line
// and an index entry each): (1) opening it (reading the rows, their sort keys and the first
// sort, and measuring every distinct cell text once as its window is made), goal under 300 ms;
// (2) each keystroke of a 10-letter filter typed key by key, goal under 10 ms and within 3 times
// (3) a plain case-blind substring scan of the same texts (pre-folded) in the same run. The
// summary uses medians of CPU time over the repetitions; every file is in the page cache. The
// first open of the process, before the text machinery has laid out a glyph, is shown apart
// (named "PickerOpen/first" for --benchmark_filter, which runs only the cases it names, and
// --benchmark_list_tests lists it with the library's own).
#include <Cuecaller/picker/pickermodel.h>
#include <Cuecaller/picker/selectfromdbwnd.h>
#include <Cuecaller/windows/leaderdisplayconfig.h>

#include <Cantica/songdbtextentry.h>
#include <desktop/offscreenapp.h>

#include "../tests/pickerfixtures.h"

#include <benchsummary.h>
#include <goals.h>

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

namespace {

constexpr int kSongCount = 10000;
constexpr int kRepetitions = 5;
constexpr int kKeystrokeIterations = 20;
constexpr const char* kTyped = "holy grace";
const char* const kWords[] = {"holy", "grace", "amazing", "lord", "spirit", "glory", "praise", "king", "mercy",
                              "light", "river", "mountain", "heart", "faithful", "shepherd", "morning", "forever",
                              "worthy", "lamb", "crown", "savior", "thunder", "quiet", "wonder", "hallelujah",
                              "rejoice", "kingdom", "love", "everlasting", "Zion", "St.", "Ölberg"};

std::string phrase(std::mt19937& random, int words)
{
    std::string text;
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            text += ' ';
        text += kWords[random() % (sizeof kWords / sizeof kWords[0])];
    }
    text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

pickertest::SongLibrary& library()
{
    static pickertest::SongLibrary instance;
    static const bool filled = [] {
        std::mt19937 random(11);
        for (int i = 0; i < kSongCount; ++i)
            instance.add({phrase(random, 2 + int(random() % 3)), phrase(random, 6), {phrase(random, 3)},
                          std::to_string(60 + int(random() % 100)),
                          vell::VLLocalTime(2020 + i % 5, 1 + i % 12, 1 + i % 28, i % 24, i % 60)});
        instance.open();
        return true;
    }();
    (void)filled;
    return instance;
}

const cuecaller::DateTimePatterns kPatterns{"%d.%m.%Y", "%H:%M"};

// Opens the picker as the program does: rows read, sorted and measured as its window is made.
void openPicker(int& rows, int& measured)
{
    const cuecaller::LeaderDisplayConfig config;
    cuecaller::SelectFromDBWnd picker(1200, 800, library().database, config, kPatterns);
    picker.createAt(0, 0, nullptr);
    rows = picker.model().shownCount();
    measured = picker.measuredTexts();
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void PickerOpen(benchmark::State& state)
{
    desktop::ensureOffscreenApplication();
    int rows = 0, measured = 0;
    for (auto _ : state)
        openPicker(rows, measured);
    state.counters["rows"] = rows;
    state.counters["measured"] = measured;
}
BENCHMARK(PickerOpen)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

// The n-th keystroke of the filter, the first n - 1 typed beforehand.
void PickerKeystroke(benchmark::State& state)
{
    static cuecaller::PickerModel model = [] {
        cuecaller::PickerModel made;
        made.setRows(cuecaller::PickerModel::rowsOf(library().database, kPatterns));
        return made;
    }();
    const int n = int(state.range(0));
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model.clearFilter();
        for (int i = 0; i < n - 1; ++i)
            model.typeCharacter(char32_t(kTyped[i]));
        state.ResumeTiming();
        model.typeCharacter(char32_t(kTyped[n - 1]));
        shown = model.shownCount();
    }
    state.counters["shown"] = shown;
}
BENCHMARK(PickerKeystroke)
    ->DenseRange(1, 10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kKeystrokeIterations)
    ->Repetitions(kRepetitions);

// The peer: the same texts, folded once, scanned for the folded filter of n characters.
void PlainScan(benchmark::State& state)
{
    static const std::vector<std::u16string> folded = [] {
        std::vector<std::u16string> texts;
        for (const cantica::SongDBTextEntry* entry : library().database.textEntries())
            texts.push_back(cantica::SongDBTextEntry::foldCase(entry->text().utf16()));
        return texts;
    }();
    const std::u16string filter = cantica::SongDBTextEntry::foldCase(
        vell::VLString(std::string(kTyped, size_t(state.range(0)))).utf16());
    for (auto _ : state) {
        std::vector<const std::u16string*> shown;
        for (const std::u16string& text : folded)
            if (std::u16string_view(text).find(filter) != std::u16string_view::npos)
                shown.push_back(&text);
        benchmark::DoNotOptimize(shown.data());
    }
}
BENCHMARK(PlainScan)->DenseRange(1, 10)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv)
{
    benchsummary::initialize(&argc, argv);
    // The first open of the process: Qt's font engines and glyph advances are not cached yet.
    // Named "PickerOpen/first" for the filter, which runs only the cases it names.
    desktop::ensureOffscreenApplication();
    benchsummary::Figure coldMs;
    int rows = 0, measured = 0;
    if (!benchsummary::listing() && benchsummary::selected("PickerOpen/first")) {
        library();
        const double coldStart = threadCpuMs();
        openPicker(rows, measured);
        coldMs = threadCpuMs() - coldStart;
    }
    benchsummary::Collector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    if (benchsummary::listing()) {
        benchsummary::listCases({"PickerOpen/first"});
        benchmark::Shutdown();
        return 0;
    }
    const double noise = benchsummary::sleepOvershootP99Ms();
    using benchsummary::show;
    const auto open = results.ms("PickerOpen");
    std::printf("median CPU time over the repetitions:\n");
    std::printf("open over %d songs: %s; the first open of the process %s (goal: under 300 ms: %s)\n", kSongCount,
                show(open, "%.2f ms").c_str(), show(coldMs, "%.1f ms").c_str(),
                benchsummary::goals().judge("picker open, warm and first, under 300 ms", benchsummary::verdict({{open, 300.0}, {coldMs, 300.0}})).c_str());
    if (coldMs.ran())
        std::printf("  the first open showed %d rows and measured %d distinct texts\n", rows, measured);
    benchsummary::Figure worst, worstRatio;
    for (int n = 1; n <= 10; ++n) {
        const auto key = results.ms("PickerKeystroke/" + std::to_string(n) + "/iterations:" +
                                    std::to_string(kKeystrokeIterations));
        const auto scan = results.ms("PlainScan/" + std::to_string(n));
        std::printf("keystroke %2d: %s; plain scan %s; ratio %s\n", n, show(key, "%.2f ms").c_str(),
                    show(scan, "%.2f ms").c_str(), show(key / scan, "%.1f").c_str());
        worst = benchsummary::larger(worst, key);
        worstRatio = benchsummary::larger(worstRatio, key / scan);
    }
    std::printf("slowest keystroke %s (goal: under 10 ms: %s), largest ratio to the plain scan %s (goal: at most 3: "
                "%s)\n",
                show(worst, "%.2f ms").c_str(), benchsummary::goals().judge("every keystroke under 10 ms", benchsummary::verdict(worst, 10.0)).c_str(),
                show(worstRatio, "%.1f").c_str(), benchsummary::goals().judge("every keystroke at most 3x the plain scan", benchsummary::verdict(worstRatio, 3.0)).c_str());
    std::printf("noise floor: a 1 ms sleep overshoots by %.3f ms at the 99th percentile in this run\n", noise);
    benchmark::Shutdown();
    return benchsummary::finish();
}
