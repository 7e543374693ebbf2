// The video benchmark's summary lines, printed by the benchmark program's main.
#ifndef PROJECTOR_BENCH_VIDEOPLAY_H
#define PROJECTOR_BENCH_VIDEOPLAY_H

// Takes --video-rounds=N (the rounds of each player per repetition, 3 by default) off the
// command line.
void takeVideoOptions(int* argc, char** argv);
// Prints the summary and judges its goals (benchsummary::goals).
void printVideoPlaySummary();

#endif
