// The video probe of a real Projector process (videoprobe.cpp), run instead of the benchmarks
// when the program is given --video-probe=:N; the video benchmark runs it once per repetition.
#ifndef PROJECTOR_BENCH_VIDEOPROBE_H
#define PROJECTOR_BENCH_VIDEOPROBE_H

#include <string>

// The clips the probe plays: name, size and frame rate.
struct VideoClipKind {
    const char* name;
    int width;
    int height;
    int framesPerSecond;
};
inline constexpr VideoClipKind kVideoClipKinds[] = {{"1080p30", 1920, 1080, 30}, {"1080p60", 1920, 1080, 60}, {"720p30", 1280, 720, 30}};

// The probe's exit status: 0 when it ran, 2 when it could not. It prints one line that begins
// with "video-probe" and holds its figures as name=value pairs.
int runVideoProbe(int argc, char** argv);

#endif
