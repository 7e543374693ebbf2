// What every benchmark program's summary lines are computed from: the median CPU time of each
// benchmark over its repetitions, collected in any reporting mode (every run, aggregates only,
// aggregates displayed only), the noise floor of the machine during the same run, and cold
// cases measured in new processes.
#ifndef TOOLS_BENCHSUMMARY_H
#define TOOLS_BENCHSUMMARY_H

#include "figure.h"
#include "goals.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace benchsummary {

// Whether the run only lists the cases (--benchmark_list_tests): a listing run measures nothing,
// so a summary starts no process and prints no figure, and lists the cases it measures itself
// (listCases). Asked before the library takes its flags off argv: initialize asks it and keeps
// the answer (listing). Read by the library's rules: BENCHMARK_LIST_TESTS gives the default,
// the last flag wins, a bare flag is true, and a value is false when it is "false", "no" or
// "off" in any case, or one of the characters 0, f, F, n, N (any other single character is true
// only when it is a letter or digit).
inline bool listsOnly(int argc, char** argv)
{
    const auto truthy = [](std::string value) {
        if (value.size() == 1)
            return std::isalnum(static_cast<unsigned char>(value[0])) && !std::strchr("0fFnN", value[0]);
        std::transform(value.begin(), value.end(), value.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return value != "false" && value != "no" && value != "off";
    };
    const char* fromEnvironment = std::getenv("BENCHMARK_LIST_TESTS");
    bool listing = fromEnvironment && truthy(fromEnvironment);
    const std::string flag = "--benchmark_list_tests";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == flag)
            listing = true;
        else if (argument.rfind(flag + "=", 0) == 0)
            listing = truthy(argument.substr(flag.size() + 1));
    }
    return listing;
}

namespace detail {
// What initialize found: whether this run only lists its cases.
inline bool& listingRun()
{
    static bool listing = false;
    return listing;
}
} // namespace detail

// Whether the run only lists the cases, as initialize read its command line (false before):
// the program then lists the cases its summary measures itself (listCases) and ends without a
// summary; no process of a case is started (runChild).
inline bool listing()
{
    return detail::listingRun();
}

// benchmark::Initialize with the repetitions of all benchmarks interleaved: every repetition
// of every case takes its turn in a shuffled order instead of each case running its
// repetitions one after another, so that a change in the machine's load between cases moves a
// case and its peer alike and leaves their ratio. The command line may still turn it off
// (--benchmark_enable_random_interleaving=false, given later, wins). Remembers whether the run
// only lists the cases (listing).
inline void initialize(int* argc, char** argv)
{
    detail::listingRun() = listsOnly(*argc, argv);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + *argc);
    args.insert(args.begin() + (args.empty() ? 0 : 1), interleave);
    args.push_back(nullptr);
    int count = int(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    // The library removed the flags it took, ours among them: what is left fits in argv.
    std::copy(args.begin(), args.begin() + count + 1, argv);
    *argc = count;
}

// Shows results as the console reporter does and keeps, per benchmark (by its name without
// the aggregate suffix), the CPU time of each repetition and the median the library computed,
// and which benchmarks failed (skipped with an error) in any repetition; a failed one makes the
// program's run fail (Goals::caseFailed). Every benchmark program runs its cases through one.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                const std::string name = nameWithoutRepeats(run.run_name.str());
                m_failed.insert(name);
                goals().caseFailed(name);
                continue;
            }
            const double seconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const std::string name = nameWithoutRepeats(run.run_name.str());
            if (run.run_type == Run::RT_Iteration)
                m_samples[name].push_back(seconds);
            else if (run.aggregate_name == "median")
                m_medians[name] = seconds;
        }
    }

    // A benchmark that sets its repetitions in code is named "Name/repeats:N"; summaries ask
    // for it by the name they registered.
    static std::string nameWithoutRepeats(std::string name)
    {
        if (const auto at = name.find("/repeats:"); at != std::string::npos) {
            auto end = name.find('/', at + 1);
            name.erase(at, end == std::string::npos ? std::string::npos : end - at);
        }
        return name;
    }

    // The median CPU seconds of one iteration of the benchmark; none when it did not run (a
    // filtered run leaves cases out, and they must not read as taking no time), failed when one
    // of its repetitions failed (what the others measured does not make it a success).
    Figure seconds(const std::string& name) const
    {
        if (m_failed.count(name))
            return Figure::failure();
        if (const auto it = m_medians.find(name); it != m_medians.end())
            return it->second;
        const auto it = m_samples.find(name);
        return it == m_samples.end() ? Figure() : median(it->second);
    }
    Figure ms(const std::string& name) const { return seconds(name) * 1e3; }
    Figure us(const std::string& name) const { return seconds(name) * 1e6; }

    bool ran(const std::string& name) const { return seconds(name).ran(); }
    bool failed(const std::string& name) const { return m_failed.count(name) > 0; }

private:
    std::map<std::string, std::vector<double>> m_samples;
    std::map<std::string, double> m_medians;
    std::set<std::string> m_failed;
};

