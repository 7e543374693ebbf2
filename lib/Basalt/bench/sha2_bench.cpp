// SHA-256 throughput beside the system's sha256sum on the same bytes, in the same run: the
// library's median CPU time over the repetitions against the median CPU time of sha256sum
// processes hashing a file of those bytes (page cache warm). Goal: not slower.
#include <Basalt/sha2.h>

#include <benchmark/benchmark.h>
#include <benchsummary.h>
#include <goals.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

// The library's timing runs first, under Google Benchmark, and main then writes the same buffer to
// a temporary file and lets up to five sha256sum processes hash it. Each child reports its digest
// through a pipe and its CPU time through its resource usage. Both digests are compared as hex
// text, so a speed result comes with a check that both sides computed the same thing. The verdicts
// go to the shared goals object, and its finish call supplies the exit code.
extern char** environ;

namespace {

constexpr std::size_t kBytes = std::size_t(64) << 20;

// Built on the first call and shared afterwards. The fixed seed gives the same bytes in every run,
// and sha256Bench calls this before its loop so that the filling is not timed.
const std::vector<unsigned char>& data()
{
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> v(kBytes);
        std::mt19937 random(3);
        for (auto& b : v)
            b = static_cast<unsigned char>(random());
        return v;
    }();
    return bytes;
}

std::string hex(const unsigned char* digest)
{
    std::string text;
    // Two hex digits and the terminator snprintf writes.
    char pair[3];
    for (int i = 0; i < SHA256_DIGEST_SIZE; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        text += pair;
    }
    return text;
}

void sha256Bench(benchmark::State& state)
{
    const auto& bytes = data();
    unsigned char digest[SHA256_DIGEST_SIZE];
    for (auto _ : state) {
        sha256(bytes.data(), bytes.size(), digest);
        // Keeps the compiler from dropping a hash whose result nothing else reads.
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(sha256Bench)->Name("sha256/Basalt")->Unit(benchmark::kMillisecond);

// Runs sha256sum on the file; its CPU seconds, and its digest in `digest`. Negative on failure.
double runSha256sum(const std::string& path, std::string& digest)
{
    int out[2];
    if (pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = "sha256sum";
    std::vector<char*> argv = {program.data(), const_cast<char*>(path.c_str()), nullptr};
    pid_t pid;
    const int spawned = posix_spawnp(&pid, "sha256sum", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go before reading: while it stays open, read never
    // reports end of file and the loop below would hang.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return -1;
    }
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, std::size_t(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    // Waiting comes after the pipe is drained, so the child cannot block on a full pipe. wait4
    // returns the usage of this one child, not a sum over all children.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    // The line starts with the digest: 32 bytes as 64 hex digits, then the file name.
    digest = text.substr(0, 64);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchsummary::Collector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    benchmark::Shutdown();

    benchsummary::Goals& goals = benchsummary::goals();
    const benchsummary::Figure ownFigure = results.seconds("sha256/Basalt");
    // A benchmark that ran and failed counts as missed; one that was never selected is left
    // unjudged.
    if (!ownFigure.ran()) {
        goals.judge("SHA-256 speed not below sha256sum's", ownFigure.failed() ? "missed" : "not judged");
        return benchsummary::finish();
    }
    const double own = ownFigure.value();
    // A writable array, because mkstemp replaces the X characters in place.
    char path[] = "/tmp/sha2benchXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return 1;
    const auto& bytes = data();
    bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    close(fd);
    std::vector<double> times;
    std::string theirs;
    // A short write skips the loop, and a failed run ends it but keeps the earlier times, so the
    // median may rest on fewer than five.
    for (int i = 0; written && i < 5; ++i) {
        const double seconds = runSha256sum(path, theirs);
        if (seconds < 0)
            break;
        times.push_back(seconds);
    }
    unlink(path);
    unsigned char digest[SHA256_DIGEST_SIZE];
    sha256(bytes.data(), bytes.size(), digest);
    const double mib = double(bytes.size()) / (1 << 20);
    std::printf("\nSHA-256 of %.0f MiB, median CPU time: Basalt %.1f MiB/s", mib, mib / own);
    if (times.empty()) {
        std::printf("; sha256sum could not be run\n");
        // A peer that did not run gives no comparison: the goal is not met.
        goals.judge("SHA-256 speed not below sha256sum's", "missed");
        return benchsummary::finish();
    }
    std::sort(times.begin(), times.end());
    // With five sorted times this is index 2, the third.
    const double system = times[times.size() / 2];
    std::printf(", sha256sum %.1f MiB/s (%zu processes, file in the page cache); Basalt/sha256sum "
                "speed %.2f (not below 1.00); digests %s\n",
                mib / system, times.size(), system / own, theirs == hex(digest) ? "agree" : "DIFFER");
    // The ratio of times is the ratio of speeds: 0.20 s for sha256sum against 0.16 s here gives
    // 1.25, which meets the goal.
    goals.judge("SHA-256 speed not below sha256sum's", benchsummary::verdictAtLeast(system / own, 1.0));
    goals.judge("SHA-256 digest as sha256sum's", theirs == hex(digest) ? "met" : "missed");
    return benchsummary::finish();
}
