// The worst text benchmark's summary lines, printed by the benchmark program's main.
#ifndef PROJECTOR_BENCH_WORSTTEXT_H
#define PROJECTOR_BENCH_WORSTTEXT_H

namespace benchsummary {
class Collector;
}

void printWorstTextSummary(const benchsummary::Collector& results);

#endif
