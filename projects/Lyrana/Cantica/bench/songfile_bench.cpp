// Loading song libraries: 2,000 generated ".song" files and 2,000 OpenSong files, each set
// measured beside reading the same files' bytes (what any loader must at least cost).
// Goal: 2,000 songs load in under 0.5 s on one core. Prints songs per second and the ratio.
// The cases do not run when the files could not be written (a read-only or full temporary
// folder).
#include <Cantica/song.h>
#include <Cantica/songfile.h>

#include <benchmark/benchmark.h>
#include <scratchfolder.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace cantica;

namespace {

constexpr int kSongCount = 2000;
// The literal 8 in makeSong's chord index is this array's length; change both together.
const char* const kChords[] = {"G", "D/F#", "Em7", "Cmaj7", "Am", "Bb/D", "F#m7b5", "Esus4"};

// A folder of generated songs that lives for the whole run.
class SongLibrary {
public:
    SongLibrary()
    {
        // The loop ends early once the folder no longer reports itself filled, so the path lists
        // may hold fewer than kSongCount entries. Both cases ask usableFor before they touch the
        // lists.
        for (int i = 0; i < kSongCount && m_folder.filled(); ++i) {
            const std::string name = "song" + std::to_string(i);
            Song song = makeSong(i);
            const vell::VLString songPath((m_folder.path() / (name + ".song")).string());
            if (song.saveToFile(songPath, cantica::kSongFileSong) != VL_STATUS_SUCCESS)
                m_folder.fail("the song file " + songPath.toUtf8() + " could not be saved");
            m_songFiles.push_back(songPath);
            m_folder.write(name, openSongText(i));
            m_openSongFiles.emplace_back((m_folder.path() / name).string());
        }
    }

    // True when the case may load the files; else the case is reported as failed.
    bool usableFor(benchmark::State& state) const { return m_folder.usableFor(state); }
    const std::vector<vell::VLString>& songFiles() const { return m_songFiles; }
    const std::vector<vell::VLString>& openSongFiles() const { return m_openSongFiles; }

private:
    static Song makeSong(int number)
    {
        Song song;
        song.generateUUID();
        song.info().setTitle(vell::VLString::format("Song %d of the library", number));
        song.info().setAuthor(u"Composer & Friends");
        song.info().setCopyright(u"© 2001 Music Publishing");
        song.info().setKey(u"G");
        song.info().setAttribute(u"tempo", 90 + number % 40);
        song.info().addCategory(u"Praise");
        // Each song starts one chord further along and the index runs on across lines and
        // sections. Song 3 opens with Cmaj7, Am, Bb/D, F#m7b5, and its second line starts at
        // Esus4.
        int chord = number;
        for (int s = 0; s < 6; ++s) {
            auto section = std::make_unique<SongSection>(s % 2 == 0 ? 1 : 2);
            for (int l = 0; l < 4; ++l) {
                auto line = std::make_unique<SongLine>();
                line->setText(u"Sing to the Lord a new song, all the earth rejoice");
                // Offsets 0, 10, 20 and 30 all fall inside the 50-character text. With 6 sections
                // of 4 lines that makes 96 chords a song.
                for (int offset = 0; offset < 40; offset += 10)
                    line->addChord(SongChord(kChords[chord++ % 8], offset));
                section->addLine(std::move(line));
            }
            song.addSection(std::move(section));
        }
        song.generateSectionIDs();
        return song;
    }

    static std::string openSongText(int number)
    {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<song>\n  <title>Song " +
                           std::to_string(number) +
                           "</title>\n  <author>Composer</author>\n  <key>G</key>\n  <aka>One;Two</aka>\n"
                           "  <lyrics>";
        for (int s = 0; s < 6; ++s) {
            text += s % 2 == 0 ? "[V" : "[C";
            // Integer division numbers the two kinds separately: s = 0 to 5 gives V1, C1, V2, C2,
            // V3, C3.
            text += std::to_string(s / 2 + 1) + "]\n";
            for (int l = 0; l < 4; ++l) {
                // In OpenSong lyrics a leading dot marks a chord line and a leading space a text
                // line, so the first character of both strings matters.
                text += ".G         D/F#      Em7       Cmaj7\n";
                text += " Sing to the Lord a _new song, all the earth rejoice\n";
            }
        }
        text += "  </lyrics>\n</song>\n";
        return text;
    }

    benchsummary::ScratchFolder m_folder{"cantica-bench"};
    std::vector<vell::VLString> m_songFiles;
    std::vector<vell::VLString> m_openSongFiles;
};

// Built on the first call and shared by both cases. That call is the usableFor check, ahead of the
// clocks in loadAll, so generating the files is not measured.
const SongLibrary& library()
{
    static const SongLibrary instance;
    return instance;
}

// Reads every file's bytes; the peer of a load.
size_t readAllBytes(const std::vector<vell::VLString>& files)
{
    size_t total = 0;
    for (const vell::VLString& path : files) {
        std::ifstream in(path.toUtf8(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        total += bytes.size();
    }
    return total;
}

// Average time of one pass over the set, taken from three passes after an unmeasured one.
double secondsToReadBytes(const std::vector<vell::VLString>& files)
{
    readAllBytes(files);  // warm the page cache as the loads find it
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i)
        benchmark::DoNotOptimize(readAllBytes(files));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 3;
}

void loadAll(benchmark::State& state, const std::vector<vell::VLString>& files, int expectedType)
{
    const double peerSeconds = secondsToReadBytes(files);
    double loadSeconds = 0;
    int64_t failures = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const vell::VLString& path : files) {
            Song song;
            // A file that loads but is recognised as another format counts as a failure too, since
            // its time would belong to the wrong case.
            if (song.loadFromFile(path) != VL_STATUS_SUCCESS || song.loadedFileType() != expectedType)
                ++failures;
            benchmark::DoNotOptimize(song.getSectionCount());
        }
        // The span includes destroying each Song, which goes out of scope inside the inner loop.
        loadSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Seconds for one pass over the whole set: 10 iterations taking 4 s in total give 0.4 s,
    // reported as 5,000 songs per second.
    const double perSet = loadSeconds / static_cast<double>(state.iterations());
    state.counters["songs_per_s"] = benchmark::Counter(kSongCount / perSet);
    state.counters["seconds_per_2000"] = benchmark::Counter(perSet);
    state.counters["ratio_to_reading_bytes"] = benchmark::Counter(peerSeconds > 0 ? perSet / peerSeconds : 0);
    // Checked after the loop, so one bad file in any iteration marks the whole case as failed.
    if (failures > 0)
        state.SkipWithError("a generated song did not load");
}

void LoadSongFiles(benchmark::State& state)
{
    if (!library().usableFor(state))
        return;
    loadAll(state, library().songFiles(), cantica::kSongFileSong);
}
// The unit applies to the benchmark's own time columns; the counters set in loadAll stay in
// seconds.
BENCHMARK(LoadSongFiles)->Unit(benchmark::kMillisecond);

void LoadOpenSongFiles(benchmark::State& state)
{
    if (!library().usableFor(state))
        return;
    loadAll(state, library().openSongFiles(), cantica::kSongFileOpenSong);
}
BENCHMARK(LoadOpenSongFiles)->Unit(benchmark::kMillisecond);

} // namespace
