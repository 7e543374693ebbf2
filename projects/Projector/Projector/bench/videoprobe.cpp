// The video probe: a clip with its own frame counter played live on a real Projector, full
// screen on an X server of the probe's own at 1920x1080, and then by a plain GStreamer pipeline
// (videobench::kPeerPipeline, as a media player draws) on the same server. The screen is read
// every 2.5 ms; a frame counts as shown when its number was seen there. For each player: the
// frames shown, the longest time one stayed, the process's CPU and
// (for the Projector) its window thread's; for the Projector also the status replies and texts
// going live while idle and while the clip plays, and its resident memory before a play and
// after it stopped.
//
//   Projector_core_bench --video-probe=:N --clip=1080p30|1080p60|720p30 [--player=projector|pipeline]
//                        [--seconds=10]
//
// Without --player both play, the Projector first; the benchmark runs one player per probe, the
// two taking turns.
//
// The clips (H.264, made once with the media framework and kept beside the program) carry
// their frame number in two rows of twelve blocks at the top left: the number and its
// complement, so that a picture read while it was being drawn is not taken for a frame.
#include "videoprobe.h"

#include "probeprocess.h"
#include "videoverdict.h"

#include <Beamlink/beamlink.h>
#include <Beamcore/displayregion.h>

#include <gst/gst.h>
#include <xcb/xcb.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace probeprocess;

constexpr int kBits = 12;
// The blocks' size on the 1920x1080 screen (a twelfth of the picture's height, scaled).
constexpr int kScreenBlock = 90;

double threadCpuMs(pid_t pid, pid_t thread)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) + "/schedstat");
    double ns = 0;
    stat >> ns;
    return ns / 1e6;
}

// Writes the frame's number (from 1) and its complement into the I420 picture's top left.
GstPadProbeReturn stampFrame(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto* counter = static_cast<uint32_t*>(data);
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    const int width = counter[1], height = counter[2];
    const int block = height / kBits;
    const uint32_t number = ++counter[0];
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE))
        return GST_PAD_PROBE_OK;
    uint8_t* luma = map.data;
    uint8_t* chroma = map.data + width * height;
    for (int row = 0; row < 2; ++row) {
        const uint32_t value = row == 0 ? number : ~number;
        for (int bit = 0; bit < kBits; ++bit) {
            const uint8_t level = (value >> bit) & 1 ? 235 : 16;
            for (int y = row * block; y < (row + 1) * block; ++y)
                std::memset(luma + y * width + bit * block, level, block);
            // Grey, not tinted, in both chroma planes.
            for (int y = row * block / 2; y < (row + 1) * block / 2; ++y) {
                std::memset(chroma + y * (width / 2) + bit * block / 2, 128, block / 2);
                std::memset(chroma + (width / 2) * (height / 2) + y * (width / 2) + bit * block / 2, 128, block / 2);
            }
        }
    }
    gst_buffer_unmap(buffer, &map);
    return GST_PAD_PROBE_OK;
}

bool makeClip(const VideoClipKind& kind, int seconds, const std::string& path)
{
    gst_init(nullptr, nullptr);
    const std::string description =
        "videotestsrc num-buffers=" + std::to_string(seconds * kind.framesPerSecond)
        + " pattern=smpte horizontal-speed=4 ! video/x-raw,format=I420,width=" + std::to_string(kind.width)
        + ",height=" + std::to_string(kind.height) + ",framerate=" + std::to_string(kind.framesPerSecond)
        + "/1 ! identity name=stamp ! x264enc speed-preset=veryfast ! video/x-h264,profile=high ! mp4mux "
          "! filesink location="
        + path + ".part";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (!pipeline) {
        std::fprintf(stderr, "cannot make the clip (an H.264 encoder, x264enc, is needed): %s\n",
                     error ? error->message : "");
        g_clear_error(&error);
        return false;
    }
    uint32_t counter[3] = {0, uint32_t(kind.width), uint32_t(kind.height)};
    GstElement* stamp = gst_bin_get_by_name(GST_BIN(pipeline), "stamp");
    GstPad* pad = gst_element_get_static_pad(stamp, "src");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, stampFrame, counter, nullptr);
    gst_object_unref(pad);
    gst_object_unref(stamp);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* end = gst_bus_timed_pop_filtered(bus, GST_CLOCK_TIME_NONE, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool made = end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
    if (end)
        gst_message_unref(end);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return made && std::rename((path + ".part").c_str(), path.c_str()) == 0;
}

