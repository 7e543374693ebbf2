// The song database at 10,000 generated songs: (1) one keystroke of the selection views' typed
// filter over every text (through the database's search index), for filters of 1 to 10
// characters, beside a plain
// std::u16string::find scan over pre-folded copies of the same texts (goal: under 5 ms and at
// most 1.5 times the plain scan); (2) open with an up-to-date index (goal: under 1 s) beside
// what every open must do at least, reading that index with VLIniFile::load and looking at each
// file of the song folder (one directory read and one stat per name: how an open finds the
// files that changed, came or went) (goal: at most 3 times), and beside the index's load alone
// (no goal: an open also checks each section's seal, makes each song's entry and texts, stats
// each file and sorts the texts, about four times what the load costs); (3) sorting the texts by
// their keys made once, beside a sort that makes the keys in every comparison. Every file is
// in the page cache (the runs are warm; the index and the folder listing are what open reads).
// Cold cases run in new processes, as a program's start does, at 10,000 and 50,000 songs: the
// first open with its search index (goals: under 0.5 s and 2.5 s) beside the peer, a new
// process that only reads the index's bytes, and the first keystroke after it (goal: under
// 5 ms); every keystroke of typed filters at 50,000 songs (goal: each
// under 5 ms); and the memory an open leaves held, of a folder without index beside one with.
// These are named "cold-open/10000", "cold-open-process/50000", "read-index/...",
// "cold-keystroke/...", "keystrokes/50000", "memory-open/10000" and "memory-first-open/10000"
// for --benchmark_filter, which runs only the cases it names, and --benchmark_list_tests lists
// them with the library's own; a case that did not run prints as not run, and so does every case
// of a library that could not be made (a read-only or full temporary folder).
#include <Cantica/songdatabase.h>
#include <Cantica/songfiletype.h>
#include <Cantica/songsearch.h>

#include "benchsummaries.h"

#include <scratchfolder.h>
#include <vellrt/vlinifile.h>

#include <benchmark/benchmark.h>
#include <goals.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <tuple>

#include <dirent.h>
#include <sys/stat.h>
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

// The Song Files folder and its index, made once for the whole run; the cases on it do not run
// when it could not be made whole.
class SongLibrary {
public:
    explicit SongLibrary(int songCount = kSongCount)
    {
        std::error_code error;
        if (m_folder.filled() && !fs::create_directories(m_folder.path() / "Song Files", error))
            m_folder.fail("the song folder could not be made: " + error.message());
        std::mt19937 random(7);
        for (int i = 0; i < songCount && m_folder.filled(); ++i) {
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
            m_folder.write(fs::path("Song Files") / ("song " + std::to_string(i) + ".song"),
                           song.saveToText(kSongFileSong, XmlProlog::write).toUtf8());
        }
        if (!m_folder.filled())
            return;
        m_database.open(databaseDir()); // builds the index
        if (m_database.fileCount() != songCount || !fs::is_regular_file(m_database.indexPath().toUtf8(), error))
            m_folder.fail("the song database did not index every song");
        for (const SongDBTextEntry* entry : m_database.textEntries())
            m_folded.push_back(entry->foldedBareText());
    }
    ~SongLibrary() { m_database.close(); }

    // Whether the library was made whole; else its cases must not run.
    bool made() const { return m_folder.filled(); }
    // True when the case may measure the library; else the case is reported as failed.
    bool usableFor(benchmark::State& state) const { return m_folder.usableFor(state); }
    vell::VLString databaseDir() const { return vell::VLString(m_folder.path().string()); }
    vell::VLString indexPath() const { return m_database.indexPath(); }
    const SongDatabase& database() const { return m_database; }
    const std::vector<std::u16string>& folded() const { return m_folded; }

private:
    benchsummary::ScratchFolder m_folder{"cantica-songdb-bench"};
    SongDatabase m_database;
    std::vector<std::u16string> m_folded;
};

SongLibrary& library()
{
    static SongLibrary instance;
    return instance;
}

constexpr int kLargeSongCount = 50000;

