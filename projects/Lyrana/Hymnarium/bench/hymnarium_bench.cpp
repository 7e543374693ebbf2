// The song database program over a generated folder of 10,000 songs (about 30,000 rows: a
// title, a first line and an index text each): Import Folder beside the list reload after it,
// and one typed filter keystroke beside a case-blind scan of texts folded beforehand.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <goals.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <Cantica/song.h>
#include <Cantica/songdatabase.h>
#include <Cantica/songdbtextentry.h>
#include <ListWindow/listdisplayconfig.h>
#include <Trellis/qtext.h>
#include <desktop/offscreenapp.h>

#include "../songlistview.h"
#include "benchsummary.h"

namespace {

using cantica::theSongDB;
using vell::VLString;

constexpr int kSongCount = 10000;
// The generator takes these modulo 16, so the number of words and that divisor must stay equal.
// The Cyrillic word makes case folding go beyond ASCII.
const char* const kWords[] = {"grace", "light", "river", "mountain", "morning", "glory", "shepherd", "peace",
                              "holy",  "king",  "word",  "spirit",   "heart",   "joy",   "Ёлка",     "Sanctus"};

struct Library {
    QTemporaryDir folder;
    QString source;

    Library()
    {
        source = folder.filePath(QStringLiteral("source"));
        QDir().mkpath(source);
        for (int i = 0; i < kSongCount; ++i) {
            const std::string title = std::string(kWords[i % 16]) + " " + kWords[(i / 16) % 16] + " song " + std::to_string(i);
            const std::string first = std::string("Sing of the ") + kWords[(i / 7) % 16] + " line " + std::to_string(i);
            cantica::Song song;
            song.loadFromTextString(VLString::fromUtf8(first + "\nsecond line\n\nchorus words"));
            song.info().setTitle(VLString::fromUtf8(title));
            song.info().setAuthor(VLString::fromUtf8(std::string("Author ") + std::to_string(i % 300)));
            song.info().setKey(VLString(i % 2 ? "G" : "D"));
            song.info().addCategory(VLString(i % 3 ? "Praise" : "Worship"));
            song.info().addIndex(VLString::fromUtf8(std::string("Index ") + kWords[(i / 3) % 16] + " " + std::to_string(i)));
            song.saveToFile(trellis::toVLString(source + QStringLiteral("/song%1.song").arg(i)), 1);
        }
    }
    // An empty database folder, new for each run.
    QString freshDatabase(int run) const
    {
        const QString path = folder.filePath(QStringLiteral("db%1").arg(run));
        // The run numbers start again at 0 whenever the benchmark function is called anew, so a
        // folder left by an earlier repetition has to go first.
        QDir(path).removeRecursively();
        QDir().mkpath(path + QStringLiteral("/Song Files"));
        return path;
    }
};

// Built on first use and kept to the end of the program, so the song files are written once for
// all benchmarks.
Library& library()
{
    static Library instance;
    return instance;
}

// The database of the library imported once, open, for the list benchmarks.
void openImported()
{
    // Only the first caller imports. The others rely on the database still being open, so a
    // benchmark that closes or reopens it has to run before those that call this.
    static bool done = false;
    if (done)
        return;
    // Run -1 gives the folder db-1, which the import benchmark, counting from 0, does not touch.
    theSongDB.open(trellis::toVLString(library().freshDatabase(-1)));
    theSongDB.importFolder(trellis::toVLString(library().source));
    theSongDB.flush();
    done = true;
}

void ImportFolder(benchmark::State& state)
{
    desktop::ensureOffscreenApplication();
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The first call of library() may also have to write all the source files, which is why it
        // happens while the timing is paused.
        theSongDB.open(trellis::toVLString(library().freshDatabase(run++)));
        state.ResumeTiming();
        theSongDB.importFolder(trellis::toVLString(library().source));
        // The flush counts as part of the import's time, while opening and closing the database do
        // not.
        theSongDB.flush();
        state.PauseTiming();
        theSongDB.close();
        state.ResumeTiming();
    }
}
// One import per repetition. The fixed count also puts "/iterations:1" into the benchmark's name,
// which main needs to find the result.
BENCHMARK(ImportFolder)->Unit(benchmark::kMillisecond)->Iterations(1);