// Reads the frame numbers off the screen every 2.5 ms on a thread of its own.
class ScreenCounter {
public:
    explicit ScreenCounter(const std::string& display) : m_display(display) {}
    ~ScreenCounter() { stop(); }

    void start()
    {
        m_running = true;
        m_thread = std::thread([this] { run(); });
    }
    void stop()
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
    }
    // Frame number -> when it was first seen (ms from start()).
    const std::map<uint32_t, double>& seen() const { return m_seen; }
    uint32_t last() const { return m_last.load(); }
    // The longest a number stayed on the screen before the next one, in ms.
    double longestMs() const { return m_longestMs; }

private:
    static uint32_t readRow(xcb_connection_t* connection, xcb_window_t root, int y, bool* ok)
    {
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, int16_t(y), kBits * kScreenBlock, 1, ~0u),
            nullptr);
        if (!image) {
            *ok = false;
            return 0;
        }
        const uint8_t* pixels = xcb_get_image_data(image);
        uint32_t value = 0;
        for (int bit = 0; bit < kBits; ++bit) {
            const uint8_t* pixel = pixels + (bit * kScreenBlock + kScreenBlock / 2) * 4;
            const int grey = (pixel[0] + pixel[1] + pixel[2]) / 3;
            if (grey > 128)
                value |= 1u << bit;
        }
        free(image);
        return value;
    }

    void run()
    {
        xcb_connection_t* connection = xcb_connect(m_display.c_str(), nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const auto start = Clock::now();
        double changedAt = 0;
        const uint32_t mask = (1u << kBits) - 1;
        while (m_running) {
            bool ok = true;
            const uint32_t number = readRow(connection, root, kScreenBlock / 2, &ok);
            const uint32_t complement = readRow(connection, root, kScreenBlock + kScreenBlock / 2, &ok);
            const double now = msSince(start);
            if (ok && number != 0 && ((~number) & mask) == complement && number != m_last.load()) {
                if (m_last.load() != 0)
                    m_longestMs = std::max(m_longestMs, now - changedAt);
                changedAt = now;
                m_seen.emplace(number, now);
                m_last = number;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(2500));
        }
        xcb_disconnect(connection);
    }

    std::string m_display;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<uint32_t> m_last{0};
    std::map<uint32_t, double> m_seen;
    double m_longestMs = 0;
};

struct PlayFigures {
    double shownPercent = 0;
    double longestMs = 0;
    double cpuPercent = 0;
    double windowCpuPercent = 0;
    bool ran = false;
};

