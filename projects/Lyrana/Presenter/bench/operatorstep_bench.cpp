// The operator's step: Space in the live view of the running Presenter (its core in this
// process, offscreen) until a real projector program of the build, its output window 1920x1080
// (offscreen), has painted the frame of the new section (no transition: the text format's
// default cut), which the program reports (--frame-times); the reply's return and its
// publication by the display on the way are timed too. Beside it, a bare setText of the
// projector client to the same program, timed the same way, in the same run. Prints, as
// medians over the repetitions, p50 and p99 per step to the frame and to the reply, the CPU
// time per step of this process and of the projector, then the ratio.
//
// Each repetition of the step starts from the text row live again: the photo cases, whose
// repetitions take turns with its own, leave a picture live.
//
// Large photos, with the same Presenter and projector: a new 24-megapixel JPEG added as a row
// and taken live at once, each step another photo never prepared before, with the default
// transition (from the adding to the first frame of the transition painted, and to its last),
// beside a new 1080p JPEG taken live the same way in the same run; Open of a playlist of 20 such
// photos, cold (none prepared yet) and warm, beside decoding the same files whole one after
// another (what loading them whole costs); and the resident memory of this process holding the
// playlist of 20, and one of 500 photos of 12 megapixels. Each with its goal. A case that fails
// misses its goals.
#include "app_fixture.h"
#include "projectorprocess.h"

#include <Presenter/models/displayconfig.h>
#include <Presenter/models/filetypes.h>
#include <Presenter/models/playlistitem.h>
#include <Presenter/views/liveview.h>
#include <Presenter/workers/localprojectors.h>
#include <Presenter/workers/remotedisplaymanager.h>

#include <Beamlink/beamlink.h>
#include <Trellis/cachedimage.h>

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <benchsummary.h>
#include <goals.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using presenter::Presenter;
using vell::VLString;

constexpr int kSteps = 1000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRepetitions = 3;
// The operator's pace is seconds per step; this pause lets the display draw its preview of
// each step (after 15 ms without sends) between steps, as it does in a service.
constexpr auto kPause = std::chrono::milliseconds(25);
const char* const kSections[] = {"Amazing grace, how sweet the sound\nThat saved a wretch like me",
                                 "I once was lost, but now am found\nWas blind, but now I see",
                                 "'Twas grace that taught my heart to fear\nAnd grace my fears relieved"};

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// User and system time of another process, from /proc/PID/stat (in clock ticks).
double childCpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0.0;
    unsigned long utime = 0, stime = 0;
    // After ") ": state, then 10 numbers before utime and stime (fields 14 and 15).
    if (std::sscanf(text.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime,
                    &stime) != 2)
        return 0.0;
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

