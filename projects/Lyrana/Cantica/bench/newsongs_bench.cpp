// Taking new songs into the song database: 1,000 songs that song editors left in the "New
// Songs" folder (their titles in pairs, as a hymn typed twice), taken in by the open of one
// program, and by three programs that open the database at once (each song claimed and
// imported by one of them). Each case runs in new processes, as a program's start does, on a
// fresh copy of the folder made outside the measure; the figure is the CPU time of the open
// (the three programs' together). The peer, in the same run: importing the same 1,000 files
// from a folder (SongDatabase::importFolder), which reads, checks and writes each song as a
// take-in does, without the claims and the look for an editor that still has a song open.
// Named "take-in/1000", "take-in-three/1000" and "import-folder/1000" for --benchmark_filter.
#include <Cantica/songdatabase.h>
#include <Cantica/songfiletype.h>
#include <Cantica/songimportreport.h>

#include "benchsummaries.h"

#include <scratchfolder.h>

#include <benchmark/benchmark.h>
#include <goals.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

using namespace cantica;

namespace {

namespace fs = std::filesystem;

constexpr int kNewSongCount = 1000;
constexpr int kRepetitions = 5;
const char* const kTakeIn = "take-in";
const char* const kTakeInThree = "take-in-three";
const char* const kImportFolder = "import-folder";

std::string caseName(const char* kind)
{
    return std::string(kind) + '/' + std::to_string(kNewSongCount);
}

// The songs as the editor leaves them, made once: "template/New Songs/tmp<n>.song".
class NewSongsTemplate {
public:
    NewSongsTemplate()
    {
        std::error_code error;
        if (m_folder.filled() && !fs::create_directories(m_folder.path() / "template" / "New Songs", error))
            m_folder.fail("the folder could not be made: " + error.message());
        for (int i = 0; i < kNewSongCount && m_folder.filled(); ++i) {
            Song song;
            song.generateUUID();
            song.info().setTitle(vell::VLString("Song of the morning " + std::to_string(i / 2)));
            auto verse = std::make_unique<SongSection>(1);
            for (int l = 0; l < 4; ++l) {
                auto line = std::make_unique<SongLine>();
                line->setText(vell::VLString("line " + std::to_string(l) + " of new song " + std::to_string(i)));
                verse->addLine(std::move(line));
            }
            song.addSection(std::move(verse));
            song.generateSectionIDs();
            m_folder.write(fs::path("template") / "New Songs" / ("tmp" + std::to_string(i) + ".song"),
                           song.saveToText(kSongFileSong, XmlProlog::write).toUtf8());
        }
    }

    bool made() const { return m_folder.filled(); }
    // A database folder of its own holding a copy of the new songs; empty when none was made.
    std::string freshDatabase()
    {
        const fs::path database = m_folder.path() / ("database-" + std::to_string(m_made++));
        std::error_code error;
        fs::create_directories(database / "Song Files", error);
        if (!error)
            fs::copy(m_folder.path() / "template" / "New Songs", database / "New Songs", error);
        return error ? std::string() : database.string();
    }
    // Removes a database folder made for one process.
    static void remove(const std::string& database)
    {
        std::error_code ignored;
        fs::remove_all(database, ignored);
    }

private:
    benchsummary::ScratchFolder m_folder{"cantica-newsongs-bench"};
    int m_made = 0;
};

// The CPU time of `processes` new processes that each run the case on the same copy at once,
// added up; none when one failed.
benchsummary::Figure atOnce(const std::string& program, const std::string& argument, const std::string& database,
                            int processes)
{
    std::vector<std::future<double>> running;
    for (int i = 0; i < processes; ++i)
        running.push_back(std::async(std::launch::async, [&] { return benchsummary::runChild(program, argument + "=" + database); }));
    double total = 0;
    bool counts = true;
    for (std::future<double>& result : running) {
        const double value = result.get();
        counts = counts && value > 0;
        total += value;
    }
    return counts ? benchsummary::Figure(total) : benchsummary::Figure();
}

} // namespace

