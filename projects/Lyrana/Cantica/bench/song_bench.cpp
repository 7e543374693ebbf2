// Transposing and deep-copying a 200-song set, measured beside a plain copy of the same texts
// (what any copy of the data must at least cost). Goal: under 1 ms per song.
#include <Cantica/song.h>

#include "benchsummaries.h"

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <benchsummary.h>
#include <goals.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace cantica;

namespace {

constexpr int kSongCount = 200;
const char* const kChords[] = {"G", "D/F#", "Em7", "Cmaj7", "Am", "Bb/D", "F#m7b5", "Esus4"};

std::vector<Song> makeSongSet()
{
    std::vector<Song> songs(kSongCount);
    int chordIndex = 0;
    for (int s = 0; s < kSongCount; ++s) {
        Song& song = songs[static_cast<size_t>(s)];
        song.generateUUID();
        song.info().setTitle(vell::VLString::format("Song %d", s));
        song.info().setKey("G");
        song.info().setAuthor("Composer");
        song.info().setAttribute("tempo", 90 + s % 40);
        for (int sectionIndex = 0; sectionIndex < 6; ++sectionIndex) {
            auto section = std::make_unique<SongSection>(sectionIndex % 2 == 0 ? 1 : 2);
            for (int l = 0; l < 4; ++l) {
                auto line = std::make_unique<SongLine>();
                line->setText("Sing to the Lord a new song, all the earth rejoice");
                for (int offset = 0; offset < 40; offset += 10)
                    line->addChord(SongChord(kChords[chordIndex++ % 8], offset));
                section->addLine(std::move(line));
            }
            song.addSection(std::move(section));
        }
        song.generateSectionIDs();
    }
    return songs;
}

// The same content as flat texts: one title, key and UUID per song, each line's text and its
// chord names.
std::vector<std::vector<std::u16string>> flatten(const std::vector<Song>& songs)
{
    std::vector<std::vector<std::u16string>> flat;
    for (const Song& song : songs) {
        std::vector<std::u16string> texts{song.uuid().utf16(), song.info().title().utf16(),
                                          song.info().keyName().utf16()};
        for (int s = 0; s < song.getSectionCount(); ++s) {
            const SongSection& section = *song.getSection(s);
            texts.push_back(section.id().utf16());
            for (int l = 0; l < section.getLineCount(); ++l) {
                const SongLine& line = *section.getLine(l);
                texts.push_back(line.text().utf16());
                for (int c = 0; c < line.getChordCount(); ++c)
                    texts.push_back(line.getChord(c)->toString().utf16());
            }
        }
        flat.push_back(std::move(texts));
    }
    return flat;
}

void TransposeAndCopySongSet(benchmark::State& state)
{
    std::vector<Song> songs = makeSongSet();
    int step = 1;
    for (auto _ : state) {
        std::vector<Song> copies;
        copies.reserve(songs.size());
        for (Song& song : songs) {
            song.transpose(step);
            copies.push_back(song);
        }
        step = -step;
        benchmark::DoNotOptimize(copies.data());
    }
    state.counters["songs"] = kSongCount;
}
BENCHMARK(TransposeAndCopySongSet)->Unit(benchmark::kMicrosecond);

void PlainCopyOfSameData(benchmark::State& state)
{
    const auto flat = flatten(makeSongSet());
    for (auto _ : state) {
        auto copy = flat;
        benchmark::DoNotOptimize(copy.data());
    }
    state.counters["songs"] = kSongCount;
}
BENCHMARK(PlainCopyOfSameData)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (runSongDatabaseChild(argv[1]) || runNewSongsChild(argv[1])))
        return 0;
    benchsummary::initialize(&argc, argv);
    benchsummary::Collector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    if (benchsummary::listing()) {
        benchsummary::listCases(songDatabaseSummaryCaseNames());
        benchsummary::listCases(newSongsSummaryCaseNames());
        benchmark::Shutdown();
        return 0;
    }
    const double noise = benchsummary::sleepOvershootP99Ms();
    benchmark::Shutdown();

    using benchsummary::show;
    const auto model = results.us("TransposeAndCopySongSet") / kSongCount;
    const auto plain = results.us("PlainCopyOfSameData") / kSongCount;
    std::printf("median CPU time over the repetitions:\n");
    std::printf("transpose and copy: %s per song (goal: under 1000 us: %s)\n", show(model, "%.2f us").c_str(),
                benchsummary::goals().judge("transpose and copy under 1000 us per song", benchsummary::verdict(model, 1000.0)).c_str());
    std::printf("plain copy of the same texts: %s per song; ratio %s\n", show(plain, "%.2f us").c_str(),
                show(model / plain, "%.1f").c_str());
    printSongDatabaseSummary(results);
    std::string program(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", program.data(), program.size() - 1);
    program.resize(length > 0 ? static_cast<size_t>(length) : 0);
    printSongDatabaseColdSummary(program);
    printNewSongsSummary(program);
    std::printf("noise floor: a 1 ms sleep overshoots by %.3f ms at the 99th percentile in this run\n", noise);
    return benchsummary::finish();
}
