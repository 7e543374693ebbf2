// A number of a benchmark summary, and how it prints: a figure measured in this run, none when
// a case it comes from did not run (a filtered run leaves cases out), or failed when its case
// ran and failed (an error, a process that failed or said its result does not count).
// Arithmetic keeps "failed" first and "none" next, so a sum or a ratio with such a case never
// prints as a number; a goal is judged only on figures that were measured, and a goal of a
// failed case is missed: "not judged" is only for cases the run left out.
#ifndef TOOLS_BENCHSUMMARY_FIGURE_H
#define TOOLS_BENCHSUMMARY_FIGURE_H

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace benchsummary {

class Figure {
public:
    // None: its case did not run.
    Figure() noexcept = default;
    Figure(double value) noexcept : m_value(value), m_ran(true) {}
    // Its case ran and failed.
    static Figure failure() noexcept
    {
        Figure figure;
        figure.m_failed = true;
        return figure;
    }

    // Measured: a number to show and judge.
    bool ran() const noexcept { return m_ran; }
    // Its case (or one it was computed from) failed.
    bool failed() const noexcept { return m_failed; }
    // The number; only meaningful when ran().
    double value() const noexcept { return m_value; }

    friend Figure operator+(Figure a, Figure b) noexcept
    {
        return a.m_ran && b.m_ran ? Figure(a.m_value + b.m_value) : unmeasured(a, b);
    }
    friend Figure operator-(Figure a, Figure b) noexcept
    {
        return a.m_ran && b.m_ran ? Figure(a.m_value - b.m_value) : unmeasured(a, b);
    }
    friend Figure operator*(Figure a, Figure b) noexcept
    {
        return a.m_ran && b.m_ran ? Figure(a.m_value * b.m_value) : unmeasured(a, b);
    }
    // A ratio against a peer that took no time is no ratio either.
    friend Figure operator/(Figure a, Figure b) noexcept
    {
        if (a.m_ran && b.m_ran)
            return b.m_value != 0 ? Figure(a.m_value / b.m_value) : Figure();
        return unmeasured(a, b);
    }

private:
    // What arithmetic with a figure that was not measured gives: failed when either failed.
    static Figure unmeasured(Figure a, Figure b) noexcept { return a.m_failed || b.m_failed ? failure() : Figure(); }

    double m_value = 0.0;
    bool m_ran = false;
    bool m_failed = false;
};

// The larger of two figures, of those that were measured: the worst of a set of cases that
// ran; a failed case is worse than any.
inline Figure larger(Figure a, Figure b) noexcept
{
    if (a.failed() || b.failed())
        return Figure::failure();
    if (!a.ran() || (b.ran() && b.value() > a.value()))
        return b;
    return a;
}

// What a figure of a case that did not run, or failed, prints as.
inline constexpr const char* kNotRun = "not run";
inline constexpr const char* kFailed = "failed";

// The figure in `format`, a printf format of one double ("%.2f ms"), or "not run" or "failed";
// padded to the same width when the format gives the number one ("%9.2f ms"), so tables keep
// their columns.
inline std::string show(Figure figure, const char* format)
{
    char text[64];
    const int width = std::snprintf(text, sizeof text, format, figure.value());
    if (figure.ran())
        return text;
    const char* at = std::strchr(format, '%');
    while (at && *++at && std::strchr("-+ #0", *at)) {
    }
    const bool padded = at && *at >= '1' && *at <= '9';
    std::snprintf(text, sizeof text, "%*s", padded ? std::max(0, width) : 0, figure.failed() ? kFailed : kNotRun);
    return text;
}

// Whether a measured figure is over `limit`; a figure that was not measured is over nothing.
inline bool exceeds(Figure figure, double limit) noexcept
{
    return figure.ran() && figure.value() > limit;
}

// A goal of limits that figures must not exceed: "missed" when a figure failed or a measured one
// is over its limit, else "not judged" when one was not measured, else "met".
struct Limit {
    Figure figure;
    double limit;
};
inline std::string verdict(const std::vector<Limit>& limits)
{
    bool measured = true;
    for (const Limit& limit : limits) {
        if (limit.figure.failed() || exceeds(limit.figure, limit.limit))
            return "missed";
        measured = measured && limit.figure.ran();
    }
    return measured ? "met" : "not judged";
}
inline std::string verdict(Figure figure, double limit)
{
    return verdict({{figure, limit}});
}

// A goal of a figure that must not fall below `floor`: "missed" when measured below it or
// failed, "met" when measured at or above it, "not judged" when not measured.
inline std::string verdictAtLeast(Figure figure, double floor)
{
    if (figure.failed())
        return "missed";
    if (!figure.ran())
        return "not judged";
    return figure.value() < floor ? "missed" : "met";
}

// The median of samples; none when there are none.
inline Figure median(std::vector<double> samples)
{
    if (samples.empty())
        return {};
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

} // namespace benchsummary

#endif