// Runs the window thread for the pause between two steps.
void pauseBetweenSteps()
{
    const auto end = Clock::now() + kPause;
    while (Clock::now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The results of the cases that failed (skipped with an error): their goals are missed.
std::set<const void*> g_failed;

void fail(benchmark::State& state, const void* results, const char* why)
{
    g_failed.insert(results);
    state.SkipWithError(why);
}

// Runs the window thread until done() or the limit; whether done() came true.
template <class Done>
bool runWindowThreadUntil(Done done, std::chrono::seconds limit = std::chrono::seconds(30))
{
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::yield();
    }
    return true;
}

// The frames the projector program reports: one line per painted frame, nanoseconds of the
// monotonic clock (steady_clock here).
class FrameTimes {
public:
    explicit FrameTimes(const std::string& file) : m_file(file) {}
    ~FrameTimes()
    {
        if (m_in)
            std::fclose(m_in);
    }
    FrameTimes(const FrameTimes&) = delete;
    FrameTimes& operator=(const FrameTimes&) = delete;

    // Milliseconds from begin to the first frame painted after it; negative when none came
    // within the limit. Frames painted before begin are passed over.
    double msToFrameAfter(Clock::time_point begin, std::chrono::seconds limit = std::chrono::seconds(10))
    {
        const long long from = std::chrono::duration_cast<std::chrono::nanoseconds>(begin.time_since_epoch()).count();
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            for (long long painted; nextFrame(painted);) {
                if (painted >= from)
                    return double(painted - from) / 1e6;
            }
            std::this_thread::yield();
        }
        return -1.0;
    }

    // Milliseconds from begin to the last frame painted before none came for quiet (a
    // transition's last); negative when none came within the limit.
    double msToLastFrameAfter(Clock::time_point begin, std::chrono::milliseconds quiet,
                              std::chrono::seconds limit = std::chrono::seconds(20))
    {
        const long long from = std::chrono::duration_cast<std::chrono::nanoseconds>(begin.time_since_epoch()).count();
        const auto end = Clock::now() + limit;
        long long last = -1;
        auto lastSeen = Clock::now();
        while (Clock::now() < end && Clock::now() - lastSeen < quiet) {
            for (long long painted; nextFrame(painted);) {
                if (painted >= from) {
                    last = painted;
                    lastSeen = Clock::now();
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return last < 0 ? -1.0 : double(last - from) / 1e6;
    }

private:
    bool nextFrame(long long& painted)
    {
        if (!m_in && !(m_in = std::fopen(m_file.c_str(), "r")))
            return false;
        char line[64];
        // A line is whole once its line end is there: the program writes each at once.
        if (!std::fgets(line, sizeof line, m_in)) {
            std::clearerr(m_in);
            return false;
        }
        m_partial += line;
        if (m_partial.empty() || m_partial.back() != '\n')
            return false;
        painted = std::atoll(m_partial.c_str());
        m_partial.clear();
        return true;
    }

    const std::string m_file;
    std::FILE* m_in = nullptr;
    std::string m_partial;
};

// The application fixture of the tests, used outside a test.
class ApplicationRun : public presentertest::AppFixture {
public:
    void TestBody() override {}
};

// The running Presenter with one projector program as a local display, a three-section text
// live, and a second client of the projector for the bare requests.
struct Setup {
    Setup()
    {
        // The private home first: the projector program keeps its settings under it too.
        application.SetUp();
        app = &application.start();
        const std::string frameFile = runtime.filePath(QStringLiteral("frames.txt")).toStdString();
        // The output window at 1080p, as on a projector; its size comes from no stored place.
        projector = std::make_unique<presentertest::ProjectorProcess>(
            runtime.path().toStdString(),
            std::vector<std::string>{"--no-fullscreen", "--no-load-position", "--no-save-position", "--rect",
                                     "0,0," + std::to_string(kHeight) + "," + std::to_string(kWidth), "--frame-times",
                                     frameFile});
        frames = std::make_unique<FrameTimes>(frameFile);
        if (!app->initialised() || !projector->started() || !projector->waitUntilListening())
            return;
        display = app->displays().add(presenter::LocalProjectors::localConnection(projector->port()), true);
        if (!desktop::processEventsUntil([&] { return display->rowSnapshot()->connected; }, 60000))
            return;
        application.config->setRegistryInteger(VLString(presenter::Options::kGroup), VLString("LiveAutoSelect"), 1);
        presenter::PlaylistItemRef item = presenter::PlaylistItem::create();
        std::string text;
        for (const char* section : kSections) {
            if (!text.empty())
                text += "\n\n";
            text += section;
        }
        if (!item->buildFromText(presenter::kFormatText, VLString("Grace"), VLString(text), {}, {}) ||
            !app->playlistView())
            return;
        app->playlistView()->addItem(item, presenter::AddedRow::Selected);
        app->playlistView()->select(0, presenter::GoLive::No);
        app->playlistView()->goLive(presenter::LeaderRow::Ignore);
        if (!desktop::processEventsUntil([&] { return shown() == kSections[0]; }, 60000))
            return;
        transitionType = app->displayConfig().format(presenter::kFormatText).transition.type();
        ready = bare.connect(VLString("127.0.0.1"), projector->port());
    }
    ~Setup()
    {
        bare.disconnect();
        if (app)
            app->ExitInstance();
        if (projector && projector->started())
            projector->waitForEnd();
        application.TearDown();
    }

    std::string shown() const { return display->rowSnapshot()->status.text().toUtf8(); }

    QTemporaryDir runtime; // the projector's instance registry
    ApplicationRun application;
    std::unique_ptr<presentertest::ProjectorProcess> projector;
    std::unique_ptr<FrameTimes> frames;
    Presenter* app = nullptr;
    presenter::RemoteDisplayRef display;
    Beamlink bare;
    int transitionType = -1;
    int live = 0; // the live section
    bool ready = false;
};

std::unique_ptr<Setup> g_setup;

Setup* setup()
{
    if (!g_setup)
        g_setup = std::make_unique<Setup>();
    return g_setup->ready ? g_setup.get() : nullptr;
}

struct Repetition {
    double p50Ms, p99Ms, replyP50Ms, replyP99Ms, cpuUs, projectorCpuUs;
    double wholeP50Ms = 0; // to the last frame of the transition, when the case waits for it
};
std::vector<Repetition> g_step, g_bare;
std::vector<double> g_keyMs; // the window thread's part of each step: the Space key's handling

double percentileOf(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(double(values.size()) * p))];
}

// Times kSteps changes (each one call of change, which returns once its reply is in, then the
// wait for its frame, then the pause) and keeps the percentiles and the CPU time per change of
// both processes (of this one up to the reply). With whole, each change is followed until its
// frames stop (a transition's), which is timed too.
template <class Change>
void measure(benchmark::State& state, std::vector<Repetition>& into, Change change, bool whole = false)
{
    Setup* s = setup();
    if (!s) {
        fail(state, &into, "no running Presenter with a connected projector");
        return;
    }
    std::vector<double> frameMs, replyMs, wholeMs;
    double cpu = 0.0;
    const double projectorStart = childCpuSeconds(s->projector->pid());
    for (auto _ : state) {
        const double cpuStart = processCpuSeconds();
        const auto begin = Clock::now();
        if (!change(*s, int(frameMs.size()))) {
            fail(state, &into, "the change was not answered");
            return;
        }
        replyMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
        // Up to the reply: the wait for the frame below only polls the projector's report.
        cpu += processCpuSeconds() - cpuStart;
        const double painted = s->frames->msToFrameAfter(begin);
        if (painted < 0) {
            fail(state, &into, "the projector painted no frame for the change");
            return;
        }
        frameMs.push_back(painted);
        if (whole)
            wholeMs.push_back(std::max(painted, s->frames->msToLastFrameAfter(begin, std::chrono::milliseconds(300))));
        pauseBetweenSteps();
    }
    const double projectorCpu = childCpuSeconds(s->projector->pid()) - projectorStart;
    const double n = double(frameMs.size());
    into.push_back({percentileOf(frameMs, 0.5), percentileOf(frameMs, 0.99), percentileOf(replyMs, 0.5),
                    percentileOf(replyMs, 0.99), cpu * 1e6 / n, projectorCpu * 1e6 / n,
                    wholeMs.empty() ? 0.0 : percentileOf(wholeMs, 0.5)});
    state.counters["p99_ms"] = into.back().p99Ms;
}

// The text row goes live again at its first section, its frames painted.
bool textRowLive(Setup& s)
{
    s.app->playlistView()->select(0, presenter::GoLive::No);
    s.app->playlistView()->goLive(presenter::LeaderRow::Ignore);
    s.live = 0;
    if (!runWindowThreadUntil([&s] { return s.shown() == kSections[0] && s.display->allJobsDone(); }))
        return false;
    s.frames->msToLastFrameAfter(Clock::now() - std::chrono::seconds(1), std::chrono::milliseconds(300));
    return true;
}

// Space in the live view; the reply is in when the display has published it, which reports the
// new section as the body text the projector shows; then the frame.
void OperatorStepToProjectorFrame(benchmark::State& state)
{
    if (Setup* s = setup(); s && !textRowLive(*s)) {
        fail(state, &g_step, "the text row did not go live again");
        return;
    }
    measure(state, g_step, [](Setup& s, int) {
        s.live = (s.live + 1) % 3;
        const std::string expected = kSections[s.live];
        const auto begin = Clock::now();
        s.app->onKey(' ');
        g_keyMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
        const auto limit = Clock::now() + std::chrono::seconds(10);
        while (s.shown() != expected) {
            if (Clock::now() > limit)
                return false;
            std::this_thread::yield();
        }
        return true;
    });
}

// The peer: the projector client's own request with the same texts to the same program. Each
// repetition starts on a connection of its own: the projector closes a connection that sent
// nothing for five minutes (its idle limit), as the peer's does while the other cases take their
// turns on a loaded machine, and a request on it is never answered.
void BareSetTextToProjector(benchmark::State& state)
{
    if (Setup* s = setup()) {
        s->bare.disconnect();
        if (!s->bare.connect(VLString("127.0.0.1"), s->projector->port())) {
            fail(state, &g_bare, "the projector took no new connection");
            return;
        }
    }
    measure(state, g_bare, [](Setup& s, int step) { return s.bare.setText(VLString(kSections[step % 3]), 0); });
}

BENCHMARK(OperatorStepToProjectorFrame)
    ->Iterations(kSteps)
    ->Repetitions(kRepetitions)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BareSetTextToProjector)->Iterations(kSteps)->Repetitions(kRepetitions)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- Large photos ----

