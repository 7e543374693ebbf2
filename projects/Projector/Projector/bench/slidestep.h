// The slide step benchmark's summary lines, printed by the benchmark program's main.
#ifndef PROJECTOR_BENCH_SLIDESTEP_H
#define PROJECTOR_BENCH_SLIDESTEP_H

namespace benchsummary {
class Collector;
}

void printSlideStepSummary(const benchsummary::Collector& results);

#endif
