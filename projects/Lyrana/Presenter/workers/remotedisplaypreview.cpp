// The preview thread: takes the waiting requests, draws the newest of each run of pictures and
// hands every result on in order.
#include <Presenter/workers/remotedisplaypreview.h>

#include <utility>
#include <vector>

namespace presenter {

RemoteDisplayPreview::RemoteDisplayPreview(Show show) : m_show(std::move(show)) {}

RemoteDisplayPreview::~RemoteDisplayPreview() { finish(); }

void RemoteDisplayPreview::request(std::shared_ptr<ProjectorDisplay> display, uint64_t number)
{
    m_requests.add(Request{std::move(display), number});
}

void RemoteDisplayPreview::finish()
{
    m_requests.close(); // the thread draws what is left, then ends
    vell::VLThread::stop(true);
    m_requests.drain(); // what came while no thread ran
}

int32_t RemoteDisplayPreview::run()
{
    for (;;) {
        Request first;
        const vl_status taken = m_requests.take(first);
        std::vector<Request> batch;
        if (taken == VL_STATUS_SUCCESS)
            batch.push_back(std::move(first));
        for (Request& more : m_requests.drain())
            batch.push_back(std::move(more));
        draw(batch);
        if (taken != VL_STATUS_SUCCESS)
            return 0;
    }
}

void RemoteDisplayPreview::draw(std::vector<Request>& batch)
{
    for (size_t i = 0; i < batch.size(); ++i) {
        ProjectorDisplay& display = *batch[i].display;
        if (display.frozen()) {
            // A frozen display keeps showing the picture it had.
            m_show(nullptr, batch[i].number);
            continue;
        }
        // A picture the next one replaces is never seen; a frozen one next keeps this one.
        if (i + 1 < batch.size() && !batch[i + 1].display->frozen())
            continue;
        display.update();
        m_show(std::move(batch[i].display), batch[i].number);
    }
}

} // namespace presenter
