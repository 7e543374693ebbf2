// The flood of selects: its benchmarks register themselves; the program's main prints the
// summary after the run.
#ifndef CUETAKER_BENCH_SELECTFLOOD_H
#define CUETAKER_BENCH_SELECTFLOOD_H

namespace selectflood {

/* Prints the medians of the flood and of its peer when they ran; nothing otherwise. */
void printSummary();

} // namespace selectflood

#endif