SongLibrary& largeLibrary()
{
    static SongLibrary instance(kLargeSongCount);
    return instance;
}

// Every keystroke of typing each phrase and taking it back, one CPU time each, at 50,000 songs.
std::vector<double> keystrokesAtLargeLibrary()
{
    const SongDatabase& database = largeLibrary().database();
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        for (const char* phrase : {"holy grace", "amazing", "lord of all", "zion", "\xC3\x96lberg", "kingdom come"}) {
            const std::string typed(phrase);
            std::vector<size_t> lengths;
            for (size_t n = 1; n <= typed.size(); ++n)
                lengths.push_back(n);
            for (size_t n = typed.size(); n-- > 1;)
                lengths.push_back(n);
            for (size_t n : lengths) {
                const double start = benchsummary::processCpuMs();
                std::vector<SongDBTextEntry*> shown = filterTextEntries(database, SongTextFilter(vell::VLString(typed.substr(0, n))));
                benchmark::DoNotOptimize(shown.data());
                times.push_back(benchsummary::processCpuMs() - start);
            }
        }
    }
    std::sort(times.begin(), times.end());
    return times;
}

// Resident memory of the process now, in MiB.
double residentMiB()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// The n-th character typed: the filter of n - 1 characters was answered just before (outside
// the measure), and nothing else (a filter that no text holds makes the index forget the
// filters typed before, so the first character is looked for in every text).
void FilterKeystroke(benchmark::State& state)
{
    if (!library().usableFor(state))
        return;
    const SongDatabase& database = library().database();
    const size_t length = static_cast<size_t>(state.range(0));
    const vell::VLString typed = vell::VLString(std::string(kTyped, length));
    const SongTextFilter before(vell::VLString(std::string(kTyped, length - 1)));
    const SongTextFilter nothing(vell::VLString(u"\uFFFF"));
    size_t matches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        filterTextEntries(database, nothing);
        filterTextEntries(database, before);
        state.ResumeTiming();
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
    if (!library().usableFor(state))
        return;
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
    if (!library().usableFor(state))
        return;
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
    if (!library().usableFor(state))
        return;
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
    if (!library().usableFor(state))
        return;
    const vell::VLString index = library().indexPath();
    for (auto _ : state) {
        vell::VLIniFile ini;
        ini.load(index);
        benchmark::DoNotOptimize(ini.isChanged());
    }
}
BENCHMARK(IniLoadOfTheIndex)->Unit(benchmark::kMillisecond);

