// Handle records: the shared header word, the kind check every handle operation starts with,
// and allocation and release that clear a record before its memory goes back.
#ifndef BASALT_INTERNAL_RECORD_P_H
#define BASALT_INTERNAL_RECORD_P_H

#include <Basalt/vl_status.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace basalt {

inline uint32_t makeHeader(uint32_t kind, std::size_t recordBytes)
{
    return kind | (static_cast<uint32_t>(std::min<std::size_t>(recordBytes, 0xFFFF)) << 16);
}

// The record behind a handle when the handle is not null and its header names the expected
// kind; null otherwise. Every record type starts with its uint32_t header.
template <typename Record>
Record* recordOf(void* handle, uint32_t kind)
{
    if (!handle)
        return nullptr;
    uint32_t header = 0;
    std::memcpy(&header, handle, sizeof header);
    return (header & 0xFFFFu) == kind ? static_cast<Record*>(handle) : nullptr;
}

// Allocates a record and writes its header; null when memory is short.
template <typename Record, typename... Args>
Record* newRecord(uint32_t kind, Args&&... args)
{
    void* memory = ::operator new(sizeof(Record), std::nothrow);
    if (!memory)
        return nullptr;
    std::memset(memory, 0, sizeof(Record));
    auto* record = new (memory) Record(std::forward<Args>(args)...);
    record->header = makeHeader(kind, sizeof(Record));
    return record;
}

// Ends the record and clears its memory, so that a stale copy of the handle fails the kind
// check for as long as the memory is not reused.
template <typename Record>
void releaseRecord(Record* record)
{
    record->~Record();
    std::memset(static_cast<void*>(record), 0, sizeof(Record));
    ::operator delete(static_cast<void*>(record));
}

// Stores the status as the calling thread's last status and hands it back.
inline vl_status report(vl_status status)
{
    return vl_status_setLastError(status);
}

} // namespace basalt

#endif