constexpr int kPhotoSteps = 20;
constexpr int kPhotoRepetitions = 3;
constexpr int kOpenPhotos = 20;
constexpr int kManyPhotos = 500;

// A photo-like picture: smooth colour fields with a fine grain, which JPEG compresses about as
// it does a camera's photo (a 24-megapixel one takes some 10 to 20 MB at high quality).
QImage photoLike(int width, int height, uint32_t seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    uint32_t state = seed * 2654435761u + 1u;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int grain = int(state >> 28); // 0 to 15
            line[x] = qRgb(std::min(255, int(int64_t(x) * 240 / width) + grain),
                           std::min(255, int(int64_t(y) * 240 / height) + grain),
                           std::min(255, int(seed * 40 % 200) + grain));
        }
    }
    return image;
}

// The photo files, written once: one of each size, taken live under a new name each step, and
// the playlists of 20 (24 megapixels) and 500 (12 megapixels) photos, links to one file each
// under their own names (the image cache takes every name as a file of its own, as it does
// distinct photos: each is prepared as a new photo is).
struct Photos {
    Photos()
    {
        namespace fs = std::filesystem;
        const auto write = [&](const char* name, int width, int height, uint32_t seed) {
            const std::string path = folder.filePath(QString::fromLatin1(name)).toStdString();
            photoLike(width, height, seed).save(QString::fromStdString(path), "JPEG", 92);
            return path;
        };
        large = write("large.jpg", 6000, 4000, 1);
        hd = write("hd.jpg", 1920, 1080, 3);
        const std::string twelve = write("twelve.jpg", 4000, 3000, 5);
        largeBytes = double(fs::file_size(large));
        twelveBytes = double(fs::file_size(twelve));
        const auto playlist = [&](const char* name, const std::string& source, int count) {
            std::string text = "<?xml version=\"1.0\"?>\n<presenteritemlist>\n";
            for (int i = 0; i < count; ++i) {
                const std::string linked = folder.filePath(QStringLiteral("%1-%2.jpg").arg(QString::fromLatin1(name)).arg(i)).toStdString();
                std::error_code error;
                fs::create_hard_link(source, linked, error);
                files[name].push_back(linked);
                text += "<item type=\"image\"><image>" + linked + "</image></item>\n";
            }
            text += "</presenteritemlist>\n";
            const std::string path = folder.filePath(QString::fromLatin1(name) + QStringLiteral(".playlist")).toStdString();
            std::ofstream(path) << text;
            return VLString(path);
        };
        open20 = playlist("open", large, kOpenPhotos);
        many = playlist("many", twelve, kManyPhotos);
    }