// A goal judged on the worst median of its benchmarks, from only those that ran: a summary
// says so when some or all of a goal's cases did not run instead of counting them as 0. A case
// that failed misses the goal.
class Worst {
public:
    // Counts the benchmark's median in when it ran; returns it (none when it did not run,
    // failed when it failed).
    Figure add(const Collector& results, const std::string& name)
    {
        const Figure ms = results.ms(name);
        if (ms.failed()) {
            ++m_failed;
            return ms;
        }
        if (!ms.ran()) {
            ++m_missing;
            return ms;
        }
        ++m_ran;
        m_worstMs = std::max(m_worstMs, ms.value());
        return ms;
    }
    double ms() const noexcept { return m_worstMs; }
    int ran() const noexcept { return m_ran; }
    int missing() const noexcept { return m_missing; }
    int failed() const noexcept { return m_failed; }
    // "worst 12.34 ms: within 100 ms", with the cases that did not run named by their number;
    // "not judged" when none ran; the number of cases that failed when one did.
    std::string verdict(double goalMs) const
    {
        char text[160];
        if (m_failed > 0) {
            std::snprintf(text, sizeof text, "%d of the %d cases of the %g ms goal failed: missed", m_failed,
                          m_failed + m_ran + m_missing, goalMs);
            return text;
        }
        if (m_ran == 0) {
            std::snprintf(text, sizeof text, "none of the %d cases of the %g ms goal ran: not judged", m_missing, goalMs);
            return text;
        }
        std::snprintf(text, sizeof text, "worst %.2f ms: %s %g ms", m_worstMs, m_worstMs <= goalMs ? "within" : "over",
                      goalMs);
        std::string verdict = text;
        if (m_missing > 0) {
            std::snprintf(text, sizeof text, " (judged on %d of %d cases; %d did not run)", m_ran, m_ran + m_missing,
                          m_missing);
            verdict += text;
        }
        return verdict;
    }

    // "met" when the worst is within goalMs, "missed" when over or a case failed, "not judged"
    // when none ran.
    std::string judged(double goalMs) const
    {
        if (m_failed > 0)
            return "missed";
        return m_ran == 0 ? "not judged" : m_worstMs <= goalMs ? "met" : "missed";
    }

private:
    double m_worstMs = 0.0;
    int m_ran = 0;
    int m_missing = 0;
    int m_failed = 0;
};

// How late a 1 ms sleep wakes up at the 99th percentile, in milliseconds: latencies closer
// to their goal than this cannot be told apart on this machine in this run.
inline double sleepOvershootP99Ms(int samples = 300)
{
    std::vector<double> late;
    late.reserve(std::size_t(samples));
    for (int i = 0; i < samples; ++i) {
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::chrono::duration<double, std::milli> slept = std::chrono::steady_clock::now() - start;
        late.push_back(std::max(0.0, slept.count() - 1.0));
    }
    std::sort(late.begin(), late.end());
    return late[std::min(late.size() - 1, std::size_t(samples * 0.99))];
}

// The CPU time the process has used, in milliseconds.
inline double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs `program arguments...` and returns what it printed on its standard output; nothing when
// it failed, and when the run only lists the cases (no process is started then).
inline std::optional<std::string> runChildOutput(const std::string& program, const std::vector<std::string>& arguments)
{
    if (listing())
        return std::nullopt;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char*> args{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        args.push_back(const_cast<char*>(argument.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t n; spawned == 0 && (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, std::size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

// Runs `program arguments...` and returns the number it printed; 0 when it failed, and when the
// run only lists the cases (no process is started then).
inline double runChild(const std::string& program, const std::vector<std::string>& arguments)
{
    const std::optional<std::string> output = runChildOutput(program, arguments);
    return output ? std::strtod(output->c_str(), nullptr) : 0;
}
inline double runChild(const std::string& program, const std::string& argument)
{
    return runChild(program, std::vector<std::string>{argument});
}

// Whether the run's filter (--benchmark_filter, as the library took it, or `filter`) names a
// case. What a summary measures outside the library's benchmarks (cases in new processes, a
// first run in the process) is named like a benchmark, so that a filter runs only what it
// names. The library's own rules: empty or "all" names every case; otherwise an extended
// regular expression found anywhere in the name, and with a leading "-" every case it is not
// found in.
inline bool selected(const std::string& name, std::string filter = benchmark::GetBenchmarkFilter())
{
    if (filter.empty() || filter == "all")
        return true;
    const bool negative = filter[0] == '-';
    if (negative)
        filter.erase(0, 1);
    try {
        return std::regex_search(name, std::regex(filter, std::regex::extended)) != negative;
    } catch (const std::regex_error&) {
        return false; // the library refuses such a filter and runs nothing
    }
}

// The verdict of a goal whose case left no figures: "not judged" when the run's filter left the
// case out, else "missed" (it was asked for and failed, which is never a success).
inline std::string withoutFigures(const std::string& caseName)
{
    return selected(caseName) ? "missed" : "not judged";
}

// For a listing run: the cases a summary measures itself that the filter selects, one name a
// line, as the library lists its own.
inline void listCases(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        if (selected(name))
            std::printf("%s\n", name.c_str());
}

// The median over `processes` new processes of the number each printed (a cold case's CPU
// milliseconds); 0 when one failed, negative when one printed a negative number (a child's way
// of saying its result does not count).
inline double childMedianMs(const std::string& program, const std::vector<std::string>& arguments, int processes)
{
    std::vector<double> values;
    for (int i = 0; i < processes; ++i) {
        const double value = runChild(program, arguments);
        if (value <= 0)
            return value;
        values.push_back(value);
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
inline double childMedianMs(const std::string& program, const std::string& argument, int processes)
{
    return childMedianMs(program, std::vector<std::string>{argument}, processes);
}

// A case measured in new processes, named `name` for the filter: the median over `processes`
// new processes of the number each printed; none when the filter leaves it out or the run only
// lists the cases (no process is started); failed when a process failed or said its result
// does not count.
inline Figure childCase(const std::string& name, const std::string& program, const std::vector<std::string>& arguments,
                        int processes)
{
    if (!selected(name) || listing())
        return {};
    const double value = childMedianMs(program, arguments, processes);
    return value > 0 ? Figure(value) : Figure::failure();
}
inline Figure childCase(const std::string& name, const std::string& program, const std::string& argument, int processes)
{
    return childCase(name, program, std::vector<std::string>{argument}, processes);
}

} // namespace benchsummary

#endif
