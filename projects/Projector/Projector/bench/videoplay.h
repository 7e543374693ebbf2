// The video benchmark's summary lines, printed by the benchmark program's main.
#ifndef PROJECTOR_BENCH_VIDEOPLAY_H
#define PROJECTOR_BENCH_VIDEOPLAY_H

void printVideoPlaySummary();

#endif