// The floor of an open: the index's load, and one directory read of the song folder with one
// stat per name, as the open lists it.
void IndexLoadAndFolderListing(benchmark::State& state)
{
    if (!library().usableFor(state))
        return;
    const vell::VLString index = library().indexPath();
    const std::string folder = (fs::path(library().databaseDir().toUtf8()) / "Song Files").string();
    size_t regular = 0;
    for (auto _ : state) {
        vell::VLIniFile ini;
        ini.load(index);
        benchmark::DoNotOptimize(ini.isChanged());
        regular = 0;
        DIR* directory = ::opendir(folder.c_str());
        if (!directory) {
            state.SkipWithError("the song folder cannot be listed");
            break;
        }
        while (const dirent* item = ::readdir(directory)) {
            struct stat status;
            regular += ::fstatat(::dirfd(directory), item->d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
        }
        ::closedir(directory);
    }
    state.counters["files"] = static_cast<double>(regular);
}
BENCHMARK(IndexLoadAndFolderListing)->Unit(benchmark::kMillisecond);

std::vector<SongDBTextEntry*> shuffledTexts()
{
    std::vector<SongDBTextEntry*> texts = library().database().textEntries();
    std::shuffle(texts.begin(), texts.end(), std::mt19937(11));
    return texts;
}

void SortTextsByKeys(benchmark::State& state)
{
    if (!library().usableFor(state))
        return;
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
    if (!library().usableFor(state))
        return;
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

// The child processes' cases: each prints one number (CPU milliseconds or MiB) and ends.
// --cold-open=DIR: the open alone; --cold-open-process=DIR: the whole process (its start and
// loading included) up to the end of the open; --read-index=DIR: the peer, a process that
// reads the same index bytes and does nothing else (its start and loading included);
// --cold-keystroke=DIR; --memory-open=DIR, --memory-first-open=DIR (the index is removed
// first, outside the measure). 0 when the argument is none of them, else 1 + the exit status.
int runSongDatabaseChild(const std::string& arg)
{
    auto value = [&arg](const char* prefix) -> std::string {
        const std::string start = std::string(prefix) + "=";
        return arg.rfind(start, 0) == 0 ? arg.substr(start.size()) : std::string();
    };
    if (std::string dir = value("--cold-open"); !dir.empty()) {
        const double start = benchsummary::processCpuMs();
        SongDatabase database;
        database.open(vell::VLString(dir));
        benchmark::DoNotOptimize(database.searchIndex().size());
        std::printf("%.3f\n", benchsummary::processCpuMs() - start);
        return 1;
    }
    if (std::string dir = value("--cold-open-process"); !dir.empty()) {
        SongDatabase database;
        database.open(vell::VLString(dir));
        benchmark::DoNotOptimize(database.searchIndex().size());
        std::printf("%.3f\n", benchsummary::processCpuMs());
        return 1;
    }
    if (std::string dir = value("--read-index"); !dir.empty()) {
        std::string bytes;
        if (FILE* index = std::fopen((fs::path(dir) / SongDatabase::indexFileName().toUtf8()).c_str(), "rb")) {
            char buffer[65536];
            for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, index)) > 0;)
                bytes.append(buffer, got);
            std::fclose(index);
        }
        benchmark::DoNotOptimize(bytes.data());
        std::printf("%.3f\n", bytes.empty() ? -1.0 : benchsummary::processCpuMs());
        return 1;
    }
    if (std::string dir = value("--cold-keystroke"); !dir.empty()) {
        SongDatabase database;
        database.open(vell::VLString(dir));
        const double start = benchsummary::processCpuMs();
        std::vector<SongDBTextEntry*> shown = filterTextEntries(database, SongTextFilter(vell::VLString("h")));
        const double ms = benchsummary::processCpuMs() - start;
        std::printf("%.3f\n", shown.empty() ? -1.0 : std::max(ms, 0.001));
        return 1;
    }
    const std::string memoryDir = value("--memory-open");
    const std::string firstDir = value("--memory-first-open");
    if (!memoryDir.empty() || !firstDir.empty()) {
        const std::string dir = firstDir.empty() ? memoryDir : firstDir;
        if (!firstDir.empty())
            std::remove((fs::path(dir) / SongDatabase::indexFileName().toUtf8()).c_str());
        const double before = residentMiB();
        SongDatabase database;
        database.open(vell::VLString(dir));
        benchmark::DoNotOptimize(database.searchIndex().size());
        std::printf("%.3f\n", std::max(0.001, residentMiB() - before));
        return 1;
    }
    return 0;
}

namespace {

// The child cases, each named for the filter and run with its argument: the medians, run in
// turns (one process of each case, then the next round), so that a change in the machine's load
// moves every case alike. A case the filter leaves out starts no process; it, and a case whose
// process failed or said its result does not count, has no figure.
std::vector<benchsummary::Figure> interleavedChildMediansMs(
    const std::string& program, const std::vector<std::pair<std::string, std::string>>& cases, int processes)
{
    std::vector<std::vector<double>> values(cases.size());
    std::vector<bool> counts(cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        counts[i] = benchsummary::selected(cases[i].first);
    for (int round = 0; round < processes; ++round)
        for (size_t i = 0; i < cases.size(); ++i) {
            if (!counts[i])
                continue;
            const double value = benchsummary::runChild(program, cases[i].second);
            counts[i] = value > 0;
            values[i].push_back(value);
        }
    std::vector<benchsummary::Figure> medians;
    for (size_t i = 0; i < cases.size(); ++i)
        medians.push_back(counts[i] ? benchsummary::median(values[i]) : benchsummary::Figure());
    return medians;
}

// The cases in new processes of one library, named "<argument>/<songs>" for the filter
// ("cold-open/10000"); the memory cases are measured at kSongCount, the keystrokes ("keystrokes")
// at kLargeSongCount.
const char* const kColdKinds[] = {"cold-open", "cold-open-process", "read-index", "cold-keystroke"};
const char* const kMemoryKinds[] = {"memory-open", "memory-first-open"};
const char* const kKeystrokesKind = "keystrokes";

std::string caseName(const std::string& kind, int songs)
{
    return kind + '/' + std::to_string(songs);
}

// The machine's load average over the last minute.
double loadAverage()
{
    double load = 0.0;
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = 0.0;
        std::fclose(file);
    }
    return load;
}

} // namespace

