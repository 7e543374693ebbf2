/* Readiness and stopping notices to the service manager (the sd_notify datagram protocol),
 * written by hand so the library needs no libsystemd. Safe to call from any thread. */
#ifndef HEARTH_SDNOTIFY_H
#define HEARTH_SDNOTIFY_H

#include <Basalt/vl_status.h>

#include <string>

namespace util {

/* Sends one notice such as "READY=1", "STOPPING=1" or "STATUS=running" (several lines may be
 * joined with '\n') to the socket named by $NOTIFY_SOCKET.
 * Returns 0 when it was sent, and also 0 when no manager listens ($NOTIFY_SOCKET unset);
 * `sent` (optional) then tells the two apart. A bad socket name or a failed send gives a status. */
vl_status sdNotify(const std::string& state, bool* sent = nullptr);

/* The same to an explicit socket name: an absolute path, or '@' + name for a socket in the
 * abstract namespace. Returns VL_STATUS_INVALID_ARGUMENT for any other form or a name too long
 * for a Unix socket address, VL_STATUS_NOT_SUPPORTED for the "vsock:" form. */
vl_status sdNotifySocket(const std::string& socketName, const std::string& state);

} // namespace util

#endif
