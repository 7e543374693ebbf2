// The client-connection helper shared by every TCP client of the suite.
#include <Hearth/tcpclient.h>

#include <vellrt/vlsocket.h>

#include <memory>

namespace util {

namespace {
// With 3 probes 2000 ms apart, a host that vanished is given up about 6 s after the idle time set
// in the options has passed.
constexpr int32_t kKeepAliveIntervalMs = 2000;
constexpr int kKeepAliveProbes = 3;
}

vl_status connectTcp(vell::VLTcpSocket& tcp, const vell::VLString& host, int32_t port,
                     const TcpClientOptions& options)
{
    // Tested before the cast to 16 bits, which would turn 65537 into port 1 and connect to the
    // wrong service.
    if (port < 1 || port > 65535)
        return vl_status_setLastError(VL_STATUS_INVALID_ARGUMENT);
    const vl_status status = tcp.connect(host, static_cast<uint16_t>(port), options.connectTimeoutMs);
    if (status != VL_STATUS_SUCCESS)
        return status;
    tcp.setNoDelay(true);
    tcp.setSendTimeLimitMs(options.sendTimeoutMs);
    if (options.keepAliveIdleMs != vell::kWaitForever)
        tcp.setKeepAlive(options.keepAliveIdleMs, kKeepAliveIntervalMs, kKeepAliveProbes);
    // Leaves the last error matching the returned success, whatever the option calls above did to
    // it.
    return vl_status_setLastError(VL_STATUS_SUCCESS);
}

void attachMessageSocket(std::unique_ptr<vell::VLTcpSocket> tcp, const TcpClientOptions& options,
                         vell::VLMsgSocket& socket)
{
    socket.attach(tcp.release(), true);
    socket.setMaxFrameBytes(options.maxFrameBytes);
    socket.setFrameTimeoutMs(options.frameTimeoutMs);
}

vl_status connectMessageSocket(const vell::VLString& host, int32_t port,
                               const TcpClientOptions& options, vell::VLMsgSocket& socket)
{
    auto tcp = std::make_unique<vell::VLTcpSocket>();
    const vl_status status = connectTcp(*tcp, host, port, options);
    // On failure the unique_ptr still owns the TCP socket and deletes it as the function returns.
    if (status == VL_STATUS_SUCCESS)
        attachMessageSocket(std::move(tcp), options, socket);
    return status;
}

} // namespace util
