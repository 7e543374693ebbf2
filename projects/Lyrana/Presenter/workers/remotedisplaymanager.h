// RemoteDisplayManager: the Presenter's projector displays, the active ones and those removed
// and still ending. Adding an address that is active returns its display; a removed display is
// stopped at once, and the manager's idle thread joins and deletes it once its thread has ended.
#ifndef PRESENTER_WORKERS_REMOTEDISPLAYMANAGER_H
#define PRESENTER_WORKERS_REMOTEDISPLAYMANAGER_H

#include <Presenter/workers/remotedisplay.h>

#include <TesselBase/connection.h>

#include <vellrt/vlthread.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace util {
class VLAppConfig;
}

namespace presenter {

class DisplayObject;
class IPresenter;

using RemoteDisplayRef = std::shared_ptr<RemoteDisplay>;

// Threads: every operation may be called from any thread. The lists are guarded by the
// manager's own mutex, which is never held while a display thread is waited for or a display
// is deleted, and never taken by a display thread.
class RemoteDisplayManager : public vell::VLThread {
public:
    static constexpr int32_t kIdleMs = 1000;

    RemoteDisplayManager(IPresenter& app, util::VLAppConfig& store);
    // Stops the idle thread, then every display.
    ~RemoteDisplayManager() override;

    // The active display of address, else a new started one appended to the active list
    // (peerCheck: see RemoteDisplay).
    RemoteDisplayRef add(const Connection& address, bool closeOnExit, PeerCheck peerCheck = {});
    // Stops the active display of address and moves it to the removed list. False when none.
    bool remove(const Connection& address);
    // Queues object to display, or to every active display in list order when it is null.
    // Returns how many displays it went to.
    size_t queue(DisplayObject& object, RemoteDisplay* display = nullptr);
    // A display code (24 to 27) to every active display.
    void applyDisplayCode(int code);
    // Stops every display of both lists, joins and deletes them.
    void stopAll();

    // A copy of the active list (the window paints and hit-tests from it).
    std::vector<RemoteDisplayRef> activeDisplays() const;
    size_t removedCount() const;
    // Joins and deletes the removed displays whose thread has ended (the idle thread's pass).
    void reapRemoved();

    // Tests: the connect and reply limits of the displays added from now on.
    void setDisplayTimeouts(int32_t connectMs, int32_t replyMs);

    int32_t run() override;

private:
    IPresenter& m_app;
    util::VLAppConfig& m_store;
    mutable std::mutex m_mutex; // guards everything below
    std::vector<RemoteDisplayRef> m_active;
    std::vector<RemoteDisplayRef> m_removed;
    int32_t m_connectMs = RemoteDisplay::kConnectTimeoutMs;
    int32_t m_replyMs = 0; // 0: the connection's own
};

} // namespace presenter

#endif
