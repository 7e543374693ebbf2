// The song database at 10,000 generated songs: (1) one keystroke of the selection views' typed
// filter over every text (through the database's search index), for filters of 1 to 10
// characters, beside a plain
// std::u16string::find scan over pre-folded copies of the same texts (goal: under 5 ms and at
// most 1.5 times the plain scan); (2) open with an up-to-date index beside reading that index
// with VLIniFile::load alone (goal: under 1 s and at most 3 times); (3) sorting the texts by
// their keys made once, beside a sort that makes the keys in every comparison. Every file is
// in the page cache (the runs are warm; the index and the folder listing are what open reads).
#include <Cantica/songdatabase.h>
#include <Cantica/songfiletype.h>
#include <Cantica/songsearch.h>

#include "benchsummaries.h"

#include <vellrt/vlinifile.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace cantica;

namespace {

namespace fs = std::filesystem;

constexpr int kSongCount = 10000;
const char* const kWords[] = {"holy", "grace", "amazing", "lord", "spirit", "glory", "praise", "king", "mercy",
                              "light", "river", "mountain", "heart", "faithful", "shepherd", "morning", "forever",
                              "worthy", "lamb", "crown", "Jesus", "savior", "thunder", "quiet", "wonder",
                              "hallelujah", "rejoice", "kingdom", "love", "everlasting", "Zion", "Ölberg"};
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];
// The typed filters: 1 to 10 characters of one phrase, as an operator types them.
const char* const kTyped = "holy grace";

std::string phrase(std::mt19937& random, int words)
{
    std::string text;
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            text += ' ';
        text += kWords[random() % kWordCount];
    }
    return text;
}

