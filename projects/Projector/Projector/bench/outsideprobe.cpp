// The outside probe: a real Projector process, full screen on an X server of the probe's own
// at 1920x1080, sent new texts of the largest size over its TCP protocol on loopback, as a
// user meets them. For each text: the wall time to the reply, the Projector's CPU time until
// it is idle again, and a second client's status request sent 30 ms after the text, answered
// meanwhile. The Projector's resident memory is read from /proc before, after each text, and
// for a few seconds after a short text replaced the large ones.
//
//   Projector_core_bench --outside-probe=:N [--texts=8] [--kind=mixed|plain|random]
//
// :N is a free X display number; the probe starts Xvfb there and ends it. The Projector is the
// one built beside this program, with settings in a temporary folder.
#include "newtexts.h"
#include "outsideprobe.h"
#include "probeprocess.h"

#include <figure.h>
#include <goals.h>

#include <Beamlink/beamlink.h>
#include <Beamcore/displayregion.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using benchtexts::TextKind;
using namespace probeprocess;

double worst(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

struct ProbeOptions {
    std::string display;
    TextKind kind = TextKind::Mixed;
    int texts = 8;
};

int probe(const ProbeOptions& options)
{
    const XSession session = startXSession(options.display);
    if (session.root.empty())
        return 2;
    const std::string& root = session.root;
    const pid_t xserver = session.xserver;
    const uint16_t port = freePort();
    const pid_t projector = spawn({besideThisProgram("Projector"), "--port", std::to_string(port), "--no-advertise",
                                   "--fullscreen", "--no-save-position", "--no-load-position"},
                                  root + "/projector.log");
    Beamlink link, other;
    link.setReplyTimeoutMs(120000);
    other.setReplyTimeoutMs(120000);
    int result = 0;
    if (xserver == 0 || projector == 0 || !connectWithin(link, port, 60000) || !connectWithin(other, port, 10000)) {
        std::fprintf(stderr, "the Projector did not start (see %s)\n", root.c_str());
        result = 2;
    }
    std::vector<double> replyMs, otherMs, cpuPerTextMs, residentAfter;
    double residentBefore = 0, residentGone = 0, residentLowest = 0;
    int refused = 0;
    if (result == 0) {
        // The window shown and its fonts warmed up with a verse, as before a service.
        link.setText(vell::VLString("Amazing grace how sweet the sound\nThat saved a wretch like me"), REGION_BODY);
        cpuWhenIdle(projector, 1000);
        residentBefore = residentMiB(projector);
        for (int i = 0; i < options.texts; ++i) {
            const vell::VLString text = benchtexts::newText(options.kind, 0, 0xB0B0 + uint64_t(i) * 7919 + uint64_t(time(nullptr)));
            const double cpuBefore = cpuMs(projector);
            const auto sent = Clock::now();
            double otherTook = -1;
            std::thread otherClient([&] {
                other.adoptDriverThread();
                std::this_thread::sleep_until(sent + std::chrono::milliseconds(30));
                const auto asked = Clock::now();
                DisplayStatus status;
                if (other.getDisplayStatus(status, true))
                    otherTook = msSince(asked);
            });
            const bool applied = link.setText(text, REGION_BODY) && link.lastOutcome() == beamcore::OUTCOME_APPLIED;
            const double took = msSince(sent);
            otherClient.join();
            refused += applied ? 0 : 1;
            replyMs.push_back(took);
            otherMs.push_back(otherTook);
            cpuPerTextMs.push_back(cpuWhenIdle(projector) - cpuBefore);
            residentAfter.push_back(residentMiB(projector));
            std::printf("  text %d: reply %7.1f ms wall, Projector CPU %7.1f ms, other client %7.1f ms, resident %6.1f MiB%s\n",
                        i + 1, took, cpuPerTextMs.back(), otherTook, residentAfter.back(), applied ? "" : " (not applied)");
            std::fflush(stdout);
        }
        link.setText(vell::VLString("Through many dangers toils and snares\nI have already come"), REGION_BODY);
        const auto replaced = Clock::now();
        residentLowest = residentMiB(projector);
        while (msSince(replaced) < 5000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            residentLowest = std::min(residentLowest, residentMiB(projector));
        }
        residentGone = residentMiB(projector);
    }
    link.disconnect();
    other.disconnect();
    stop(projector);
    stop(xserver);
    if (result != 0)
        return result; // the folder stays, with the Projector's and the X server's output
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    std::printf("\n%d new %s texts of %d characters on one line, full screen 1920x1080 (X display %s)\n",
                options.texts, benchtexts::kindName(options.kind), beamcore::kMaxTextChars, options.display.c_str());
    benchsummary::Goals& goals = benchsummary::goals();
    std::printf("  reply (wall)         median %7.1f ms  worst %7.1f ms   (goal: median under 300 ms: %s)\n",
                median(replyMs), worst(replyMs),
                goals.judge("reply median under 300 ms", benchsummary::verdict(median(replyMs), 300.0)).c_str());
    std::printf("  Projector CPU a text median %7.1f ms  worst %7.1f ms\n", median(cpuPerTextMs), worst(cpuPerTextMs));
    const bool unanswered = std::count(otherMs.begin(), otherMs.end(), -1.0) > 0;
    std::printf("  other client (wall)  median %7.1f ms  worst %7.1f ms   (goal: within 500 ms: %s)%s\n", median(otherMs),
                worst(otherMs),
                goals.judge("the other client answered within 500 ms",
                            unanswered ? "missed" : benchsummary::verdict(worst(otherMs), 500.0))
                    .c_str(),
                unanswered ? "; some not answered" : "");
    std::printf("  resident memory: before %.1f MiB, after the texts %.1f MiB (highest %.1f), 5 s after a short text\n"
                "  replaced them %.1f MiB (lowest meanwhile %.1f): %+.1f MiB (goal: within 60 MiB: %s)\n",
                residentBefore, residentAfter.empty() ? 0 : residentAfter.back(), worst(residentAfter), residentGone,
                residentLowest, residentGone - residentBefore,
                goals.judge("resident memory after the texts within 60 MiB of before",
                            benchsummary::verdict(residentGone - residentBefore, 60.0))
                    .c_str());
    if (refused)
        std::printf("  %d texts not applied\n", refused);
    return benchsummary::finish();
}

} // namespace

int runOutsideProbe(int argc, char** argv)
{
    ProbeOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.rfind("--outside-probe=", 0) == 0)
            options.display = word.substr(16);
        else if (word.rfind("--texts=", 0) == 0)
            options.texts = std::max(1, std::atoi(word.c_str() + 8));
        else if (word == "--kind=plain")
            options.kind = TextKind::Plain;
        else if (word == "--kind=random")
            options.kind = TextKind::RandomPlane;
        else if (word == "--kind=mixed")
            options.kind = TextKind::Mixed;
        else
            std::fprintf(stderr, "%s: not used by the outside probe\n", word.c_str());
    }
    if (options.display.empty() || options.display[0] != ':') {
        std::fprintf(stderr, "usage: %s --outside-probe=:N [--texts=8] [--kind=mixed|plain|random]\n", argv[0]);
        return 2;
    }
    return probe(options);
}
