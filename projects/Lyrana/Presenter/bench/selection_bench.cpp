// Song search in the song selection view: a 10-letter filter typed key by key over 10,000 songs
// (30,000 texts), beside a plain case-blind substring scan of the same texts in the same run.
#include <Presenter/selection/songlist.h>

#include <Cantica/songdatabase.h>

#include "benchsummary.h"
#include "goals.h"

#include <algorithm>
#include <cstdio>
#include <random>

using presenter::SongList;
using vell::VLString;

namespace {

constexpr int kSongs = 10000;
constexpr const char* kTyped = "amazing gr"; // ten keystrokes

struct SongTexts {
    SongTexts()
    {
        static const char* const words[] = {"amazing", "grace", "holy", "lord", "come", "faithful", "glory",
                                            "praise", "king", "heart", "light", "great", "God", "love",
                                            "mercy", "shepherd", "night", "joy", "Spirit", "river", "Zion",
                                            "crown", "blessed", "morning", "song", "wonder", "cross"};
        std::mt19937 random(2024);
        auto phrase = [&](int count) {
            std::string text;
            for (int i = 0; i < count; ++i) {
                if (i > 0)
                    text += ' ';
                text += words[random() % std::size(words)];
            }
            return VLString(text);
        };
        files.reserve(kSongs);
        for (int s = 0; s < kSongs; ++s) {
            files.push_back(std::make_unique<cantica::SongDBFileEntry>(database));
            cantica::SongDBFileEntry* file = files.back().get();
            texts.push_back(std::make_unique<cantica::SongDBTextEntry>(file, 0, phrase(3)));
            texts.push_back(std::make_unique<cantica::SongDBTextEntry>(file, 1, phrase(6)));
            texts.push_back(std::make_unique<cantica::SongDBTextEntry>(file, 2, phrase(4)));
        }
        for (const auto& text : texts)
            list.push_back(text.get());
        // The database's list is sorted by its texts without blanks and case.
        std::stable_sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->sortsBefore(*b); });
    }

    cantica::SongDatabase database;
    std::vector<std::unique_ptr<cantica::SongDBFileEntry>> files;
    std::vector<std::unique_ptr<cantica::SongDBTextEntry>> texts;
    std::vector<cantica::SongDBTextEntry*> list;
};

SongTexts& songTexts()
{
    static SongTexts texts;
    return texts;
}

int g_lastShown = 0;

// The view's filter: each key a pass over the full list that places every match by bisection.
void SongFilterTypedKeyByKey(benchmark::State& state)
{
    SongList list;
    list.reload(songTexts().list);
    for (auto _ : state) {
        state.PauseTiming();
        list.setFilter(VLString());
        state.ResumeTiming();
        for (const char* key = kTyped; *key; ++key)
            list.onChar(*key);
        benchmark::DoNotOptimize(list.shownCount());
    }
    g_lastShown = list.shownCount();
}
BENCHMARK(SongFilterTypedKeyByKey)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The peer: the same ten prefixes, each a case-blind substring scan of the same texts that
// collects the matches in list order.
void PlainScanOfSameTexts(benchmark::State& state)
{
    const auto& list = songTexts().list;
    std::vector<const cantica::SongDBTextEntry*> matches;
    matches.reserve(list.size());
    for (auto _ : state) {
        const std::string typed = kTyped;
        for (size_t length = 1; length <= typed.size(); ++length) {
            const std::u16string folded = cantica::SongDBTextEntry::foldCase(VLString(typed.substr(0, length)).utf16());
            matches.clear();
            for (const cantica::SongDBTextEntry* text : list)
                if (text->foldedBareText().find(folded) != std::u16string::npos)
                    matches.push_back(text);
        }
        benchmark::DoNotOptimize(matches.data());
    }
}
BENCHMARK(PlainScanOfSameTexts)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

void printSelectionSummary(const benchsummary::Collector& results)
{
    const double keys = double(std::char_traits<char>::length(kTyped));
    const auto filter = results.ms("SongFilterTypedKeyByKey") / keys;
    const auto scan = results.ms("PlainScanOfSameTexts") / keys;
    if (!filter.ran() && !scan.ran())
        return;
    std::printf("\nSong search, median CPU time per keystroke, %d songs (%zu texts), \"%s\" typed key by key "
                "(%d texts shown at the end):\n",
                kSongs, songTexts().list.size(), kTyped, g_lastShown);
    std::printf("  view filter: %s; plain scan of the same texts: %s; ratio %s "
                "(goal: under 5 ms, within 2x the scan: %s)\n",
                benchsummary::show(filter, "%.3f ms").c_str(), benchsummary::show(scan, "%.3f ms").c_str(),
                benchsummary::show(filter / scan, "%.2f").c_str(),
                benchsummary::goals().judge("selection filter under 5 ms and within 2x the scan", benchsummary::verdict({{filter, 5.0}, {filter / scan, 2.0}})).c_str());
}
