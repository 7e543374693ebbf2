// What the probes of a real Projector process share: its X server and folders, starting and
// stopping it, reaching it, and reading its CPU time and memory from /proc.
#ifndef PROJECTOR_BENCH_PROBEPROCESS_H
#define PROJECTOR_BENCH_PROBEPROCESS_H

#include <Beamlink/beamlink.h>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace probeprocess {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start);
// The median of the values; 0 for none.
double median(std::vector<double> values);
// VmRSS of the process in MiB; 0 when unreadable.
double residentMiB(pid_t pid);
// The CPU time of the process's live threads in milliseconds (their schedulers' own sums, finer
// than the clock ticks of /proc/<pid>/stat).
double cpuMs(pid_t pid);
// The process's CPU time, read until it has stayed the same for quietMs: the work a request
// started (layout, painting, the window's idle warm-up) is done.
double cpuWhenIdle(pid_t pid, int quietMs = 150);
uint16_t freePort();
// Starts the program with its standard output thrown away and its errors appended to errorFile;
// 0 when it could not start.
pid_t spawn(const std::vector<std::string>& words, const std::string& errorFile);
// SIGTERM, then SIGKILL after five seconds.
void stop(pid_t pid);
std::string besideThisProgram(const char* name);
// Connects within timeoutMs (the Projector may still be starting).
bool connectWithin(Beamlink& link, uint16_t port, int timeoutMs);

// A temporary folder for the programs' home, settings, runtime and temporary files, named in
// this process's environment for the programs it starts, and an X server of 1920x1080 at
// display (":N"), the one the environment names.
struct XSession {
    std::string root; // empty when the display is in use or the folder could not be made
    pid_t xserver = 0;
};
XSession startXSession(const std::string& display);

} // namespace probeprocess

#endif