void ReloadList(benchmark::State& state)
{
    desktop::ensureOffscreenApplication();
    openImported();
    ListDisplayConfig config("DisplayConfig/Hymnarium", 3, true);
    SongListView view(config, nullptr);
    for (auto _ : state)
        view.reloadList();
    // Reported beside the time so that a reader can see how many rows the reload covered.
    state.counters["rows"] = double(view.state().allRows().size());
}
BENCHMARK(ReloadList)->Unit(benchmark::kMillisecond);

void FilterKeystroke(benchmark::State& state)
{
    desktop::ensureOffscreenApplication();
    openImported();
    ListDisplayConfig config("DisplayConfig/Hymnarium", 3, true);
    SongListView view(config, nullptr);
    // The rows are built and the start of the filter is typed before the loop, so neither is
    // measured.
    view.rebuildRows();
    for (char32_t c : std::u32string(U"song 1"))
        view.state().typeCharacter(c);
    // One keystroke and its Backspace: two filterings of every row.
    for (auto _ : state) {
        view.state().typeCharacter(U'2');
        // Character 8 is Backspace: the filter goes from "song 1" to "song 12" and back, so each
        // pass starts from the same state.
        view.state().typeCharacter(8);
    }
    // Two filterings per pass, the same factor by which main halves the time.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(FilterKeystroke)->Unit(benchmark::kMillisecond);

// The yardstick for the keystroke: a plain search for the same two filters over every text.
// Folding is done before the loop, and the filters are already in lower case.
void FoldedScan(benchmark::State& state)
{
    openImported();
    std::vector<QString> folded;
    for (const cantica::SongDBTextEntry* text : theSongDB.textEntries())
        folded.push_back(trellis::toQString(text->text()).toCaseFolded());
    const QString filters[] = {QStringLiteral("song 12"), QStringLiteral("song 1")};
    for (auto _ : state) {
        for (const QString& filter : filters) {
            int found = 0;
            for (const QString& text : folded)
                found += text.contains(filter) ? 1 : 0;
            // Uses the count, so that the compiler cannot drop the search as having no effect.
            benchmark::DoNotOptimize(found);
        }
    }
}
BENCHMARK(FoldedScan)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Read before Initialize, which takes the options it knows out of argv.
    const bool listing = benchsummary::listsOnly(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchsummary::Collector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    // When the benchmarks are only listed none has run, so there are no times to compare.
    if (listing) {
        benchmark::Shutdown();
        return 0;
    }
    const double noise = benchsummary::sleepOvershootP99Ms();
    benchmark::Shutdown();

    using benchsummary::show;
    const auto import = results.ms("ImportFolder/iterations:1");
    const auto reload = results.ms("ReloadList");
    // A pass holds two filterings, as a scan pass holds two searches, so both are halved to the
    // time of one.
    const auto keystroke = results.ms("FilterKeystroke") / 2;
    const auto scan = results.ms("FoldedScan") / 2;
    std::printf("song database program, %d songs, median CPU time over the repetitions:\n", kSongCount);
    // The goal is judged on the plain ratio: an import of 5000 ms and a reload of 800 ms give
    // 0.16, shown as 16.0% and within 0.2.
    std::printf("  Import Folder %s; the list reload after it %s, adding %s (goal: at most 20%%: %s)\n",
                show(import, "%.0f ms").c_str(), show(reload, "%.1f ms").c_str(),
                show(reload / import * 100, "%.1f%%").c_str(), benchsummary::goals().judge("the list reload after Import Folder at most 20% of the import", benchsummary::verdict(reload / import, 0.2)).c_str());
    // Both limits belong to one goal: 6 ms against a scan of 2.5 ms gives a ratio of 2.4 and meets
    // both, while against a scan of 1.5 ms the ratio is 4 and misses the second.
    std::printf("  one filter keystroke %s (goal: under 16 ms); case-blind scan of folded texts %s; ratio %s "
                "(goal: within 3): %s\n",
                show(keystroke, "%.2f ms").c_str(), show(scan, "%.2f ms").c_str(), show(keystroke / scan, "%.2f").c_str(),
                benchsummary::goals().judge("filter keystroke under 16 ms and within 3x the scan", benchsummary::verdict({{keystroke, 16.0}, {keystroke / scan, 3.0}})).c_str());
    std::printf("noise floor: a 1 ms sleep overshoots by %.3f ms at the 99th percentile in this run\n", noise);
    return benchsummary::finish();
}