    // A name of source never used before: a photo the Presenter has not prepared.
    std::string newPhoto(const std::string& source)
    {
        const std::string linked = source + "-" + std::to_string(++made) + ".jpg";
        std::error_code error;
        std::filesystem::create_hard_link(source, linked, error);
        return error ? std::string() : linked;
    }

    QTemporaryDir folder;
    std::string large, hd;
    int made = 0;
    std::map<std::string, std::vector<std::string>> files;
    VLString open20, many;
    double largeBytes = 0, twelveBytes = 0;
};

std::unique_ptr<Photos> g_photos;

Photos& photos()
{
    if (!g_photos)
        g_photos = std::make_unique<Photos>();
    return *g_photos;
}

std::vector<Repetition> g_largeLive, g_hdLive;

int g_pictureTransitionType = -1, g_pictureTransitionMs = -1;

// The live view's item: the one the displays show.
const presenter::PlaylistItemRef* liveItem(Setup& s)
{
    const auto* live = dynamic_cast<const presenter::CurrentItemView*>(s.app->liveView());
    return live && live->item() ? &live->item() : nullptr;
}

// A photo never prepared before is added as a row, as the operator adds one, and taken live at
// once (the first section, as the option says), with the transition its row has by default; the
// reply is in when the live item is that photo and the display did every job, then the frame.
// The window thread runs meanwhile: the photo is prepared beside it.
void liveNewPhotos(benchmark::State& state, std::vector<Repetition>& into, const std::string& source)
{
    measure(
        state, into,
        [&source](Setup& s, int) {
            const std::string file = photos().newPhoto(source);
            presenter::PlaylistItemRef item = presenter::PlaylistItem::create();
            if (file.empty() || !item->buildFromPictureFile(VLString(file), presenter::PlaylistLookup::withoutWaiting()))
                return false;
            s.app->playlistView()->addItem(item, presenter::AddedRow::Unselected);
            s.app->playlistView()->select(s.app->playlist().count() - 1, presenter::GoLive::Yes);
            const VLString name(file);
            const bool shown = runWindowThreadUntil(
                [&] {
                    const presenter::PlaylistItemRef* live = liveItem(s);
                    return live && (*live)->source() == name && s.display->allJobsDone();
                },
                std::chrono::seconds(20));
            if (shown && !item->objects().empty()) {
                const presenter::EffectiveFormat format = item->objects().front()->effectiveFormat(s.app->displayConfig());
                g_pictureTransitionType = format.transition.type();
                g_pictureTransitionMs = format.transition.duration();
            }
            return shown;
        },
        true);
}

