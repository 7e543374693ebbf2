/* The root of the core library's class tree: an object that can be hashed, locked and written
 * to or read from a byte stream. The base class does not lock; VLLockableObject does. */
#ifndef VELLRT_VLOBJECT_H
#define VELLRT_VLOBJECT_H

#include <Basalt/vl_status.h>

#include <cstdint>
#include <iosfwd>

namespace vell {

/* Time limit meaning "wait for ever" for every lock and wait of the core library. */
inline constexpr int32_t kWaitForever = -1;

class VLObject {
public:
    VLObject() = default;
    VLObject(const VLObject&) = default;
    VLObject& operator=(const VLObject&) = default;

    // The virtual operations keep this order; subclasses across the suite rely on it.
    virtual ~VLObject();
    // A hash of the object's identity (its address) unless a subclass hashes its value.
    virtual uint32_t hash() const;
    // Takes the object's lock, waiting at most timeoutMs (kWaitForever: no limit).
    // The base object has no lock and always succeeds.
    virtual vl_status lock(int32_t timeoutMs = kWaitForever);
    virtual vl_status lockForReading(int32_t timeoutMs = kWaitForever);
    virtual vl_status lockForWriting(int32_t timeoutMs = kWaitForever);
    virtual vl_status unlock();
    // Byte-stream forms; the base class has none and answers VL_STATUS_NOT_SUPPORTED.
    virtual vl_status writeToStream(std::ostream& stream) const;
    virtual vl_status readFromStream(std::istream& stream);
};

} // namespace vell

#endif
