// One live step over loopback: a text change (command 512 with three regions) sent by the
// client and answered by a projector with its whole status, beside a bare ping-pong of the
// same byte counts over a plain TCP connection, in the same run. Reports per pair the median
// over repetitions of CPU time per round trip (the process: client and peer), requests per
// second and the p99 round trip, then the ratio of the step to the bare round trip.
#include "stubprojector.h"

#include <Beamcore/projectorrequests.h>
#include <Beamlink/beamlink.h>

#include <vellrt/vlmsgcodec.h>
#include <vellrt/vlsocket.h>

#include <benchmark/benchmark.h>
#include <benchsummary.h>
#include <goals.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Both benchmarks repeat this often, and the printed medians rest on the full-length repetitions
// among them.
constexpr int kRepetitions = 7;

// The three texts feed both the measured setText call and stepFrameSizes, so the bare peer's byte
// counts follow when a text is changed here.
const vell::VLString kBody("Amazing grace, how sweet the sound\nThat saved a wretch like me\n"
                           "I once was lost, but now am found\nWas blind, but now I see");
const vell::VLString kHeader("Amazing Grace");
const vell::VLString kFooter("John Newton (1779)");

// The process clock adds up the CPU time of all threads, so the difference of two readings can
// exceed the wall time between them when client and peer run at once.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// One repetition's results.
struct Run {
    // median() tells full repetitions from the shorter sizing runs by this count.
    int64_t iterations;
    double cpuUsPerRequest;
    double requestsPerSecond;
    double p99Us;
};

// measure() appends to these and main() reads them after the run. A vector stays empty when its
// benchmark was not selected or no run of it completed.
std::vector<Run> g_step, g_bare;

// Sorts the caller's vector in place, so the order of the samples is lost, and needs at least one
// sample. With 1000 samples the index is 990, the 991st smallest.
double p99(std::vector<double>& roundTripsUs)
{
    std::sort(roundTripsUs.begin(), roundTripsUs.end());
    return roundTripsUs[std::min(roundTripsUs.size() - 1, roundTripsUs.size() * 99 / 100)];
}

// Times each iteration's round trip and records the repetition's numbers.
template <class RoundTrip>
void measure(benchmark::State& state, std::vector<Run>& runs, RoundTrip roundTrip)
{
    std::vector<double> roundTripsUs;
    // Room for 65536 samples, so that the vector does not grow during the first rounds. The
    // push_back falls outside its own sample, but inside the wall and CPU totals.
    roundTripsUs.reserve(1 << 16);
    const double cpuStart = processCpuSeconds();
    const auto wallStart = Clock::now();
    for (auto _ : state) {
        const auto begin = Clock::now();
        if (!roundTrip()) {
            // The library wants the loop left after SkipWithError. Returning here also records no
            // Run, so a broken repetition cannot enter the medians.
            state.SkipWithError("round trip failed");
            return;
        }
        roundTripsUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
    }
    const double wallSeconds = std::chrono::duration<double>(Clock::now() - wallStart).count();
    const double n = double(roundTripsUs.size());
    // Braces evaluate from left to right: the CPU clock is read before p99 sorts, so the sort is
    // not charged to the requests. For example, 0.5 s of CPU over 10000 rounds gives 50 us per
    // request.
    const Run run{int64_t(state.iterations()), (processCpuSeconds() - cpuStart) * 1e6 / n, n / wallSeconds,
                  p99(roundTripsUs)};
    runs.push_back(run);
    state.counters["req/s"] = run.requestsPerSecond;
    state.counters["p99_us"] = run.p99Us;
    state.counters["cpu_us/req"] = run.cpuUsPerRequest;
}

// The byte counts of one text change and its reply, for the bare peer.
void stepFrameSizes(size_t& requestBytes, size_t& replyBytes)
{
    vell::VLMsg request(beamcore::requestId(beamcore::CMD_SET_TEXT));
    beamcore::buildSetText(request, {{0, kBody}, {1, kHeader}, {2, kFooter}});
    requestBytes = vell::VLMsgCodec::encode(request).size();
    // The reply size comes from a status filled in here, with the body text and a name, not from a
    // reply received from the stub.
    DisplayStatus status;
    status.text(kBody);
    status.name(vell::VLString("Stub"));
    replyBytes = vell::VLMsgCodec::encode(beamcore::buildReply(request.id(), status, beamcore::OUTCOME_APPLIED)).size();
}

void TextChangeAndStatus(benchmark::State& state)
{
    // Projector and connection are set up before measure() reads its clocks, so connecting is not
    // part of the figures. The client is declared last and therefore destroyed first.
    StubProjector projector;
    projector.keepRequests(false);
    Beamlink client;
    if (!client.connect(vell::VLString("127.0.0.1"), projector.port())) {
        state.SkipWithError("no connection");
        return;
    }
    measure(state, g_step, [&client] { return client.setText(kBody, kHeader, kFooter); });
}