void LargePhotoLiveToProjectorFrame(benchmark::State& state) { liveNewPhotos(state, g_largeLive, photos().large); }
void FullHdPictureLiveToProjectorFrame(benchmark::State& state) { liveNewPhotos(state, g_hdLive, photos().hd); }

BENCHMARK(LargePhotoLiveToProjectorFrame)
    ->Iterations(kPhotoSteps)
    ->Repetitions(kPhotoRepetitions)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FullHdPictureLiveToProjectorFrame)
    ->Iterations(kPhotoSteps)
    ->Repetitions(kPhotoRepetitions)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Wall and CPU seconds of each Open (this process's CPU: the preparing threads' too).
struct OpenTimes {
    std::vector<double> wallS, cpuS;
};
OpenTimes g_openCold, g_openWarm, g_decodeWhole;

// Lets the pictures nobody holds go, so that the next Open prepares them again.
void forgetPictures()
{
    const std::size_t budget = theImageMgr.memoryBudget();
    theImageMgr.setMemoryBudget(0);
    theImageMgr.setMemoryBudget(budget);
}

template <class Run>
void timeOpen(benchmark::State& state, OpenTimes& into, Run run)
{
    Setup* s = setup();
    if (!s) {
        fail(state, &into, "no running Presenter with a connected projector");
        return;
    }
    for (auto _ : state) {
        const double cpuStart = processCpuSeconds();
        const auto begin = Clock::now();
        if (!run(*s)) {
            fail(state, &into, "the playlist did not open whole");
            return;
        }
        into.wallS.push_back(std::chrono::duration<double>(Clock::now() - begin).count());
        into.cpuS.push_back(processCpuSeconds() - cpuStart);
    }
}

