// What the tests' stand-in Projector script runs in its own process (so the process id stays
// the one Reelcast started): it takes an instance number in the given registry and publishes
// the given port at once, as a starting Projector does, but listens on that port only after
// the given delay, as a Projector that is still starting. Accepted connections are kept open.
// It ends when killed, or after two minutes so that nothing is left running.
//   Reelcast_standin BASE PORT DELAY_MS
#include <Projector/workers/instanceregistry.h>

#include <vellrt/vlsocket.h>

#include <chrono>
#include <cstdlib>
#include <list>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    projector::InstanceRegistry registry{vell::VLString(argv[1])};
    const int port = std::atoi(argv[2]);
    if (registry.acquire() != VL_STATUS_SUCCESS || registry.publish(port) != VL_STATUS_SUCCESS)
        return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[3])));
    vell::VLTcpSocket listener;
    if (listener.listen(vell::VLString("127.0.0.1"), uint16_t(port)) != VL_STATUS_SUCCESS)
        return 1;
    std::list<vell::VLTcpSocket> clients;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < end) {
        vell::VLTcpSocket client;
        if (listener.accept(client, 200) == VL_STATUS_SUCCESS)
            clients.push_back(std::move(client));
    }
    return 0;
}
