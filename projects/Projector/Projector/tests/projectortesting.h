// Helpers of the Projector's tests: a fake output window, fake foreign content, an
// interpreter over a real renderer, and a window thread that serves hand-overs while a test
// thread talks to the server.
#ifndef PROJECTOR_TESTS_PROJECTORTESTING_H
#define PROJECTOR_TESTS_PROJECTORTESTING_H

#include <Projector/controllers/commandinterpreter.h>

#include <BeamcoreUi/display.h>
#include <desktop/offscreenapp.h>

#include <QCoreApplication>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace projectortest {

class FakeOwner : public DisplayOwner {
public:
    void startTransitionTimer(int) override {}
    void stopTransitionTimer() override {}
    void invalidate() override {}
};

class FakeContent : public projector::ForeignContent {
public:
    std::vector<std::string> calls;
    int32_t volume = 40;
    int32_t playState = 3;

    bool mediaOpen(const vell::VLString& path) override { return record("open " + path.toUtf8()); }
    bool mediaCommand(int32_t sub, int32_t value) override
    {
        return record("media " + std::to_string(sub) + " " + std::to_string(value));
    }
    bool mediaState(int32_t& v, int32_t& state) override
    {
        v = volume;
        state = playState;
        return true;
    }
    void closeSlideShow() override { record("close slides"); }
    bool slideShowCommand(int32_t sub, const vell::VLValue& value) override
    {
        return record("slides " + std::to_string(sub) + " " + value.toString().toUtf8());
    }
    bool browserCommand(int32_t sub, const vell::VLValue& value) override
    {
        return record("browser " + std::to_string(sub) + " " + value.toString().toUtf8());
    }
    vell::VLString contentFailure() override { return failure; }
    vell::VLString contentMessage() override { return message; }

    vell::VLString failure; // what contentFailure tells
    vell::VLString message; // what contentMessage tells

private:
    bool record(const std::string& call)
    {
        calls.push_back(call);
        return true;
    }
};

class FakeHost : public projector::OutputHost {
public:
    explicit FakeHost(Display& display) : m_display(display) {}
    int refreshes = 0;
    int closes = 0;
    std::vector<int32_t> alertTimerStarts;
    projector::ForeignContent* content = nullptr;
    bool render = false; // refreshes render the picture

    void refreshDisplay() override
    {
        ++refreshes;
        if (render)
            m_display.update();
    }
    void closeOutput() override { ++closes; }
    void startAlertTimer(int32_t ms) override { alertTimerStarts.push_back(ms); }
    projector::ForeignContent* foreignContent() override { return content; }

private:
    Display& m_display;
};

// An interpreter over a real renderer of a w x h display, with its trace lines collected.
struct InterpreterBench {
    FakeOwner owner;
    Display display{&owner};
    FakeHost host{display};
    projector::CommandFilter filter;
    projector::ReceivedImages images;
    projector::CommandInterpreter interpreter{display, host, filter, images};
    std::vector<std::string> traceLines;

    explicit InterpreterBench(int width = 320, int height = 240, std::string imageFolder = std::string())
        : images(std::move(imageFolder))
    {
        display.setSize(width, height);
        interpreter.setTrace([this](const std::string& line) { traceLines.push_back(line); });
    }
};

// Runs work on a thread of its own while this (the window) thread serves events, until the
// work has returned.
inline void runWhileServing(const std::function<void()>& work)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done.store(true);
    });
    desktop::processEventsUntil([&] { return done.load(); }, 120000);
    worker.join();
}

} // namespace projectortest

#endif