bool openPhotos(Setup& s)
{
    presenter::PlaylistModel model;
    return model.read(photos().open20, s.app->fileTypes(), {}).complete() && model.count() == kOpenPhotos
           && model.item(0)->missingSource().isEmpty();
}

// Cold: no photo was prepared before (the cache let them go); forgetting them is timed too,
// which costs next to nothing.
void OpenTwentyLargePhotosCold(benchmark::State& state)
{
    photos();
    timeOpen(state, g_openCold, [](Setup& s) {
        forgetPictures();
        return openPhotos(s);
    });
}

// Warm: another playlist holds the photos, prepared, as one open in the Presenter does.
void OpenTwentyLargePhotosWarm(benchmark::State& state)
{
    Setup* s = setup();
    presenter::PlaylistModel held;
    if (s)
        held.read(photos().open20, s->app->fileTypes(), {});
    timeOpen(state, g_openWarm, openPhotos);
}

// The peer: the same files decoded whole, one after another, as loading them whole does.
void DecodeTwentyLargePhotosWhole(benchmark::State& state)
{
    photos();
    timeOpen(state, g_decodeWhole, [](Setup&) {
        for (const std::string& file : photos().files["open"]) {
            QImageReader reader(QString::fromStdString(file));
            reader.setAllocationLimit(1024);
            if (reader.read().isNull())
                return false;
        }
        return true;
    });
}

BENCHMARK(OpenTwentyLargePhotosCold)->Iterations(1)->Repetitions(kPhotoRepetitions)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(OpenTwentyLargePhotosWarm)->Iterations(1)->Repetitions(kPhotoRepetitions)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeTwentyLargePhotosWhole)->Iterations(1)->Repetitions(kPhotoRepetitions)->UseRealTime()->Unit(benchmark::kMillisecond);

// The median of each figure over the repetitions; none when the case did not run, failed when
// one of its repetitions failed.
struct Medians {
    benchsummary::Figure p50Ms, p99Ms, replyP50Ms, replyP99Ms, cpuUs, projectorCpuUs, wholeP50Ms;
};

Medians median(const std::vector<Repetition>& runs)
{
    auto mid = [&runs](double Repetition::*field) {
        if (g_failed.count(&runs))
            return benchsummary::Figure::failure();
        std::vector<double> values;
        for (const Repetition& r : runs)
            values.push_back(r.*field);
        return benchsummary::median(values);
    };
    return {mid(&Repetition::p50Ms), mid(&Repetition::p99Ms),          mid(&Repetition::replyP50Ms),
            mid(&Repetition::replyP99Ms), mid(&Repetition::cpuUs), mid(&Repetition::projectorCpuUs),
            mid(&Repetition::wholeP50Ms)};
}

benchsummary::Figure median(const OpenTimes& times, const std::vector<double>& values)
{
    return g_failed.count(&times) ? benchsummary::Figure::failure() : benchsummary::median(values);
}

void printSteps(const char* label, const Medians& m)
{
    using benchsummary::show;
    std::printf("  %s p50 %s, p99 %s (to the reply: p50 %s, p99 %s); CPU per step %s here (to the reply), %s in "
                "the projector\n",
                label, show(m.p50Ms, "%6.2f ms").c_str(), show(m.p99Ms, "%6.2f ms").c_str(),
                show(m.replyP50Ms, "%6.2f").c_str(), show(m.replyP99Ms, "%6.2f").c_str(),
                show(m.cpuUs, "%7.1f us").c_str(), show(m.projectorCpuUs, "%7.1f us").c_str());
}

