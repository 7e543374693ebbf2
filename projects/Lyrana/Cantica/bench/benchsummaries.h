// The summary lines of the benchmarks kept in other files of this program, printed by main.
#ifndef CANTICA_BENCH_BENCHSUMMARIES_H
#define CANTICA_BENCH_BENCHSUMMARIES_H

#include <benchsummary.h>

#include <string>
#include <vector>

void printSongDatabaseSummary(const benchsummary::Collector& results);
// The song database's cold cases, each run in new processes of `program` (this program).
void printSongDatabaseColdSummary(const std::string& program);
// The names of the cases printSongDatabaseColdSummary measures itself, outside the library's
// benchmarks (listed with them by --benchmark_list_tests).
std::vector<std::string> songDatabaseSummaryCaseNames();
// Runs one child case when `arg` names one (see songdb_bench.cpp): 0 when it does not, else
// 1 after printing its number.
int runSongDatabaseChild(const std::string& arg);

// Taking new songs in (newsongs_bench.cpp): the summary, measured in new processes of
// `program`; its goals are judged with the program's others.
void printNewSongsSummary(const std::string& program);
std::vector<std::string> newSongsSummaryCaseNames();
// Runs one child case of the new songs when `arg` names one: 0 when it does not, else 1 after
// printing its number.
int runNewSongsChild(const std::string& arg);

#endif
