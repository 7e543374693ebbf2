// libFuzzer target for the Projector's command interpreter: the first byte chooses whether the
// peer is on this host, the rest is a received frame. Any frame that decodes is handled as the
// output window handles it, over a real renderer of a small display; nothing may crash, and the
// reply (which carries the whole display status) must always fit a frame.
#include <Projector/controllers/commandinterpreter.h>

#include <BeamcoreUi/display.h>
#include <desktop/offscreenapp.h>
#include <vellrt/vlmsgcodec.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

class NoOwner : public DisplayOwner {
public:
    void startTransitionTimer(int) override {}
    void stopTransitionTimer() override {}
    void invalidate() override {}
};

// Foreign content that takes every command, so the commands for it are read to the end.
class AcceptingContent : public projector::ForeignContent {
public:
    bool mediaOpen(const vell::VLString&) override { return true; }
    bool mediaCommand(int32_t, int32_t) override { return true; }
    bool mediaState(int32_t& volume, int32_t& playState) override
    {
        volume = 50;
        playState = 3;
        return true;
    }
    void closeSlideShow() override {}
    bool slideShowCommand(int32_t, const vell::VLValue&) override { return true; }
    bool browserCommand(int32_t, const vell::VLValue&) override { return true; }
};

// A window that renders every refresh, as the output window does.
class RenderingHost : public projector::OutputHost {
public:
    explicit RenderingHost(Display& display) : m_display(display) {}
    void refreshDisplay() override { m_display.update(); }
    void closeOutput() override {}
    void startAlertTimer(int32_t) override {}
    projector::ForeignContent* foreignContent() override { return &m_content; }

private:
    Display& m_display;
    AcceptingContent m_content;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    desktop::ensureOffscreenApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    vell::VLMsg message;
    if (vell::VLMsgCodec::decode(data + 1, size - 1, message) != VL_STATUS_SUCCESS)
        return 0;
    const projector::RequestOrigin origin{(data[0] & 1) != 0};

    NoOwner owner;
    Display display(&owner);
    display.setSize(64, 48);
    RenderingHost host(display);
    const projector::CommandFilter filter;
    projector::ReceivedImages images;
    projector::CommandInterpreter interpreter(display, host, filter, images);
    interpreter.setTrace([](const std::string&) {});

    const vell::VLMsg reply = interpreter.handleRequest(message, origin);
    std::vector<uint8_t> frame;
    if (vell::VLMsgCodec::encode(reply, frame) != VL_STATUS_SUCCESS)
        std::abort();
    return 0;
}