void printSongDatabaseColdSummary(const std::string& program)
{
    using benchsummary::Figure;
    using benchsummary::selected;
    using benchsummary::show;
    constexpr int kProcesses = 7;
    const double loadBefore = loadAverage();
    // A library is made only when one of its cases runs.
    const auto coldCases = [&program](int songs, SongLibrary& (*libraryOf)()) {
        if (std::none_of(std::begin(kColdKinds), std::end(kColdKinds),
                         [&](const char* kind) { return selected(caseName(kind, songs)); }) ||
            !libraryOf().made())
            return std::vector<Figure>(std::size(kColdKinds));
        const std::string dir = libraryOf().databaseDir().toUtf8();
        std::vector<std::pair<std::string, std::string>> cases;
        for (const std::string kind : kColdKinds)
            cases.emplace_back(caseName(kind, songs), "--" + kind + "=" + dir);
        return interleavedChildMediansMs(program, cases, kProcesses);
    };
    const std::vector<Figure> cold10 = coldCases(kSongCount, library);
    const std::vector<Figure> cold50 = coldCases(kLargeSongCount, largeLibrary);
    std::printf("song database in new processes (cold: a new process each, the files in the page cache; median CPU "
                "time of %d processes per case, the cases in turns; load average %.1f before, %.1f after):\n",
                kProcesses, loadBefore, loadAverage());
    for (const auto& [songs, cold, goal] : {std::tuple{kSongCount, cold10, 500}, std::tuple{kLargeSongCount, cold50, 2500}}) {
        std::printf("  first open with its search index, %d songs: %s (goal: under %d ms: %s); first keystroke %s "
                    "(goal: under 5 ms: %s)\n", songs, show(cold[0], "%.1f ms").c_str(), goal,
                    benchsummary::goals().judge("first open with its search index, " + std::to_string(songs) + " songs, under " + std::to_string(goal) + " ms", benchsummary::verdict(cold[0], goal)).c_str(), show(cold[3], "%.3f ms").c_str(),
                    benchsummary::goals().judge("first keystroke after the open, " + std::to_string(songs) + " songs, under 5 ms", benchsummary::verdict(cold[3], 5.0)).c_str());
        std::printf("    the whole process up to the end of the open %s; peer: a process that only reads the "
                    "same index bytes %s; ratio %s\n", show(cold[1], "%.1f ms").c_str(), show(cold[2], "%.1f ms").c_str(),
                    show(cold[1] / cold[2], "%.2f").c_str());
    }
    if (selected(caseName(kKeystrokesKind, kLargeSongCount)) && largeLibrary().made()) {
        const std::vector<double> keys = keystrokesAtLargeLibrary();
        std::printf("  %zu keystrokes of typed filters at %d songs (warm): median %.3f ms, 99th percentile %.3f ms, "
                    "worst %.3f ms (goal: every one under 5 ms: %s)\n", keys.size(), kLargeSongCount,
                    keys[keys.size() / 2], keys[keys.size() * 99 / 100], keys.back(),
                    benchsummary::goals().judge("every keystroke of typed filters at " + std::to_string(kLargeSongCount) + " songs under 5 ms", benchsummary::verdict(keys.back(), 5.0)).c_str());
    } else {
        // Asked for, the case failed when its library could not be made.
        const std::string verdict = benchsummary::withoutFigures(caseName(kKeystrokesKind, kLargeSongCount));
        std::printf("  keystrokes of typed filters at %d songs (warm): %s\n", kLargeSongCount,
                    verdict == "missed" ? benchsummary::kFailed : benchsummary::kNotRun);
        benchsummary::goals().judge("every keystroke of typed filters at " + std::to_string(kLargeSongCount) + " songs under 5 ms",
                                    verdict);
    }
    const auto memory = [&program](const std::string& kind) {
        const std::string name = caseName(kind, kSongCount);
        return selected(name) && library().made()
                   ? benchsummary::childCase(name, program, "--" + kind + "=" + library().databaseDir().toUtf8(), 3)
                   : Figure();
    };
    const Figure heldWith = memory(kMemoryKinds[0]);
    const Figure heldFirst = memory(kMemoryKinds[1]);
    std::printf("  memory held after an open of %d songs (median of 3 processes): %s without an index (first open), "
                "%s with one; ratio %s (goal: at most 1.5: %s)\n", kSongCount, show(heldFirst, "%.1f MiB").c_str(),
                show(heldWith, "%.1f MiB").c_str(), show(heldFirst / heldWith, "%.2f").c_str(),
                benchsummary::goals().judge("memory held after a first open at most 1.5x with an index", benchsummary::verdict(heldFirst / heldWith, 1.5)).c_str());
}

