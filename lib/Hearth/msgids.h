/* Command numbers and field numbers of the request/reply and notification exchanges, and the
 * checked reads of 32-bit fields that every side of them uses on values from the network.
 *
 * Message ids: bits 31-28 the class (0x2 request, 0x1 reply, 0x3 notification), bits 27-0 the
 * command number; a reply carries its request's command number. Reply field 1 is the outcome:
 * a signed 32-bit status, 0 for success.
 *
 *   command  request                 request fields                reply fields read
 *   0x103    login-required query    none                          8 bool
 *   0x104    login                   9 user, 10 password (text)    1 status, 57 login id (opt.)
 *   0x105    logout                  none                          1 status
 *   0x106    handshake               5 client type (int32)         1 status
 *   0x109    notify                  1 code, 2 text; or any fields 1 status
 *   0x10A    system message          47 value (int32)              1 status
 *   0x10B    subscription            44 filter (uint32)            1 status
 *   0x10C    server information      none                          129-135 program identity */
#ifndef HEARTH_MSGIDS_H
#define HEARTH_MSGIDS_H

#include <vellrt/vlmsg.h>

#include <cstdint>

namespace util::msgids {

inline constexpr uint32_t kCommandLoginRequired = 0x103;
inline constexpr uint32_t kCommandLogin = 0x104;
inline constexpr uint32_t kCommandLogout = 0x105;
inline constexpr uint32_t kCommandHandshake = 0x106;
inline constexpr uint32_t kCommandNotify = 0x109;
inline constexpr uint32_t kCommandSysMsg = 0x10A;
inline constexpr uint32_t kCommandSubscribe = 0x10B;
inline constexpr uint32_t kCommandServerInfo = 0x10C;

inline constexpr uint32_t kFieldStatus = 1;
inline constexpr uint32_t kFieldText = 2;
inline constexpr uint32_t kFieldNotifyCode = 1;
inline constexpr uint32_t kFieldNotifyText = 2;
inline constexpr uint32_t kFieldClientType = 5;
inline constexpr uint32_t kFieldLoginRequired = 8;
inline constexpr uint32_t kFieldUser = 9;
inline constexpr uint32_t kFieldPassword = 10;
inline constexpr uint32_t kFieldFilter = 44;
inline constexpr uint32_t kFieldSysMsgValue = 47;
inline constexpr uint32_t kFieldLoginId = 57;

inline constexpr uint32_t kSubscribeRequestId = 0x2000010B;
inline constexpr uint32_t kSubscribeReplyId = 0x1000010B;

/* Reads field number as a 32-bit pattern. Only integer values count, and only those in
 * -2^31 .. 2^32-1, so a status written signed by one peer and unsigned by another reads the
 * same; text, bytes, doubles, nested messages and wider numbers are refused (false, out
 * untouched), so a peer can never slip a value past a range check by changing its type. */
inline bool readField32(const vell::VLMsg& message, uint32_t number, uint32_t& out)
{
    const vell::VLValue* value = message.findValue(number);
    if (!value)
        return false;
    if (value->type() == vell::VLValue::Type::Int)
    {
        const int64_t wide = value->toInt64();
        if (wide < INT32_MIN || wide > static_cast<int64_t>(UINT32_MAX))
            return false;
    }
    else if (value->type() == vell::VLValue::Type::UInt)
    {
        if (value->toUInt64() > UINT32_MAX)
            return false;
    }
    else
        return false;
    out = value->toUInt();
    return true;
}

// As readField32, for a signed 32-bit field (statuses, ids, counts).
inline bool readFieldInt32(const vell::VLMsg& message, uint32_t number, int32_t& out)
{
    uint32_t bits = 0;
    if (!readField32(message, number, bits))
        return false;
    out = static_cast<int32_t>(bits);
    return true;
}

} // namespace util::msgids

#endif
