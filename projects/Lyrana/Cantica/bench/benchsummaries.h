// The summary lines of the benchmarks kept in other files of this program, printed by main.
#ifndef CANTICA_BENCH_BENCHSUMMARIES_H
#define CANTICA_BENCH_BENCHSUMMARIES_H

#include <benchsummary.h>

void printSongDatabaseSummary(const benchsummary::Collector& results);

#endif
