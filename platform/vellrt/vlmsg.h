// VLMsg: the suite's message, a 32-bit id and an ordered list of numbered fields, each a
// VLValue. Requests, replies and notifications between programs are all VLMsgs.
#ifndef VELLRT_VLMSG_H
#define VELLRT_VLMSG_H

#include <vellrt/vlvalue.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace vell {

// One numbered field of a message.
struct VLMsgField {
    // Constructors rather than aggregate initialisation, so that emplace_back can build a field
    // in place with compilers that do not yet take parentheses for aggregates.
    VLMsgField() = default;
    VLMsgField(uint32_t fieldNumber, const VLValue& fieldValue) : number(fieldNumber), value(fieldValue) {}
    VLMsgField(uint32_t fieldNumber, VLValue&& fieldValue) noexcept
        : number(fieldNumber), value(std::move(fieldValue)) {}

    uint32_t number = 0;
    VLValue value;

    bool operator==(const VLMsgField& other) const = default;
};

// Message ids carry their class in the top four bits and the command number below:
//   0x2xxxxxxx request, 0x1xxxxxxx reply (same command number), 0x3xxxxxxx notification.
// Field numbers may repeat; findField finds the first. A value type: copies are deep, moves
// are noexcept. Not thread-safe for writing; hand a copy to another thread.
class VLMsg {
public:
    static constexpr uint32_t kClassRequest = 0x2;
    static constexpr uint32_t kClassReply = 0x1;
    static constexpr uint32_t kClassNotification = 0x3;
    static constexpr uint32_t kCommandMask = 0x0FFFFFFF;

    VLMsg() noexcept = default;
    explicit VLMsg(uint32_t id) noexcept : m_id(id) {}
    VLMsg(const VLMsg&) = default;
    VLMsg(VLMsg&&) noexcept = default;
    VLMsg& operator=(const VLMsg&) = default;
    VLMsg& operator=(VLMsg&&) noexcept = default;
    ~VLMsg() = default;

    uint32_t id() const noexcept { return m_id; }
    void setId(uint32_t id) noexcept { m_id = id; }

    // Id classes.
    static uint32_t idClass(uint32_t id) noexcept { return id >> 28; }
    static uint32_t command(uint32_t id) noexcept { return id & kCommandMask; }
    static uint32_t requestId(uint32_t command) noexcept { return (kClassRequest << 28) | (command & kCommandMask); }
    static uint32_t replyId(uint32_t command) noexcept { return (kClassReply << 28) | (command & kCommandMask); }
    static uint32_t notificationId(uint32_t command) noexcept { return (kClassNotification << 28) | (command & kCommandMask); }
    uint32_t idClass() const noexcept { return idClass(m_id); }
    uint32_t command() const noexcept { return command(m_id); }
    bool isRequest() const noexcept { return idClass() == kClassRequest; }
    bool isReply() const noexcept { return idClass() == kClassReply; }
    bool isNotification() const noexcept { return idClass() == kClassNotification; }
    // True when this is the reply to the request command (class 1, same command number).
    bool isReplyTo(uint32_t requestCommand) const noexcept
    {
        return isReply() && command() == (requestCommand & kCommandMask);
    }

    // Appends a field; returns *this so that fields can be chained.
    VLMsg& add(uint32_t number, const VLValue& value);
    VLMsg& add(uint32_t number, VLValue&& value);

    int getFieldCount() const noexcept { return static_cast<int>(m_fields.size()); }
    // Throws VLIndexOutOfBoundsException outside 0..getFieldCount()-1.
    const VLMsgField& getField(int index) const;
    VLMsgField& getField(int index);
    // Index of the first field with this number at or after from; -1 when there is none.
    int findField(uint32_t number, int from = 0) const noexcept;
    bool hasField(uint32_t number) const noexcept { return findField(number) >= 0; }
    // The value of the first field with this number; null when there is none.
    const VLValue* findValue(uint32_t number) const noexcept;

    // Typed reads of the first field with this number, the default when it is missing.
    int32_t getInt(uint32_t number, int32_t defaultValue = 0) const noexcept;
    uint32_t getUInt(uint32_t number, uint32_t defaultValue = 0) const noexcept;
    int64_t getInt64(uint32_t number, int64_t defaultValue = 0) const noexcept;
    uint64_t getUInt64(uint32_t number, uint64_t defaultValue = 0) const noexcept;
    double getDouble(uint32_t number, double defaultValue = 0.0) const noexcept;
    bool getBool(uint32_t number, bool defaultValue = false) const noexcept;
    VLString getString(uint32_t number, const VLString& defaultValue = VLString()) const;
    VLBytes getBytes(uint32_t number) const;

    // Replaces the value of the first field with this number, or appends one.
    void set(uint32_t number, VLValue value);
    // Takes field index out (throws VLIndexOutOfBoundsException outside the list).
    void removeField(int index);
    // Removes every field with this number; returns how many went.
    int removeFields(uint32_t number);
    // No fields; the id stays.
    void clearFields() noexcept { m_fields.clear(); }
    // Id 0 and no fields.
    void clear() noexcept { m_id = 0; m_fields.clear(); }
    void reserve(int fieldCount) { if (fieldCount > 0) m_fields.reserve(static_cast<size_t>(fieldCount)); }

    const std::vector<VLMsgField>& fields() const noexcept { return m_fields; }
    auto begin() const noexcept { return m_fields.begin(); }
    auto end() const noexcept { return m_fields.end(); }

    bool operator==(const VLMsg& other) const = default;

private:
    uint32_t m_id = 0;
    std::vector<VLMsgField> m_fields;
};

} // namespace vell

#endif
