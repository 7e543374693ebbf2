// The autosave's cost: writing and reading a 200-item playlist with 50 embedded leader songs,
// beside one plain write of the same bytes in the same run (goal: within 3x, far under a frame).
#include <Presenter/models/filetypes.h>
#include <Presenter/models/playlistmodel.h>

#include <Cantica/songline.h>
#include <Cantica/songsection.h>

#include <Hearth/appconfig.h>
#include <desktop/offscreenapp.h>
#include <vellrt/vlfile.h>

#include <benchsummary.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace presenter;
using vell::VLString;

namespace {

namespace fs = std::filesystem;

constexpr int kItems = 200;
constexpr int kLeaderSongs = 50;

cantica::SongRef leaderSong(int number)
{
    cantica::Song song;
    song.generateUUID();
    song.info().setTitle(VLString::format("Leader song %d & friends", number));
    song.info().setAuthor(VLString("Composer"));
    for (int s = 0; s < 5; ++s) {
        auto section = std::make_unique<cantica::SongSection>();
        for (int l = 0; l < 4; ++l) {
            auto line = std::make_unique<cantica::SongLine>();
            line->setText(VLString("Sing to the Lord a new song, all the earth rejoice"));
            section->addLine(std::move(line));
        }
        song.addSection(std::move(section));
    }
    song.generateSectionIDs();
    return cantica::SongRef(std::move(song));
}

struct Fixture {
    Fixture()
    {
        std::string pattern = (fs::temp_directory_path() / "presenter-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        store = std::make_unique<util::VLAppConfig>(VLString("PresenterBench-" + std::to_string(::getpid())), VLString());
        types = std::make_unique<FileTypes>(*store);
        for (int i = 0; i < kItems; ++i) {
            PlaylistItemRef item = PlaylistItem::create();
            if (i % 4 == 0) {
                item->buildFromSong(leaderSong(i));
                item->setLeaderItem(true);
            } else {
                item->buildFromText(kFormatText, VLString::format("Announcement %d", i),
                                    VLString("Welcome to the service\nPlease stand\n\nLet us pray"),
                                    VLString("Sunday"), VLString("Church & Co"));
                if (i % 3 == 0)
                    item->setBackgroundColor(0x204060);
            }
            model.append(item);
        }
        bytes = model.toUtf8Text();
    }
    ~Fixture()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    VLString path(const char* name) const { return VLString((folder / name).string()); }

    fs::path folder;
    std::unique_ptr<util::VLAppConfig> store;
    std::unique_ptr<FileTypes> types;
    PlaylistModel model;
    std::string bytes;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void PlaylistWriteAndRead(benchmark::State& state)
{
    Fixture& f = fixture();
    const VLString target = f.path("CurrentPlaylist.xml");
    PlaylistLookup lookup;
    for (auto _ : state) {
        f.model.write(target);
        PlaylistModel restored;
        benchmark::DoNotOptimize(restored.read(target, *f.types, lookup).restored);
    }
}
BENCHMARK(PlaylistWriteAndRead)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void PlaylistWriteOnly(benchmark::State& state)
{
    Fixture& f = fixture();
    const VLString target = f.path("CurrentPlaylist.xml");
    for (auto _ : state)
        f.model.write(target);
}
BENCHMARK(PlaylistWriteOnly)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The peer: the same bytes written once with a plain stream (no temporary file, no flush to disk).
void PlainWriteOfSameBytes(benchmark::State& state)
{
    Fixture& f = fixture();
    const std::string target = (f.folder / "plain.xml").string();
    for (auto _ : state) {
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(f.bytes.data(), std::streamsize(f.bytes.size()));
    }
}
BENCHMARK(PlainWriteOfSameBytes)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

void printRemoteDisplaySummary(); // remotedisplay_bench.cpp
void printSelectionSummary(const benchsummary::Collector& results); // selection_bench.cpp
void printOperatorStepSummary(); // operatorstep_bench.cpp

int main(int argc, char** argv)
{
    desktop::ensureOffscreenApplication();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchsummary::Collector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    const double noise = benchsummary::sleepOvershootP99Ms();
    benchmark::Shutdown();

    const double both = results.medianMs("PlaylistWriteAndRead");
    const double write = results.medianMs("PlaylistWriteOnly");
    const double plain = results.medianMs("PlainWriteOfSameBytes");
    std::printf("median CPU time over the repetitions, %d items, %d leader songs, %zu bytes:\n", kItems, kLeaderSongs,
                fixture().bytes.size());
    std::printf("playlist write and read: %.3f ms (goal: far under one 16.7 ms frame)\n", both);
    std::printf("playlist write: %.3f ms; plain write of the same bytes: %.3f ms; ratio %.1f (goal: within 3)\n",
                write, plain, plain > 0.0 ? write / plain : 0.0);
    std::printf("noise floor: a 1 ms sleep overshoots by %.3f ms at the 99th percentile in this run\n", noise);
    printRemoteDisplaySummary();
    printSelectionSummary(results);
    printOperatorStepSummary();
    return 0;
}
