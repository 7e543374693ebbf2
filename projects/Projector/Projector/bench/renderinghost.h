// Stand-ins for the output window that the command core's benchmarks draw through: the
// display and the command core run on the benchmark's thread, with no window, timers or
// foreign content behind them.
#ifndef PROJECTOR_BENCH_RENDERINGHOST_H
#define PROJECTOR_BENCH_RENDERINGHOST_H

#include <Projector/controllers/outputhost.h>

#include <BeamcoreUi/display.h>

#include <cstdint>

namespace benchhost {

struct NoOwner : DisplayOwner {
    void startTransitionTimer(int) override {}
    void stopTransitionTimer() override {}
    void invalidate() override {}
};

struct RenderingHost : projector::OutputHost {
    Display* display = nullptr;
    void refreshDisplay() override { display->update(); }
    void closeOutput() override {}
    void startAlertTimer(int32_t) override {}
    projector::ForeignContent* foreignContent() override { return nullptr; }
};

} // namespace benchhost

#endif