int runNewSongsChild(const std::string& arg)
{
    const auto value = [&arg](const char* kind) {
        const std::string start = std::string("--") + kind + "=";
        return arg.rfind(start, 0) == 0 ? arg.substr(start.size()) : std::string();
    };
    if (const std::string dir = value(kTakeIn); !dir.empty()) {
        const double start = benchsummary::processCpuMs();
        SongDatabase database;
        database.open(vell::VLString(dir));
        const double ms = benchsummary::processCpuMs() - start;
        std::printf("%.3f\n", ms);
        return 1;
    }
    if (const std::string dir = value(kImportFolder); !dir.empty()) {
        SongDatabase database;
        // The songs are moved aside first, so that the open does not take them in itself.
        std::error_code error;
        fs::rename(fs::path(dir) / "New Songs", fs::path(dir) / "import", error);
        database.open(vell::VLString(dir));
        const double start = benchsummary::processCpuMs();
        SongImportReport report;
        database.importFolder(vell::VLString((fs::path(dir) / "import").string()), &report);
        database.flush();
        const double ms = benchsummary::processCpuMs() - start;
        std::printf("%.3f\n", error || report.imported != kNewSongCount ? -1.0 : ms);
        return 1;
    }
    return 0;
}

std::vector<std::string> newSongsSummaryCaseNames()
{
    return {caseName(kTakeIn), caseName(kTakeInThree), caseName(kImportFolder)};
}

void printNewSongsSummary(const std::string& program)
{
    using benchsummary::Figure;
    using benchsummary::show;
    std::vector<std::string> names = newSongsSummaryCaseNames();
    if (std::none_of(names.begin(), names.end(), [](const std::string& name) { return benchsummary::selected(name); })) {
        std::printf("taking in %d new songs: %s\n", kNewSongCount, benchsummary::kNotRun);
        return;
    }
    NewSongsTemplate songs;
    std::vector<double> alone, three, imported;
    bool failed = !songs.made();
    // The cases in turns, so that a change in the machine's load moves each alike.
    for (int round = 0; round < kRepetitions && !failed; ++round) {
        const struct {
            const char* kind;
            int processes;
            std::vector<double>& samples;
        } cases[] = {{kTakeIn, 1, alone}, {kTakeInThree, 3, three}, {kImportFolder, 1, imported}};
        for (const auto& test : cases) {
            if (!benchsummary::selected(caseName(test.kind)))
                continue;
            const std::string database = songs.freshDatabase();
            const char* argument = test.kind == kImportFolder ? kImportFolder : kTakeIn;
            const Figure figure = database.empty() ? Figure()
                                                   : atOnce(program, std::string("--") + argument, database, test.processes);
            NewSongsTemplate::remove(database);
            failed = failed || !figure.ran();
            test.samples.push_back(figure.value());
        }
    }
    const auto medianOf = [failed](const std::vector<double>& samples) {
        return failed ? Figure() : benchsummary::median(samples);
    };
    const Figure takeIn = medianOf(alone);
    const Figure takeInThree = medianOf(three);
    const Figure peer = medianOf(imported);
    std::printf("taking in %d new songs (titles in pairs; new processes on a fresh copy each, median CPU time of %d):\n",
                kNewSongCount, kRepetitions);
    // A take-in also looks, for each song, whether an editor still has it open (every process's
    // command line), which the import does not; three programs each look at every song, while
    // each song is imported by one of them.
    const std::string aloneVerdict = benchsummary::goals().judge(
        "taking in new songs at most 4x importing them", benchsummary::verdict(takeIn / peer, 4.0));
    const std::string threeVerdict = benchsummary::goals().judge(
        "three programs taking in at once at most 3x one", benchsummary::verdict(takeInThree / takeIn, 3.0));
    std::printf("  one program's open: %s; peer: importing the same files from a folder %s; ratio %s (goal: at most "
                "4: %s)\n", show(takeIn, "%.1f ms").c_str(), show(peer, "%.1f ms").c_str(),
                show(takeIn / peer, "%.2f").c_str(), aloneVerdict.c_str());
    std::printf("  three programs opening at once, together: %s; ratio to one program %s (goal: at most 3, each song "
                "imported by one of them: %s)\n", show(takeInThree, "%.1f ms").c_str(),
                show(takeInThree / takeIn, "%.2f").c_str(), threeVerdict.c_str());
}
