// What every benchmark program's summary lines are computed from: the median CPU time of each
// benchmark over its repetitions, collected in any reporting mode (every run, aggregates only,
// aggregates displayed only), and the noise floor of the machine during the same run.
#ifndef TOOLS_BENCHSUMMARY_H
#define TOOLS_BENCHSUMMARY_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace benchsummary {

// Shows results as the console reporter does and keeps, per benchmark (by its name without
// the aggregate suffix), the CPU time of each repetition and the median the library computed.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const double seconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Iteration)
                m_samples[name].push_back(seconds);
            else if (run.aggregate_name == "median")
                m_medians[name] = seconds;
        }
    }

    // The median CPU seconds of one iteration of the benchmark; 0 when it did not run.
    double medianSeconds(const std::string& name) const
    {
        if (const auto it = m_medians.find(name); it != m_medians.end())
            return it->second;
        const auto it = m_samples.find(name);
        if (it == m_samples.end() || it->second.empty())
            return 0.0;
        std::vector<double> samples = it->second;
        std::sort(samples.begin(), samples.end());
        const std::size_t n = samples.size();
        return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    }
    double medianMs(const std::string& name) const { return medianSeconds(name) * 1e3; }

private:
    std::map<std::string, std::vector<double>> m_samples;
    std::map<std::string, double> m_medians;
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

} // namespace benchsummary

#endif
