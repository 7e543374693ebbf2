// The outside probe of a real Projector process (outsideprobe.cpp), run instead of the
// benchmarks when the program is given --outside-probe=:N.
#ifndef PROJECTOR_BENCH_OUTSIDEPROBE_H
#define PROJECTOR_BENCH_OUTSIDEPROBE_H

// The probe's exit status: 0 when it ran, 2 when it could not.
int runOutsideProbe(int argc, char** argv);

#endif
