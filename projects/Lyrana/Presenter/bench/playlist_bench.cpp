// The autosave's cost: writing and reading a 200-item playlist with 50 embedded leader songs,
// beside a plain and a durable write of the same bytes in the same run (goal: within 3x the
// plain write, far under a frame).
#include <Presenter/models/filetypes.h>
#include <Presenter/models/playlistmodel.h>

#include <Cantica/songline.h>
#include <Cantica/songsection.h>

#include <Hearth/appconfig.h>
#include <desktop/offscreenapp.h>
#include <vellrt/vlfile.h>

#include <benchsummary.h>

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <filesystem>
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

// The autosave itself: the file text built and written durably through a temporary file.
void PlaylistWriteOnly(benchmark::State& state)
{
    Fixture& f = fixture();
    const VLString target = f.path("CurrentPlaylist.xml");
    for (auto _ : state)
        f.model.write(target);
}
BENCHMARK(PlaylistWriteOnly)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The part of the autosave that is ours alone: the file text in memory, built as the write
// builds it (into a buffer kept from one save to the next).
void PlaylistTextOnly(benchmark::State& state)
{
    Fixture& f = fixture();
    std::string buffer;
    for (auto _ : state) {
        buffer.clear();
        f.model.appendUtf8Text(buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(PlaylistTextOnly)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

bool writeWhole(int fd, const std::string& bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// The first peer, the one the goal names: the same bytes written once in place (open, write,
// close; no temporary file, nothing flushed to the disk). Named under "Playlist" so that the
// filter that selects the playlist benchmarks keeps it.
void PlaylistPeerPlainWrite(benchmark::State& state)
{
    Fixture& f = fixture();
    const std::string target = (f.folder / "plain.xml").string();
    for (auto _ : state) {
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || !writeWhole(fd, f.bytes)) {
            state.SkipWithError("plain write failed");
            break;
        }
        ::close(fd);
    }
}
BENCHMARK(PlaylistPeerPlainWrite)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The second peer, like with like: the same bytes written as durably as the autosave writes
// them (a new temporary file, write, fsync, close, rename over the target, fsync of the folder).
void PlaylistPeerDurableWrite(benchmark::State& state)
{
    Fixture& f = fixture();
    const std::string target = (f.folder / "durable.xml").string();
    const std::string temporary = target + ".tmp";
    const std::string folder = f.folder.string();
    for (auto _ : state) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || !writeWhole(fd, f.bytes) || ::fsync(fd) != 0 || ::close(fd) != 0 ||
            ::rename(temporary.c_str(), target.c_str()) != 0) {
            state.SkipWithError("durable write failed");
            break;
        }
        const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(folderFd);
        ::close(folderFd);
    }
}
BENCHMARK(PlaylistPeerDurableWrite)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The summaries use CPU time; a durable write mostly waits for the disk, which CPU time does
// not see but the window thread does, so the medians of the wall time are kept beside them.
class Results : public benchsummary::Collector {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        Collector::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_wallMs[nameWithoutRepeats(run.run_name.str())] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
    }
    benchsummary::Figure wallMs(const std::string& name) const
    {
        const auto it = m_wallMs.find(name);
        return it == m_wallMs.end() ? benchsummary::Figure() : it->second;
    }

private:
    std::map<std::string, double> m_wallMs;
};

void printPlaylistSummary(const Results& results)
{
    using benchsummary::show;
    const auto both = results.ms("PlaylistWriteAndRead");
    const auto write = results.ms("PlaylistWriteOnly");
    if (!both.ran() && !write.ran())
        return;
    const auto text = results.ms("PlaylistTextOnly");
    const auto plain = results.ms("PlaylistPeerPlainWrite");
    const auto durable = results.ms("PlaylistPeerDurableWrite");
    const auto writeWall = results.wallMs("PlaylistWriteOnly");
    const auto durableWall = results.wallMs("PlaylistPeerDurableWrite");
    std::printf("Playlist, median CPU time over the repetitions (wall time in brackets), %d items, %d leader "
                "songs, %zu bytes:\n",
                kItems, kLeaderSongs, fixture().bytes.size());
    std::printf("  write and read: %s (goal: far under one 16.7 ms frame)\n", show(both, "%.3f ms").c_str());
    std::printf("  write (durable, through a temporary file): %s [%s], of which the file text %s\n",
                show(write, "%.3f ms").c_str(), show(writeWall, "%.3f ms").c_str(), show(text, "%.3f ms").c_str());
    std::printf("  peer 1, plain write of the same bytes (open, write, close): %s\n", show(plain, "%.3f ms").c_str());
    std::printf("  peer 2, durable write of the same bytes (temporary file, fsync, rename): %s [%s]\n",
                show(durable, "%.3f ms").c_str(), show(durableWall, "%.3f ms").c_str());
    std::printf("  goal's ratio, write / plain write (goal: within 3): %s, %s; like with like, write / durable "
                "write: %s (wall %s)\n",
                show(write / plain, "%.2f").c_str(), benchsummary::verdict(write / plain, 3.0).c_str(),
                show(write / durable, "%.2f").c_str(), show(writeWall / durableWall, "%.2f").c_str());
}

} // namespace

void printRemoteDisplaySummary(); // remotedisplay_bench.cpp
void printSelectionSummary(const benchsummary::Collector& results); // selection_bench.cpp
bool printOperatorStepSummary(); // operatorstep_bench.cpp: false when a goal was missed

int main(int argc, char** argv)
{
    desktop::ensureOffscreenApplication();
    benchsummary::initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Results results;
    benchmark::RunSpecifiedBenchmarks(&results);
    if (benchsummary::listing()) {
        benchmark::Shutdown();
        return 0;
    }
    const double noise = benchsummary::sleepOvershootP99Ms();
    benchmark::Shutdown();

    printPlaylistSummary(results);
    std::printf("noise floor: a 1 ms sleep overshoots by %.3f ms at the 99th percentile in this run\n", noise);
    printRemoteDisplaySummary();
    printSelectionSummary(results);
    return printOperatorStepSummary() ? 0 : 1;
}
