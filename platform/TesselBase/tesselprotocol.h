/* The discovery service's two TCP protocols, shared by the service and its clients: message
 * ids, fields and frame caps.
 *
 * Requests (TCP, default port 9998), answered on the same connection:
 *   request     reply       reply fields, in order
 *   0x20000100  0x10000100  3 text: the service's display name; 4 text: "1.0.5"
 *   0x20000101  0x10000101  1 int32: 0, or VL_STATUS_NOT_OWNER (and 2 text: why) when the
 *                           request did not come from this host
 *   0x20000300  0x10000300  1 int32: 0; then every advert in its message form
 *   other 0x2…  0x00000100  1 int32: VL_STATUS_BAD_REPLY; 2 text: "Invalid message ID"
 *   not 0x2…    none        ignored; no field of a request is read
 * A request frame may be at most kMaxRequestFrameBytes long; a bad frame closes the connection.
 * Replies have a cap of their own, kMaxReplyFrameBytes, which fits a list of the largest table
 * the service keeps (kMaxListedAdverts adverts of at most kMaxAdvertBytes and kMaxAdvertFields
 * fields each).
 *
 * Notifications (TCP, default port 9997), server to watcher only, nothing is read back:
 *   0x30000301  an advert known when the watcher connected, or added later
 *   0x30000302  an advert that expired
 * A notification frame holds one advert; clients accept frames up to kMaxNotifyFrameBytes. */
#ifndef TESSELBASE_TESSELPROTOCOL_H
#define TESSELBASE_TESSELPROTOCOL_H

#include <cstdint>

namespace tessel {

inline constexpr uint32_t MSG_SERVER_INFO = 0x20000100;
inline constexpr uint32_t MSG_SERVER_STOP = 0x20000101;
inline constexpr uint32_t MSG_SERVICE_LIST = 0x20000300;
inline constexpr uint32_t MSG_ERROR = 0x00000100;
inline constexpr uint32_t MSG_SERVICE_ADDED = 0x30000301;
inline constexpr uint32_t MSG_SERVICE_REMOVED = 0x30000302;

inline constexpr uint32_t kCommandServerInfo = 0x100;
inline constexpr uint32_t kCommandServerStop = 0x101;
inline constexpr uint32_t kCommandServiceList = 0x300;

inline constexpr uint32_t kFieldStatus = 1;
inline constexpr uint32_t kFieldText = 2;
inline constexpr uint32_t kFieldDisplayName = 3;
inline constexpr uint32_t kFieldVersion = 4;

inline constexpr const char* kServerVersion = "1.0.5";
inline constexpr const char* kInvalidMessageText = "Invalid message ID";
inline constexpr uint16_t kDefaultNotifyPort = 9997;
inline constexpr uint16_t kDefaultRequestPort = 9998;

inline constexpr uint32_t kMaxRequestFrameBytes = 64 * 1024;
// An advert in its message form: the 1 KiB datagram plus the "ipaddr" the service adds.
inline constexpr uint32_t kMaxAdvertBytes = 1024 + 64;
inline constexpr uint32_t kMaxListedAdverts = 4096;
// Fields of one advert in its message form: a list reply of kMaxListedAdverts adverts and its
// status field stays within the field limit of one frame (2^18, vellrt/vlmsgcodec.h).
inline constexpr uint32_t kMaxAdvertFields = 63;
inline constexpr uint32_t kMaxReplyFrameBytes = kMaxListedAdverts * kMaxAdvertBytes + 64 * 1024;
inline constexpr uint32_t kMaxNotifyFrameBytes = 64 * 1024;

} // namespace tessel

#endif
