// The goals a benchmark program judged, and its exit status from them. A summary records each
// goal's verdict as it prints it: "met", "missed" (a case of it failed, or a figure was over its
// limit) or "not judged" (the run's filter left its cases out, which is neither). At the end the
// program lists every goal with its verdict; its last line says which goals were missed, and its
// exit status is 1 when one was, so that a run (scripts/bench) fails on a missed goal by its
// status. Each goal has a name of its own: one judged under a name already used is missed under
// that name with a note, so that the last line never leaves unclear which goal it means.
#ifndef TOOLS_BENCHSUMMARY_GOALS_H
#define TOOLS_BENCHSUMMARY_GOALS_H

#include <cstdio>
#include <string>
#include <vector>

namespace benchsummary {

class Goals {
public:
    // Records the verdict ("met", "missed" or "not judged") of the named goal; returns it, for
    // the summary line that shows it.
    std::string judge(const std::string& name, const std::string& verdict)
    {
        for (const Judged& goal : m_judged)
            if (goal.name == name) {
                m_judged.push_back({name + " (a second goal of this name)", "missed"});
                return "missed";
            }
        m_judged.push_back({name, verdict});
        return verdict;
    }
    // Records that a benchmark case failed (skipped with an error): the run fails, whatever the
    // goals judged from what the case left say. Once per case.
    void caseFailed(const std::string& name)
    {
        for (const std::string& failed : m_failedCases)
            if (failed == name)
                return;
        m_failedCases.push_back(name);
    }
    // Every goal with its verdict, one a line, in the order judged, then the cases that failed.
    void print() const
    {
        std::printf("\ngoals:\n");
        for (const Judged& goal : m_judged)
            std::printf("  %-10s %s\n", goal.verdict.c_str(), goal.name.c_str());
        for (const std::string& name : m_failedCases)
            std::printf("  %-10s case %s\n", "failed", name.c_str());
    }
    // The goals missed, then "case NAME failed" for each case that failed.
    std::vector<std::string> missed() const
    {
        std::vector<std::string> names;
        for (const Judged& goal : m_judged)
            if (goal.verdict == "missed")
                names.push_back(goal.name);
        for (const std::string& name : m_failedCases)
            names.push_back("case " + name + " failed");
        return names;
    }
    // "goals missed: a; b", else "goals met: N of M judged" (with those not judged named).
    std::string lastLine() const
    {
        const std::vector<std::string> names = missed();
        std::string line;
        if (!names.empty()) {
            line = "goals missed:";
            for (size_t i = 0; i < names.size(); ++i)
                line += (i ? "; " : " ") + names[i];
            return line;
        }
        int met = 0;
        std::string notJudged;
        for (const Judged& goal : m_judged) {
            if (goal.verdict == "met")
                ++met;
            else
                notJudged += (notJudged.empty() ? "" : "; ") + goal.name;
        }
        line = "goals met: " + std::to_string(met) + " of " + std::to_string(m_judged.size());
        if (!notJudged.empty())
            line += " (not judged: " + notJudged + ")";
        return line;
    }
    int exitStatus() const { return missed().empty() ? 0 : 1; }

private:
    struct Judged {
        std::string name;
        std::string verdict;
    };
    std::vector<Judged> m_judged;
    std::vector<std::string> m_failedCases;
};

// The program's goals.
inline Goals& goals()
{
    static Goals instance;
    return instance;
}

// Prints every goal and the last line, and returns the program's exit status: a benchmark
// program's main ends with `return benchsummary::finish();`.
inline int finish()
{
    goals().print();
    std::printf("%s\n", goals().lastLine().c_str());
    std::fflush(stdout);
    return goals().exitStatus();
}

} // namespace benchsummary

#endif