// The resident memory of this process (the Presenter's core), in MB.
double residentMB()
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0.0;
}

// The cases the summary measures itself, named for the run's filter.
const char* const kResidentTwenty = "ResidentMemoryWithTwentyLargePhotos";
const char* const kResidentMany = "ResidentMemoryWithFiveHundredPhotos";

// The goals of the large photos.
const char* const kGoalLiveRatio = "new 24-megapixel photo live within 5x a new 1080p photo";
const char* const kGoalLiveMs = "new 24-megapixel photo live at most 500 ms";
const char* const kGoalOpen = "Open of 20 large photos within 5 s";
const char* const kGoalMemory20 = "resident memory with 20 large photos at most 600 MB";
const char* const kGoalMemory500 = "resident memory with 500 photos at most 800 MB";

// The resident memory while a playlist of count photos is open and its first rows went live;
// none when the run's filter leaves the case out.
benchsummary::Figure residentWithPlaylist(const char* name, const VLString& file, int count)
{
    if (!benchsummary::selected(name))
        return {};
    Setup* s = setup();
    if (!s)
        return benchsummary::Figure::failure();
    forgetPictures();
    presenter::PlaylistModel model;
    if (!model.read(file, s->app->fileTypes(), {}).complete() || model.count() != count)
        return benchsummary::Figure::failure();
    for (int row = 0; row < 3; ++row) {
        presenter::PlaylistItemRef item = model.item(row);
        const presenter::DisplayObjectRef shown = item->objects().front();
        s->app->display(*shown);
        const auto limit = Clock::now() + std::chrono::seconds(30);
        while (!s->display->allJobsDone() && Clock::now() < limit)
            QCoreApplication::processEvents();
    }
    return residentMB();
}

void printLargePhotoRows()
{
    using benchsummary::show;
    using benchsummary::verdict;
    // Only what the run's filter selected: a case left out is not judged, whatever else failed.
    const bool asked = benchsummary::selected("LargePhotoLiveToProjectorFrame")
                       || benchsummary::selected("FullHdPictureLiveToProjectorFrame")
                       || benchsummary::selected("OpenTwentyLargePhotosCold") || benchsummary::selected(kResidentTwenty)
                       || benchsummary::selected(kResidentMany);
    if (!asked) {
        for (const char* goal : {kGoalLiveRatio, kGoalLiveMs, kGoalOpen, kGoalMemory20, kGoalMemory500})
            benchsummary::goals().judge(goal, "not judged");
        return;
    }
    const Medians large = median(g_largeLive), hd = median(g_hdLive);
    const benchsummary::Figure cold = median(g_openCold, g_openCold.wallS), warm = median(g_openWarm, g_openWarm.wallS),
                               whole = median(g_decodeWhole, g_decodeWhole.wallS);
    std::printf("\nLarge photos, medians over %d repetitions, the same projector (a %.1f MB JPEG of 6000x4000, a "
                "%.1f MB one of 4000x3000); each step a photo never prepared before, added and taken live at once, "
                "its row's default transition (type %d, %d ms):\n",
                kPhotoRepetitions, photos().largeBytes / 1e6, photos().twelveBytes / 1e6, g_pictureTransitionType,
                g_pictureTransitionMs);
    printSteps("new 24-megapixel photo live, to the first frame:", large);
    printSteps("new 1080p photo live, to the first frame:       ", hd);
    std::printf("  to the transition's last frame (the whole picture), p50: 24 megapixels %s, 1080p %s\n",
                show(large.wholeP50Ms, "%.1f ms").c_str(), show(hd.wholeP50Ms, "%.1f ms").c_str());
    const benchsummary::Figure ratio = large.p50Ms / hd.p50Ms;
    const std::string liveRatio = benchsummary::goals().judge(kGoalLiveRatio, verdict(ratio, 5.0));
    const std::string liveMs = benchsummary::goals().judge(kGoalLiveMs, verdict(large.p50Ms, 500.0));
    std::printf("  goal: 24 megapixels within 5x the 1080p picture: p50 ratio %s, %s\n", show(ratio, "%.2f").c_str(),
                liveRatio.c_str());
    std::printf("  goal: 24 megapixels live at most 500 ms (p50): %s, %s\n", show(large.p50Ms, "%.1f ms").c_str(),
                liveMs.c_str());
    const std::string openGoal = benchsummary::goals().judge(kGoalOpen, verdict(cold, 5.0));
    std::printf("  Open of %d such photos: cold %s (CPU %s), warm %s; peer, the same files decoded whole one after "
                "another: %s\n",
                kOpenPhotos, show(cold, "%.2f s").c_str(), show(median(g_openCold, g_openCold.cpuS), "%.2f s").c_str(),
                show(warm, "%.3f s").c_str(), show(whole, "%.2f s").c_str());
    std::printf("  goal: Open of %d photos within 5 s (cold, wall): %s\n", kOpenPhotos, openGoal.c_str());
    const double before = residentMB();
    const benchsummary::Figure with20 = residentWithPlaylist(kResidentTwenty, photos().open20, kOpenPhotos);
    const benchsummary::Figure with500 = residentWithPlaylist(kResidentMany, photos().many, kManyPhotos);
    const std::string memory20 = benchsummary::goals().judge(kGoalMemory20, verdict(with20, 600.0));
    const std::string memory500 = benchsummary::goals().judge(kGoalMemory500, verdict(with500, 800.0));
    std::printf("  resident memory of the process (%.0f MB before): with %d photos of 24 megapixels open %s, %s "
                "(goal: at most 600 MB)\n",
                before, kOpenPhotos, show(with20, "%.0f MB").c_str(), memory20.c_str());
    std::printf("  with %d photos of 12 megapixels open %s, %s (goal: at most 800 MB)\n", kManyPhotos,
                show(with500, "%.0f MB").c_str(), memory500.c_str());
}

} // namespace