std::vector<std::string> songDatabaseSummaryCaseNames()
{
    std::vector<std::string> names;
    for (const int songs : {kSongCount, kLargeSongCount})
        for (const char* kind : kColdKinds)
            names.push_back(caseName(kind, songs));
    names.push_back(caseName(kKeystrokesKind, kLargeSongCount));
    for (const char* kind : kMemoryKinds)
        names.push_back(caseName(kind, kSongCount));
    return names;
}

void printSongDatabaseSummary(const benchsummary::Collector& results)
{
    using benchsummary::show;
    const auto open = results.ms("OpenWithUpToDateIndex");
    const auto ini = results.ms("IniLoadOfTheIndex");
    std::printf("song database, %d songs, median CPU time over the repetitions (warm page cache):\n", kSongCount);
    for (int n = 1; n <= 10; ++n) {
        const auto filter = results.ms("FilterKeystroke/" + std::to_string(n));
        const auto plain = results.ms("PlainFindScan/" + std::to_string(n));
        std::printf("  filter of %2d characters: %s per keystroke (goal: under 5 ms); plain find scan %s; ratio %s "
                    "(goal: at most 1.5): %s\n",
                    n, show(filter, "%.3f ms").c_str(), show(plain, "%.3f ms").c_str(), show(filter / plain, "%.2f").c_str(),
                    benchsummary::goals().judge("filter of " + std::to_string(n) + " characters under 5 ms and at most 1.5x the plain scan", benchsummary::verdict({{filter, 5.0}, {filter / plain, 1.5}})).c_str());
    }
    const auto floor = results.ms("IndexLoadAndFolderListing");
    std::printf("  warm open with an up-to-date index (opened again and again in one process): %s (goal: under "
                "1000 ms); reading the index and stating each song file, the least an open does: %s; ratio %s (goal: "
                "at most 3): %s\n",
                show(open, "%.1f ms").c_str(), show(floor, "%.1f ms").c_str(), show(open / floor, "%.2f").c_str(),
                benchsummary::goals().judge("warm open under 1000 ms and at most 3x the index and folder listing", benchsummary::verdict({{open, 1000.0}, {open / floor, 3.0}})).c_str());
    std::printf("    VLIniFile::load of the index alone %s; ratio %s\n", show(ini, "%.1f ms").c_str(),
                show(open / ini, "%.2f").c_str());
    std::printf("  making the filter's buffer once after each change of the list: %s\n",
                show(results.ms("BuildSearchIndex"), "%.2f ms").c_str());
    std::printf("  sort of the texts by keys made once: %s; making the keys in every comparison %s\n",
                show(results.ms("SortTextsByKeys"), "%.2f ms").c_str(),
                show(results.ms("SortTextsMakingKeysPerComparison"), "%.2f ms").c_str());
}