// The Song Files folder and its index, made once for the whole run.
class SongLibrary {
public:
    SongLibrary()
    {
        std::string pattern = (fs::temp_directory_path() / "cantica-songdb-bench-XXXXXX").string();
        m_folder = mkdtemp(pattern.data());
        fs::create_directories(m_folder / "Song Files");
        std::mt19937 random(7);
        for (int i = 0; i < kSongCount; ++i) {
            Song song;
            song.generateUUID();
            std::string title = phrase(random, 2 + static_cast<int>(random() % 3));
            title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
            song.info().setTitle(vell::VLString(title + (i % 5 == 0 ? " (Live)" : "")));
            song.info().setAuthor(u"Composer & Friends");
            song.info().setKey(u"G");
            if (i % 3 == 0)
                song.info().addIndex(vell::VLString(phrase(random, 3)));
            song.info().addCategory(u"Praise");
            auto verse = std::make_unique<SongSection>(1);
            for (int l = 0; l < 4; ++l) {
                auto line = std::make_unique<SongLine>();
                line->setText(vell::VLString(phrase(random, 6) + ","));
                verse->addLine(std::move(line));
            }
            song.addSection(std::move(verse));
            song.generateSectionIDs();
            // Written directly: the suite's atomic save flushes every file, which would make
            // building the library take minutes.
            std::ofstream(m_folder / "Song Files" / ("song " + std::to_string(i) + ".song"), std::ios::binary)
                << song.saveToText(kSongFileSong, true).toUtf8();
        }
        m_database.open(databaseDir()); // builds the index
        for (const SongDBTextEntry* entry : m_database.textEntries())
            m_folded.push_back(entry->foldedBareText());
    }
    ~SongLibrary()
    {
        m_database.close();
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    vell::VLString databaseDir() const { return vell::VLString(m_folder.string()); }
    vell::VLString indexPath() const { return m_database.indexPath(); }
    const SongDatabase& database() const { return m_database; }
    const std::vector<std::u16string>& folded() const { return m_folded; }

private:
    fs::path m_folder;
    SongDatabase m_database;
    std::vector<std::u16string> m_folded;
};

SongLibrary& library()
{
    static SongLibrary instance;
    return instance;
}

void FilterKeystroke(benchmark::State& state)
{
    const SongDatabase& database = library().database();
    const vell::VLString typed = vell::VLString(std::string(kTyped, static_cast<size_t>(state.range(0))));
    size_t matches = 0;
    for (auto _ : state) {
        SongTextFilter filter(typed);
        std::vector<SongDBTextEntry*> shown = filterTextEntries(database, filter);
        matches = shown.size();
        benchmark::DoNotOptimize(shown.data());
    }
    state.counters["texts"] = static_cast<double>(database.textEntries().size());
    state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(FilterKeystroke)->DenseRange(1, 10)->Unit(benchmark::kMillisecond);

// What the database spends once after its list changed (open, import, reload, removal) to
// make the filter's buffer.
void BuildSearchIndex(benchmark::State& state)
{
    const std::vector<SongDBTextEntry*>& texts = library().database().textEntries();
    for (auto _ : state) {
        SongSearchIndex index(texts);
        benchmark::DoNotOptimize(index.size());
    }
}
BENCHMARK(BuildSearchIndex)->Unit(benchmark::kMillisecond);

// The peer: the least a containment filter can cost, a find over folded copies made beforehand.
void PlainFindScan(benchmark::State& state)
{
    const std::vector<std::u16string>& folded = library().folded();
    std::u16string needle = SongDBTextEntry::foldCase(
        vell::VLString(std::string(kTyped, static_cast<size_t>(state.range(0)))).utf16());
    for (auto _ : state) {
        std::vector<const std::u16string*> shown;
        for (const std::u16string& text : folded)
            if (text.find(needle) != std::u16string::npos)
                shown.push_back(&text);
        benchmark::DoNotOptimize(shown.data());
    }
}
BENCHMARK(PlainFindScan)->DenseRange(1, 10)->Unit(benchmark::kMillisecond);

void OpenWithUpToDateIndex(benchmark::State& state)
{
    const vell::VLString folder = library().databaseDir();
    int files = 0;
    for (auto _ : state) {
        auto database = std::make_unique<SongDatabase>();
        database->open(folder);
        files = database->fileCount();
        state.PauseTiming();
        database.reset(); // closing is not part of an open
        state.ResumeTiming();
    }
    state.counters["songs"] = files;
}
BENCHMARK(OpenWithUpToDateIndex)->Unit(benchmark::kMillisecond);

void IniLoadOfTheIndex(benchmark::State& state)
{
    const vell::VLString index = library().indexPath();
    for (auto _ : state) {
        vell::VLIniFile ini;
        ini.load(index);
        benchmark::DoNotOptimize(ini.isChanged());
    }
}
BENCHMARK(IniLoadOfTheIndex)->Unit(benchmark::kMillisecond);

std::vector<SongDBTextEntry*> shuffledTexts()
{
    std::vector<SongDBTextEntry*> texts = library().database().textEntries();
    std::shuffle(texts.begin(), texts.end(), std::mt19937(11));
    return texts;
}

void SortTextsByKeys(benchmark::State& state)
{
    const std::vector<SongDBTextEntry*> shuffled = shuffledTexts();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<SongDBTextEntry*> texts = shuffled;
        state.ResumeTiming();
        std::stable_sort(texts.begin(), texts.end(),
                         [](const SongDBTextEntry* a, const SongDBTextEntry* b) { return a->sortsBefore(*b); });
        benchmark::DoNotOptimize(texts.data());
    }
}
BENCHMARK(SortTextsByKeys)->Unit(benchmark::kMillisecond);

void SortTextsMakingKeysPerComparison(benchmark::State& state)
{
    const std::vector<SongDBTextEntry*> shuffled = shuffledTexts();
    auto withoutBlanks = [](const vell::VLString& text) {
        vell::VLString copy = text;
        return copy.replace(" ", "");
    };
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<SongDBTextEntry*> texts = shuffled;
        state.ResumeTiming();
        std::stable_sort(texts.begin(), texts.end(), [&](const SongDBTextEntry* a, const SongDBTextEntry* b) {
            return withoutBlanks(a->text()).compareNoCase(withoutBlanks(b->text())) < 0;
        });
        benchmark::DoNotOptimize(texts.data());
    }
}
BENCHMARK(SortTextsMakingKeysPerComparison)->Unit(benchmark::kMillisecond);

} // namespace

void printSongDatabaseSummary(const benchsummary::Collector& results)
{
    const double open = results.medianMs("OpenWithUpToDateIndex");
    const double ini = results.medianMs("IniLoadOfTheIndex");
    if (open <= 0.0 || ini <= 0.0)
        return;
    std::printf("song database, %d songs, median CPU time over the repetitions (warm page cache):\n", kSongCount);
    for (int n = 1; n <= 10; ++n) {
        const double filter = results.medianMs("FilterKeystroke/" + std::to_string(n));
        const double plain = results.medianMs("PlainFindScan/" + std::to_string(n));
        std::printf("  filter of %2d characters: %.3f ms per keystroke (goal: under 5 ms); plain find scan "
                    "%.3f ms; ratio %.2f (goal: at most 1.5)\n",
                    n, filter, plain, plain > 0.0 ? filter / plain : 0.0);
    }
    std::printf("  open with an up-to-date index: %.1f ms (goal: under 1000 ms); VLIniFile::load of the index "
                "%.1f ms; ratio %.2f (goal: at most 3)\n",
                open, ini, open / ini);
    std::printf("  making the filter's buffer once after each change of the list: %.2f ms\n",
                results.medianMs("BuildSearchIndex"));
    const double sorted = results.medianMs("SortTextsByKeys");
    const double naive = results.medianMs("SortTextsMakingKeysPerComparison");
    std::printf("  sort of the texts by keys made once: %.2f ms; making the keys in every comparison %.2f ms\n",
                sorted, naive);
}
