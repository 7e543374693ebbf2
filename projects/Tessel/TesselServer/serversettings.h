/* The discovery service's tunable values: ports, expiry, limits and time limits. Defaults are
 * the values every program of the suite expects; ServerConfig reads overrides from the
 * registry and the command line overrides those. A plain value type. */
#ifndef TESSELSERVER_SERVERSETTINGS_H
#define TESSELSERVER_SERVERSETTINGS_H

#include <TesselBase/tesselprotocol.h>

#include <Hearth/advert.h>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tessel {

struct ServerSettings {
    static constexpr uint16_t kDefaultAdvertPort = 9999;
    static constexpr uint16_t kDefaultRequestPort = tessel::kDefaultRequestPort;
    static constexpr uint16_t kDefaultNotifyPort = tessel::kDefaultNotifyPort;

    // 0 binds any free port (tests); the bound port is logged and readable from the listener.
    uint16_t advertPort = kDefaultAdvertPort;
    uint16_t requestPort = kDefaultRequestPort;
    uint16_t notifyPort = kDefaultNotifyPort;
    // An advert without a datagram for longer than this is dropped and announced.
    int64_t expiryMs = 20000;
    // Longest wait of each listener loop: bounds how late an expiry is noticed and how long a
    // stop takes.
    int32_t pollIntervalMs = 1000;
    // At most this many adverts are kept; datagrams of further services are dropped. The list
    // reply's cap (TesselBase/tesselprotocol.h) fits this many.
    size_t maxAdverts = tessel::kMaxListedAdverts;
    // Of the table, one remote host may fill at most this many entries, and remote hosts
    // together leave this many for the services of this host: a host that announces thousands
    // of services cannot keep another's from being listed.
    size_t maxAdvertsPerRemoteHost = tessel::kMaxListedAdverts / 8;
    size_t advertsKeptForLocalHost = tessel::kMaxListedAdverts / 8;
    // At most this many watchers, and as many request connections, are served at once.
    size_t maxWatchers = 128;
    // Of the request places, one remote host may hold at most this many, and remote hosts
    // together leave this many for the programs on this host (a local stop or list must
    // never be refused because of another machine).
    size_t maxRequestsPerRemoteHost = 16;
    size_t requestsKeptForLocalHost = 16;
    // Of the watcher places, one remote host may hold at most this many, and remote hosts
    // together leave this many for the programs on this host: no machine on the network can
    // shut the local programs out of discovery.
    size_t maxWatchersPerRemoteHost = 16;
    size_t watchersKeptForLocalHost = 16;
    // A watcher that sends nothing is probed by TCP keep-alive after this much silence (every
    // 2 s, 3 times), so the place of a watcher whose host vanished is freed.
    int32_t watcherKeepAliveIdleMs = 10000;
    // A send to a watcher or request client that does not finish within this ends that peer.
    int32_t sendTimeoutMs = 5000;
    // A request connection silent for longer than this between requests is closed.
    int32_t requestIdleTimeoutMs = 30000;
    // A request frame must arrive whole within this once its first byte came.
    int32_t frameTimeoutMs = 10000;
    // Notifications waiting for one watcher, and their bytes; a watcher that falls this far
    // behind is dropped as a slow reader. The bytes bound holds a full table arriving at once
    // (every service of a site after a power cut) twice over, and keeps a hundred stalled
    // watchers from holding gigabytes.
    size_t watcherQueueCapacity = 8192;
    size_t watcherQueueBytes = 2 * size_t(tessel::kMaxListedAdverts) * tessel::kMaxAdvertBytes;
    // The clock adverts are aged by; empty means the monotonic clock. Tests move it forward.
    std::function<util::VLAdvert::Clock::time_point()> clock;

    util::VLAdvert::Clock::time_point now() const
    {
        return clock ? clock() : util::VLAdvert::Clock::now();
    }
};

} // namespace tessel

#endif