void BarePingPong(benchmark::State& state)
{
    size_t requestBytes = 0, replyBytes = 0;
    stepFrameSizes(requestBytes, replyBytes);
    vell::VLTcpSocket listener;
    // Port 0 lets the system pick a free port, which the client reads back below. Listening before
    // the thread starts means the client can connect before the peer reaches accept.
    listener.listen(vell::VLString("127.0.0.1"), 0);
    std::atomic<bool> stop{false};
    std::thread peer([&] {
        vell::VLTcpSocket connection;
        // The short accept limit makes the peer look at the stop flag again and again, so it ends
        // even if no client ever arrives.
        while (!stop && listener.accept(connection, 100) != VL_STATUS_SUCCESS) {
        }
        std::vector<uint8_t> in(requestBytes), out(replyBytes, 0x5A);
        // TCP may split a message, so the peer waits for the whole request before it answers. The
        // loop ends on stop, on a closed connection or when no request comes within the limit.
        while (!stop && connection.receiveAll(in.data(), in.size(), 1000) == VL_STATUS_SUCCESS)
            connection.send(out.data(), out.size());
    });
    vell::VLTcpSocket client;
    client.connect(vell::VLString("127.0.0.1"), listener.localPort());
    std::vector<uint8_t> request(requestBytes, 0xA5), reply(replyBytes);
    measure(state, g_bare, [&] {
        return client.send(request.data(), request.size()) == VL_STATUS_SUCCESS
               && client.receiveAll(reply.data(), reply.size(), 5000) == VL_STATUS_SUCCESS;
    });
    // measure() returns on failure too, so these lines are reached either way. The flag and the
    // close end the peer's loops, and the join must come before the thread object and the buffers
    // it refers to go.
    stop = true;
    client.close();
    peer.join();
}

// By default the library sizes runs by the CPU time of the benchmark's own thread, which leaves
// out waiting for the other side. Real time counts the whole round trip.
BENCHMARK(TextChangeAndStatus)->Repetitions(kRepetitions)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BarePingPong)->Repetitions(kRepetitions)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The median of the repetitions; the shorter runs that sized them are left out.
struct RunFigures {
    int repetitions = 0;
    benchsummary::Figure cpuUsPerRequest;
    benchsummary::Figure requestsPerSecond;
    benchsummary::Figure p99Us;
};

// Takes a copy, so dropping the sizing runs leaves the global vector as it was.
RunFigures median(std::vector<Run> runs)
{
    int64_t most = 0;
    for (const Run& r : runs)
        most = std::max(most, r.iterations);
    // The library raises the iteration count until a run is long enough, then keeps it for the
    // repetitions. Counts of 1, 100 and seven times 9000 leave the seven.
    std::erase_if(runs, [most](const Run& r) { return r.iterations != most; });
    // Each field gets its own median, so the three figures may stem from different repetitions.
    auto mid = [&runs](double Run::*field) {
        std::vector<double> values;
        for (const Run& r : runs)
            values.push_back(r.*field);
        return benchsummary::median(values);
    };
    return {int(runs.size()), mid(&Run::cpuUsPerRequest), mid(&Run::requestsPerSecond), mid(&Run::p99Us)};
}

} // namespace

int main(int argc, char** argv)
{
    benchsummary::initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // A case that fails fails the run (the collector tells the goals).
    benchsummary::Collector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    benchmark::Shutdown();
    // Only when neither benchmark recorded a run is the goal judged without figures. With one of
    // them present the report below is still printed.
    if (g_step.empty() && g_bare.empty()) {
        benchsummary::goals().judge("text change p99 under 1000 us and within 2x the bare round trip",
                                    benchsummary::withoutFigures("TextChangeAndStatus|BarePingPong"));
        return benchsummary::finish();
    }
    using benchsummary::show;
    size_t requestBytes = 0, replyBytes = 0;
    stepFrameSizes(requestBytes, replyBytes);
    const RunFigures step = median(g_step), bare = median(g_bare);
    std::printf("\nMedians over %d repetitions (request %zu bytes, reply %zu bytes):\n",
                std::max(step.repetitions, bare.repetitions), requestBytes, replyBytes);
    std::printf("  text change + status: %s req/s, p99 %s, CPU %s per request\n",
                show(step.requestsPerSecond, "%8.0f").c_str(), show(step.p99Us, "%7.1f us").c_str(),
                show(step.cpuUsPerRequest, "%6.1f us").c_str());
    std::printf("  bare TCP ping-pong:   %s req/s, p99 %s, CPU %s per request\n",
                show(bare.requestsPerSecond, "%8.0f").c_str(), show(bare.p99Us, "%7.1f us").c_str(),
                show(bare.cpuUsPerRequest, "%6.1f us").c_str());
    // Both limits count: a step p99 of 300 us beside a bare 100 us is well under 1000 us, but its
    // ratio of 3.00 is over 2. The goal's text repeats the one in the branch without figures, so
    // change both together.
    std::printf("  ratio step / bare: p99 %s, CPU %s (goal: p99 under 1000 us and within 2x the bare round trip: %s)\n",
                show(step.p99Us / bare.p99Us, "%.2f").c_str(), show(step.cpuUsPerRequest / bare.cpuUsPerRequest, "%.2f").c_str(),
                benchsummary::goals().judge("text change p99 under 1000 us and within 2x the bare round trip", benchsummary::verdict({{step.p99Us, 1000.0}, {step.p99Us / bare.p99Us, 2.0}})).c_str());
    return benchsummary::finish();
}