// Waits until the counter showed the last frame or nothing changed for two seconds after the
// clip's length; meanwhile calls during() every 700 ms.
void waitForEnd(const ScreenCounter& counter, int frames, double lengthMs, const std::function<void()>& during)
{
    const auto start = Clock::now();
    auto lastLook = Clock::now();
    uint32_t lastSeen = 0;
    auto lastChange = Clock::now();
    while (msSince(start) < lengthMs + 60000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (counter.last() != lastSeen) {
            lastSeen = counter.last();
            lastChange = Clock::now();
        }
        if (int(lastSeen) >= frames)
            break;
        if (msSince(start) > lengthMs && msSince(lastChange) > 2000)
            break;
        if (during && msSince(lastLook) >= 700 && msSince(start) < lengthMs - 1000) {
            during();
            lastLook = Clock::now();
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// gst-launch-1.0 with the comparison pipeline, the clip given to its decoder.
std::vector<std::string> peerPipelineWords(const std::string& clip)
{
    std::vector<std::string> words{"/usr/bin/gst-launch-1.0", "-q"};
    std::istringstream pipeline(videobench::kPeerPipeline);
    for (std::string word; pipeline >> word;) {
        words.push_back(word);
        if (word == "uridecodebin")
            words.push_back("uri=file://" + clip);
    }
    return words;
}

struct ProbeOptions {
    std::string display;
    const VideoClipKind* kind = nullptr;
    int seconds = 10;
    bool projector = true; // the Projector plays the clip
    bool pipeline = true;  // the plain pipeline plays it (after the Projector when both do)
};

// The clip played live on a full-screen Projector: its figures as " name=value" pairs; false
// when the Projector did not start.
bool playOnProjector(const ProbeOptions& options, const std::string& root, const std::string& clip, int frames,
                     double lengthMs, std::string& figures)
{
    const uint16_t port = freePort();
    const pid_t projector = spawn({besideThisProgram("Projector"), "--port", std::to_string(port), "--no-advertise",
                                   "--fullscreen", "--no-save-position", "--no-load-position"},
                                  root + "/projector.log");
    Beamlink link, other;
    link.setReplyTimeoutMs(120000);
    other.setReplyTimeoutMs(120000);
    if (projector == 0 || !connectWithin(link, port, 60000) || !connectWithin(other, port, 10000)) {
        std::fprintf(stderr, "the Projector did not start (see %s)\n", root.c_str());
        stop(projector);
        return false;
    }

    // Idle: status replies and texts going live, the window warmed up first.
    int textNumber = 0;
    const auto goLive = [&] {
        const auto sent = Clock::now();
        link.setText(vell::VLString("Verse " + std::to_string(++textNumber) + "\nAmazing grace how sweet the sound"),
                     REGION_BODY);
        return msSince(sent);
    };
    const auto statusReply = [&] {
        DisplayStatus status;
        const auto asked = Clock::now();
        other.getDisplayStatus(status, true);
        return msSince(asked);
    };
    goLive();
    cpuWhenIdle(projector, 1000);
    std::vector<double> idleStatusMs, idleLiveMs, playStatusMs, playLiveMs;
    for (int i = 0; i < 5; ++i) {
        idleStatusMs.push_back(statusReply());
        idleLiveMs.push_back(goLive());
        cpuWhenIdle(projector, 200);
    }
    const double residentBefore = residentMiB(projector);

    // The clip, played live.
    PlayFigures mine;
    link.mediaOpen(vell::VLString(clip));
    const auto opened = Clock::now();
    DisplayStatus status;
    while (msSince(opened) < 60000 && !(other.getDisplayStatus(status, true) && status.getMediaPlayState() == 10))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    cpuWhenIdle(projector, 300);
    ScreenCounter counter(options.display);
    counter.start();
    const double cpuStart = cpuMs(projector), windowStart = threadCpuMs(projector, projector);
    const auto played = Clock::now();
    link.mediaPlay();
    bool liveTurn = false;
    waitForEnd(counter, frames, lengthMs, [&] {
        (liveTurn ? playLiveMs : playStatusMs).push_back(liveTurn ? goLive() : statusReply());
        liveTurn = !liveTurn;
    });
    const double wallMs = msSince(played);
    mine.cpuPercent = 100.0 * (cpuMs(projector) - cpuStart) / wallMs;
    mine.windowCpuPercent = 100.0 * (threadCpuMs(projector, projector) - windowStart) / wallMs;
    counter.stop();
    mine.shownPercent = 100.0 * double(counter.seen().size()) / frames;
    mine.longestMs = counter.longestMs();
    mine.ran = true;
    const bool lastShown = counter.seen().count(uint32_t(frames)) > 0;
    link.mediaStop();
    link.setText(vell::VLString("After the clip"), REGION_BODY);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double residentAfter = residentMiB(projector);
    link.disconnect();
    other.disconnect();
    stop(projector);

    char line[512];
    std::snprintf(line, sizeof line,
                  " shown=%.1f longest=%.0f cpu=%.1f window=%.1f last=%d status_idle=%.2f status_playing=%.2f"
                  " live_idle=%.2f live_playing=%.2f resident_before=%.1f resident_after=%.1f",
                  mine.shownPercent, mine.longestMs, mine.cpuPercent, mine.windowCpuPercent, lastShown ? 1 : 0,
                  median(idleStatusMs), median(playStatusMs), median(idleLiveMs), median(playLiveMs), residentBefore,
                  residentAfter);
    figures += line;
    return true;
}

// The same clip by the plain pipeline on the same server: its figures as " name=value" pairs.
std::string playOnPipeline(const ProbeOptions& options, const std::string& root, const std::string& clip, int frames,
                           double lengthMs)
{
    // The same clip by the plain pipeline on the same server.
    PlayFigures peer;
    ScreenCounter peerCounter(options.display);
    peerCounter.start();
    const auto peerStarted = Clock::now();
    const pid_t pipeline = spawn(peerPipelineWords(clip), root + "/pipeline.log");
    if (pipeline != 0) {
        double peerCpu = 0;
        std::thread watch([&] {
            // Read while it lives: its figures go with it.
            while (kill(pipeline, 0) == 0 && msSince(peerStarted) < lengthMs + 60000) {
                const double now = cpuMs(pipeline);
                peerCpu = std::max(peerCpu, now);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        waitForEnd(peerCounter, frames, lengthMs, nullptr);
        const double peerWallMs = msSince(peerStarted);
        stop(pipeline);
        watch.join();
        peer.cpuPercent = 100.0 * peerCpu / peerWallMs;
        peer.ran = true;
    }
    peerCounter.stop();
    peer.shownPercent = 100.0 * double(peerCounter.seen().size()) / frames;
    peer.longestMs = peerCounter.longestMs();
    char line[256];
    std::snprintf(line, sizeof line, " peer_shown=%.1f peer_longest=%.0f peer_cpu=%.1f peer_ran=%d", peer.shownPercent,
                  peer.longestMs, peer.cpuPercent, peer.ran ? 1 : 0);
    return line;
}

int probe(const ProbeOptions& options)
{
    const VideoClipKind& kind = *options.kind;
    const std::string clipFolder = besideThisProgram("video-bench-clips");
    mkdir(clipFolder.c_str(), 0755);
    const std::string clip = clipFolder + "/" + kind.name + "-" + std::to_string(options.seconds) + "s.mp4";
    if (access(clip.c_str(), R_OK) != 0 && !makeClip(kind, options.seconds, clip))
        return 2;
    const int frames = options.seconds * kind.framesPerSecond;
    const double lengthMs = options.seconds * 1000.0;

    const XSession session = startXSession(options.display);
    if (session.root.empty())
        return 2;
    const std::string& root = session.root;
    std::string figures;
    if (options.projector && (session.xserver == 0 || !playOnProjector(options, root, clip, frames, lengthMs, figures))) {
        stop(session.xserver);
        return 2;
    }
    if (options.pipeline)
        figures += playOnPipeline(options, root, clip, frames, lengthMs);
    stop(session.xserver);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    std::printf("video-probe clip=%s%s\n", kind.name, figures.c_str());
    return 0;
}

} // namespace

int runVideoProbe(int argc, char** argv)
{
    ProbeOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.rfind("--video-probe=", 0) == 0) {
            options.display = word.substr(14);
        } else if (word.rfind("--clip=", 0) == 0) {
            for (const VideoClipKind& kind : kVideoClipKinds)
                if (word.substr(7) == kind.name)
                    options.kind = &kind;
        } else if (word == "--player=projector" || word == "--player=pipeline") {
            options.projector = word == "--player=projector";
            options.pipeline = !options.projector;
        } else if (word.rfind("--seconds=", 0) == 0) {
            options.seconds = std::clamp(std::atoi(word.c_str() + 10), 2, 300);
        } else {
            std::fprintf(stderr, "%s: not used by the video probe\n", word.c_str());
        }
    }
    if (options.display.empty() || options.display[0] != ':' || !options.kind) {
        std::fprintf(stderr,
                     "usage: %s --video-probe=:N --clip=1080p30|1080p60|720p30 [--player=projector|pipeline]"
                     " [--seconds=10]\n",
                     argv[0]);
        return 2;
    }
    return probe(options);
}
