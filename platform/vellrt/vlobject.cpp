// The root object's default operations: identity hash, no lock, no stream form.
#include "vlobject.h"

#include <cstdint>

namespace vell {

VLObject::~VLObject() = default;

uint32_t VLObject::hash() const
{
    auto address = reinterpret_cast<uintptr_t>(this);
    // Objects are aligned, so the low bits carry nothing; fold the high half in for 64-bit.
    return static_cast<uint32_t>((address >> 4) ^ (static_cast<uint64_t>(address) >> 32));
}

vl_status VLObject::lock(int32_t) { return VL_STATUS_SUCCESS; }
vl_status VLObject::lockForReading(int32_t timeoutMs) { return lock(timeoutMs); }
vl_status VLObject::lockForWriting(int32_t timeoutMs) { return lock(timeoutMs); }
vl_status VLObject::unlock() { return VL_STATUS_SUCCESS; }
vl_status VLObject::writeToStream(std::ostream&) const { return VL_STATUS_NOT_SUPPORTED; }
vl_status VLObject::readFromStream(std::istream&) { return VL_STATUS_NOT_SUPPORTED; }

} // namespace vell