// Printed by the benchmark program's main (playlist_bench.cpp) after every benchmark ran; the
// Presenter and its projector end here, while the application object still exists.
void printOperatorStepSummary()
{
    if (!g_step.empty() || !g_bare.empty() || g_failed.count(&g_step) || g_failed.count(&g_bare)) {
        using benchsummary::show;
        const Medians step = median(g_step), bare = median(g_bare);
        std::printf("\nOperator step, medians over %d repetitions of %d steps, a projector program on loopback, "
                    "its window %dx%d (transition type %d: a cut):\n",
                    kRepetitions, kSteps, kWidth, kHeight, g_setup ? g_setup->transitionType : -1);
        printSteps("Space to the frame painted:", step);
        printSteps("bare setText to the frame: ", bare);
        if (!g_keyMs.empty()) {
            std::sort(g_keyMs.begin(), g_keyMs.end());
            std::printf("  of the step, the window thread's handling of Space: p50 %6.3f ms, p99 %6.3f ms\n",
                        g_keyMs[g_keyMs.size() / 2], g_keyMs[g_keyMs.size() * 99 / 100]);
        }
        std::printf("  to the frame, ratio step / bare: p99 %s, p50 %s (goal: p99 at most 16.7 ms, within 1.2x: %s)\n",
                    show(step.p99Ms / bare.p99Ms, "%.2f").c_str(), show(step.p50Ms / bare.p50Ms, "%.2f").c_str(),
                    benchsummary::goals().judge("operator step p99 at most 16.7 ms and within 1.2x the bare request", benchsummary::verdict({{step.p99Ms, 16.7}, {step.p99Ms / bare.p99Ms, 1.2}})).c_str());
        std::printf("  noise floor: a 1 ms sleep overshoots by %.3f ms at the 99th percentile in this run\n",
                    benchsummary::sleepOvershootP99Ms());
    }
    if (!benchsummary::listing())
        printLargePhotoRows();
    g_setup.reset();
    g_photos.reset();
}
