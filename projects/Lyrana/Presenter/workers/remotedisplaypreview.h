// RemoteDisplayPreview: draws a display's preview pictures on a thread of its own, so that a
// slide change queued to the display never waits behind a picture being drawn (a full-size
// picture takes milliseconds, and far longer on a loaded machine).
#ifndef PRESENTER_WORKERS_REMOTEDISPLAYPREVIEW_H
#define PRESENTER_WORKERS_REMOTEDISPLAYPREVIEW_H

#include <BeamcoreUi/projectordisplay.h>

#include <vellrt/vlqueue.h>
#include <vellrt/vlthread.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace presenter {

class RemoteDisplayPreview : public vell::VLThread {
public:
    // Called on the preview thread, in the order of the requests, with the drawn picture and
    // the number it was requested with; a null picture: the display is frozen, so the picture
    // shown so far stays.
    using Show = std::function<void(std::shared_ptr<const ProjectorDisplay> picture, uint64_t number)>;

    // Not started. show outlives the thread.
    explicit RemoteDisplayPreview(Show show);
    // Finishes (see finish).
    ~RemoteDisplayPreview() override;
    RemoteDisplayPreview(const RemoteDisplayPreview&) = delete;
    RemoteDisplayPreview& operator=(const RemoteDisplayPreview&) = delete;

    // Any thread: draws display (a copy nobody else changes). A picture still waiting when a
    // later one is asked for is never drawn: the later one replaces it.
    void request(std::shared_ptr<ProjectorDisplay> display, uint64_t number);
    // Draws and shows what is still waiting, then ends and joins the thread. Once; later
    // requests are dropped.
    void finish();

    int32_t run() override;

private:
    struct Request {
        std::shared_ptr<ProjectorDisplay> display;
        uint64_t number = 0;
    };
    void draw(std::vector<Request>& batch);

    Show m_show;
    vell::VLQueue<Request> m_requests;
};

} // namespace presenter

#endif
