// Summary figures: a case left out of a run prints as not run and decides no goal, whatever
// arithmetic a summary does with it, while a case that failed misses its goal and makes the run
// fail; the collector tells the cases that ran from those that did not and those that failed;
// cold cases' processes get all their arguments, and a filter names the cases a summary
// measures outside the library as it names the library's own; a listing run is told as the
// library tells it and starts no process; a scratch folder that cannot be made or filled says so;
// a missed goal makes the run fail and is named on its last line, and so does a second goal of
// one name.
#include <benchsummary.h>
#include <goals.h>
#include <scratchfolder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using benchsummary::Figure;
using benchsummary::show;
using benchsummary::verdict;

TEST(BenchSummaryFigure, CaseThatDidNotRunPrintsAsNotRunThroughAnyArithmetic)
{
    const Figure measured(2.0), missing;
    struct Case {
        const char* what;
        Figure figure;
        const char* format;
        std::string shown;
    } cases[] = {
        {"measured", measured, "%.2f ms", "2.00 ms"},
        {"missing", missing, "%.2f ms", "not run"},
        {"missing, padded to the column", missing, "%9.2f ms", "     not run"},
        {"ratio against a missing peer", measured / missing, "%.2fx", "not run"},
        {"ratio of a missing case", missing / measured, "%.2fx", "not run"},
        {"ratio against a peer of no time", measured / Figure(0.0), "%.2fx", "not run"},
        {"sum with a missing case", measured + missing, "%.2f", "not run"},
        {"difference with a missing case", missing - measured, "%.2f", "not run"},
        {"scaled missing case", missing * 1e3, "%.2f", "not run"},
        {"ratio of measured cases", measured / Figure(4.0), "%.2fx", "0.50x"},
        {"larger of a missing and a measured case", benchsummary::larger(missing, measured), "%.1f", "2.0"},
        {"larger of two missing cases", benchsummary::larger(missing, missing), "%.1f", "not run"},
        {"median of no samples", benchsummary::median({}), "%.1f", "not run"},
        {"median of samples", benchsummary::median({3.0, 1.0, 4.0, 2.0}), "%.1f", "2.5"},
        {"failed", Figure::failure(), "%9.2f ms", "      failed"},
        {"ratio against a failed peer", measured / Figure::failure(), "%.2fx", "failed"},
        {"sum of a missing and a failed case", missing + Figure::failure(), "%.2f", "failed"},
        {"larger of a failed and a measured case", benchsummary::larger(Figure::failure(), measured), "%.1f", "failed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(show(c.figure, c.format), c.shown) << c.what;
}

TEST(BenchSummaryFigure, GoalIsJudgedOnlyOnMeasuredFigures)
{
    const Figure missing;
    EXPECT_EQ(verdict(Figure(1.5), 2.0), "met");
    EXPECT_EQ(verdict(Figure(2.0), 2.0), "met");
    EXPECT_EQ(verdict(Figure(2.5), 2.0), "missed");
    EXPECT_EQ(verdict(missing, 2.0), "not judged");
    EXPECT_EQ(verdict(Figure(1.0) / missing, 2.0), "not judged");
    // A goal of several limits: one measured figure over its limit decides it; otherwise a
    // figure that was not measured leaves it open.
    EXPECT_EQ(verdict({{Figure(1.0), 2.0}, {Figure(1.0), 3.0}}), "met");
    EXPECT_EQ(verdict({{Figure(1.0), 2.0}, {missing, 3.0}}), "not judged");
    EXPECT_EQ(verdict({{Figure(5.0), 2.0}, {missing, 3.0}}), "missed");
    // A case that failed is a missed goal, alone, in a ratio, or beside one that did not run.
    EXPECT_EQ(verdict(Figure::failure(), 2.0), "missed");
    EXPECT_EQ(verdict(Figure(1.0) / Figure::failure(), 2.0), "missed");
    EXPECT_EQ(verdict({{missing, 2.0}, {Figure::failure(), 3.0}}), "missed");
    EXPECT_EQ(benchsummary::verdictAtLeast(Figure::failure(), 1.0), "missed");
    EXPECT_EQ(benchsummary::verdictAtLeast(missing, 1.0), "not judged");
}

namespace {

void spin(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(state.iterations());
}

void failing(benchmark::State& state)
{
    for (auto _ : state) {
    }
    state.SkipWithError("refused");
}

// Runs the registered benchmarks the filter names into results, quietly; what the library
// printed on standard output.
std::string runQuietly(benchsummary::Collector& results, const std::string& filter)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    benchmark::RunSpecifiedBenchmarks(&results, filter);
    testing::internal::GetCapturedStderr();
    return testing::internal::GetCapturedStdout();
}

// benchsummary::initialize over a command line of `flags`; the library keeps the program's
// name for the rest of the run. Without flags it puts back the library's defaults (no listing,
// no interleaving) for the cases that follow.
void initializeWith(std::vector<std::string> flags = {"--benchmark_list_tests=false",
                                                      "--benchmark_enable_random_interleaving=false"})
{
    static char program[] = "benchsummary_tests";
    std::vector<char*> argv{program};
    for (std::string& flag : flags)
        argv.push_back(flag.data());
    argv.push_back(nullptr);
    int argc = int(argv.size()) - 1;
    benchsummary::initialize(&argc, argv.data());
}

} // namespace

TEST(BenchSummaryCollector, CaseLeftOutByTheFilterIsNotJudgedAndOneThatFailedMissesItsGoal)
{
    // A case with its iterations set in code is named ".../iterations:N", and one with its
    // repetitions set ".../repeats:N", which the summary leaves out.
    benchmark::RegisterBenchmark("summary/measured", spin)->Iterations(10);
    benchmark::RegisterBenchmark("summary/repeated", spin)->Iterations(10)->Repetitions(3);
    benchmark::RegisterBenchmark("summary/failed", failing)->Iterations(1);
    benchmark::RegisterBenchmark("summary/filtered", spin)->Iterations(10);
    benchsummary::Collector results;
    benchmark::RunSpecifiedBenchmarks(&results, "^summary/(measured|repeated|failed)/");
    benchmark::ClearRegisteredBenchmarks();

    const std::string measured = "summary/measured/iterations:10";
    EXPECT_TRUE(results.ran(measured));
    EXPECT_GT(results.ms(measured).value(), 0.0);
    EXPECT_TRUE(results.ran("summary/repeated/iterations:10"));
    const std::string failed = "summary/failed/iterations:1", filtered = "summary/filtered/iterations:10";
    for (const std::string& name : {failed, filtered})
        EXPECT_FALSE(results.ran(name)) << name;
    EXPECT_TRUE(results.failed(failed));
    EXPECT_FALSE(results.failed(filtered));
    EXPECT_EQ(show(results.ms(filtered), "%.3f ms"), "not run");
    EXPECT_EQ(verdict(results.ms(measured) / results.ms(filtered), 2.0), "not judged");
    EXPECT_EQ(show(results.ms(failed), "%.3f ms"), "failed");
    EXPECT_EQ(verdict(results.ms(measured) / results.ms(failed), 2.0), "missed");

    benchsummary::Worst worst;
    worst.add(results, measured);
    EXPECT_FALSE(worst.add(results, filtered).ran());
    EXPECT_NE(worst.verdict(100.0).find("judged on 1 of 2 cases"), std::string::npos) << worst.verdict(100.0);
    EXPECT_EQ(worst.judged(100.0), "met");
    worst.add(results, failed);
    EXPECT_EQ(worst.judged(100.0), "missed");
    EXPECT_NE(worst.verdict(100.0).find("failed"), std::string::npos) << worst.verdict(100.0);

    // The run of a program whose case failed fails, naming the goal; one whose case was left out
    // by the filter does not.
    benchsummary::Goals goals;
    goals.judge("measured within 100 ms", verdict(results.ms(measured), 100.0));
    goals.judge("filtered within 100 ms", verdict(results.ms(filtered), 100.0));
    EXPECT_EQ(goals.exitStatus(), 0) << goals.lastLine();
    goals.judge("failed within 100 ms", verdict(results.ms(failed), 100.0));
    EXPECT_EQ(goals.exitStatus(), 1);
    EXPECT_EQ(goals.lastLine(), "goals missed: failed within 100 ms");
    // Whatever goals a program judges from it, a case that failed fails the program's run.
    EXPECT_EQ(benchsummary::goals().exitStatus(), 1);
    EXPECT_NE(benchsummary::goals().lastLine().find("case " + failed + " failed"), std::string::npos)
        << benchsummary::goals().lastLine();
}

TEST(BenchSummaryChild, ColdCaseProcessGetsEveryArgumentInOrder)
{
    EXPECT_DOUBLE_EQ(benchsummary::runChild("/bin/sh", {"-c", "echo $1$2", "sh", "3.", "25"}), 3.25);
    EXPECT_DOUBLE_EQ(benchsummary::childMedianMs("/bin/sh", {"-c", "echo $1", "sh", "1.5"}, 3), 1.5);
    EXPECT_EQ(benchsummary::runChild("/bin/sh", std::vector<std::string>{"-c", "exit 1"}), 0.0);
}

TEST(BenchSummaryFilter, NamesCasesAsTheLibraryNamesItsOwn)
{
    // Each filter is given to the library over the same names: a case outside it is selected
    // exactly when the library runs the benchmark of that name (which its iterations set in code
    // name, as they do here).
    std::vector<std::string> names = {"first-slide/renderer", "first-slide/plain", "warm-up/all", "fade"};
    for (std::string& name : names) {
        benchmark::RegisterBenchmark(name.c_str(), spin)->Iterations(1);
        name += "/iterations:1";
    }
    for (const char* filter : {"", "all", ".", "first-slide", "^warm", "plain|fade", "-first", "-.", "nothing",
                               "first-slide/(renderer|plain)/", "[unclosed"}) {
        benchsummary::Collector results;
        runQuietly(results, filter);
        for (const std::string& name : names)
            EXPECT_EQ(benchsummary::selected(name, filter), results.ran(name))
                << "filter \"" << filter << "\", case " << name;
    }
    benchmark::ClearRegisteredBenchmarks();
}

TEST(BenchSummaryFilter, CaseInNewProcessesRunsOnlyWhenTheFilterNamesIt)
{
    const std::filesystem::path mark = std::filesystem::path(testing::TempDir()) / "benchsummary-child-ran";
    std::filesystem::remove(mark);
    const std::vector<std::string> marking = {"-c", "echo ran >> \"$1\"; echo 4.5", "sh", mark.string()};
    const std::string before = benchmark::GetBenchmarkFilter();

    benchmark::SetBenchmarkFilter("first-slide");
    EXPECT_FALSE(benchsummary::childCase("warm-up/all", "/bin/sh", marking, 3).ran());
    EXPECT_FALSE(std::filesystem::exists(mark)) << "a process of a case the filter leaves out was started";
    const Figure ran = benchsummary::childCase("first-slide/plain", "/bin/sh", marking, 3);
    EXPECT_EQ(show(ran, "%.1f"), "4.5");
    std::ifstream lines(mark);
    int processes = 0;
    for (std::string line; std::getline(lines, line);)
        ++processes;
    EXPECT_EQ(processes, 3);

    // A process that failed, or said its number does not count, leaves its case not run.
    // A process that failed, or said its result does not count, fails the case.
    EXPECT_TRUE(benchsummary::childCase("first-slide/a", "/bin/sh", std::vector<std::string>{"-c", "exit 1"}, 3).failed());
    EXPECT_TRUE(benchsummary::childCase("first-slide/b", "/bin/sh", std::vector<std::string>{"-c", "echo -1"}, 3).failed());
    benchmark::SetBenchmarkFilter(before);
    std::filesystem::remove(mark);
}

TEST(BenchSummaryListing, ListingRunIsToldAsTheLibraryTellsIt)
{
    // Each command line is given to the library over one case: the summary reads a listing run
    // exactly when the library lists the case instead of running it, before the library takes
    // its flags (listsOnly) and as initialize keeps it (listing).
    benchmark::RegisterBenchmark("listing/spin", spin)->Iterations(1);
    const char* const kFlag = "--benchmark_list_tests";
    const std::vector<std::vector<std::string>> commandLines = {
        {},
        {kFlag},
        {"--benchmark_list_tests="},
        {"--benchmark_list_tests=true"},
        {"--benchmark_list_tests=TRUE"},
        {"--benchmark_list_tests=1"},
        {"--benchmark_list_tests=yes"},
        {"--benchmark_list_tests=y"},
        {"--benchmark_list_tests=false"},
        {"--benchmark_list_tests=Off"},
        {"--benchmark_list_tests=no"},
        {"--benchmark_list_tests=0"},
        {"--benchmark_list_tests=f"},
        {"--benchmark_list_tests=-"},
        {"--benchmark_list_testsx"},
        {"-benchmark_list_tests"},
        {"benchmark_list_tests"},
        {kFlag, "--benchmark_list_tests=false"},
        {"--benchmark_list_tests=false", "--other", kFlag},
    };
    static char program[] = "benchsummary_tests";
    for (const std::vector<std::string>& line : commandLines) {
        std::vector<std::string> words = line;
        std::vector<char*> argv{program};
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        const bool listing = benchsummary::listsOnly(int(argv.size()) - 1, argv.data());
        std::string said;
        for (const std::string& word : line)
            said += word + " ";

        // The library's flag is put back to its default before each line.
        initializeWith();
        initializeWith(line);
        EXPECT_EQ(listing, benchsummary::listing()) << said;
        benchsummary::Collector results;
        const std::string printed = runQuietly(results, "^listing/");
        EXPECT_EQ(listing, !results.ran("listing/spin/iterations:1")) << said;
        EXPECT_EQ(listing, printed == "listing/spin/iterations:1\n") << said << ": printed " << printed;
    }
    initializeWith();
    benchmark::ClearRegisteredBenchmarks();

    // The cases a summary measures itself are listed as the filter selects them.
    const std::string before = benchmark::GetBenchmarkFilter();
    benchmark::SetBenchmarkFilter("first-slide");
    testing::internal::CaptureStdout();
    benchsummary::listCases({"first-slide/plain", "warm-up/all", "first-slide/busy"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "first-slide/plain\nfirst-slide/busy\n");
    benchmark::SetBenchmarkFilter(before);
}

TEST(BenchSummaryListing, ListingRunStartsNoProcess)
{
    // A summary that goes on after listing still starts none of its cases' processes.
    const std::filesystem::path mark = std::filesystem::path(testing::TempDir()) / "benchsummary-listing-child";
    std::filesystem::remove(mark);
    const std::vector<std::string> marking = {"-c", "echo ran >> \"$1\"; echo 4.5", "sh", mark.string()};

    initializeWith({"--benchmark_list_tests", "--benchmark_enable_random_interleaving=false"});
    EXPECT_FALSE(benchsummary::childCase("first-slide/plain", "/bin/sh", marking, 3).ran());
    EXPECT_EQ(benchsummary::childMedianMs("/bin/sh", marking, 3), 0.0);
    EXPECT_EQ(benchsummary::runChild("/bin/sh", marking), 0.0);
    EXPECT_FALSE(std::filesystem::exists(mark)) << "a listing run started a process";

    // The same case runs in a run that measures.
    initializeWith();
    EXPECT_EQ(show(benchsummary::childCase("first-slide/plain", "/bin/sh", marking, 1), "%.1f"), "4.5");
    EXPECT_TRUE(std::filesystem::exists(mark));
    std::filesystem::remove(mark);
}

TEST(BenchSummaryScratchFolder, FolderThatCannotBeMadeOrFilledIsNotFilled)
{
    namespace fs = std::filesystem;
    const fs::path base = fs::path(testing::TempDir()) / "benchsummary-scratch";
    fs::remove_all(base);
    fs::create_directories(base);
    const char* const before = std::getenv("TMPDIR");
    const std::string kept = before ? before : "";
    const auto restoreTemporaryFolder = [&] {
        if (before)
            ::setenv("TMPDIR", kept.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    };

    // A temporary folder that is a file, or that is not there: nothing is made, nothing throws.
    std::ofstream(base / "file") << "x";
    for (const fs::path& temporary : {base / "file", base / "missing"}) {
        ::setenv("TMPDIR", temporary.c_str(), 1);
        benchsummary::ScratchFolder folder("bench");
        EXPECT_FALSE(folder.filled()) << temporary;
        EXPECT_FALSE(folder.failure().empty()) << temporary;
        EXPECT_FALSE(folder.write("song", "text")) << temporary;
    }
    {
        // A case measured on a folder that is not filled fails, and prints as not run.
        ::setenv("TMPDIR", (base / "missing").c_str(), 1);
        benchsummary::ScratchFolder unfilled("bench");
        restoreTemporaryFolder(); // where the test's captured output goes
        benchmark::RegisterBenchmark("scratch/unfilled", [&unfilled](benchmark::State& state) {
            if (!unfilled.usableFor(state))
                return;
            for (auto _ : state) {
            }
        })->Iterations(1);
        benchsummary::Collector results;
        const std::string printed = runQuietly(results, "^scratch/");
        benchmark::ClearRegisteredBenchmarks();
        EXPECT_FALSE(results.ran("scratch/unfilled/iterations:1"));
        EXPECT_NE(printed.find("could not be made"), std::string::npos) << printed;
    }

    ::setenv("TMPDIR", base.c_str(), 1);
    fs::path made;
    {
        benchsummary::ScratchFolder folder("bench");
        ASSERT_TRUE(folder.filled()) << folder.failure();
        made = folder.path();
        EXPECT_EQ(made.parent_path(), base);
        EXPECT_TRUE(folder.write("song", "text"));
        std::ifstream written(made / "song");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "text");
        // A file the file system has no room for (as on a full disk); the first failure is kept.
        fs::create_symlink("/dev/full", made / "full");
        EXPECT_FALSE(folder.write("full", "text"));
        EXPECT_FALSE(folder.filled());
        const std::string failure = folder.failure();
        EXPECT_NE(failure.find("full"), std::string::npos) << failure;
        folder.fail("later");
        EXPECT_EQ(folder.failure(), failure);
        EXPECT_FALSE(folder.write("song2", "text"));
    }
    EXPECT_FALSE(fs::exists(made)) << "the folder outlived the benchmark";

    restoreTemporaryFolder();
    fs::remove_all(base);
}

TEST(BenchSummaryGoals, AMissedGoalMakesTheRunFailAndIsNamedOnItsLastLine)
{
    const struct {
        std::vector<std::pair<const char*, const char*>> judged;
        int status;
        const char* lastLine;
    } cases[] = {
        {{{"1080p30 frames shown", "missed"}, {"1080p30 CPU", "met"}, {"720p30 frames shown", "missed"}},
         1,
         "goals missed: 1080p30 frames shown; 720p30 frames shown"},
        {{{"1080p30 frames shown", "met"}, {"1080p30 CPU", "not judged"}}, 0, "goals met: 1 of 2 (not judged: 1080p30 CPU)"},
        {{}, 0, "goals met: 0 of 0"},
        // Two goals of one name: the last line would not tell which one missed.
        {{{"first slide under 8 ms", "met"}, {"first slide under 8 ms", "met"}},
         1,
         "goals missed: first slide under 8 ms (a second goal of this name)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastLine);
        benchsummary::Goals goals;
        for (const auto& [name, outcome] : c.judged)
            goals.judge(name, outcome);
        EXPECT_EQ(goals.exitStatus(), c.status);
        EXPECT_EQ(goals.lastLine(), c.lastLine);
    }
}
