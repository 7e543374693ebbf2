// Conversion between seconds since 1970 and file times (100 ns intervals since 1601), in 64
// bits throughout so that no date wraps in 2038.
#include "vl_time.h"

namespace {

constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
constexpr int64_t kTicksPerSecond = 10000000LL;

} // namespace

extern "C" {

void UnixTimeToFileTime(int64_t unixSeconds, vl_filetime* fileTime)
{
    if (!fileTime)
        return;
    uint64_t ticks = 0;
    if (unixSeconds >= -kSecondsFrom1601To1970) {
        const auto since1601 = static_cast<uint64_t>(unixSeconds + kSecondsFrom1601To1970);
        ticks = since1601 > UINT64_MAX / kTicksPerSecond ? UINT64_MAX : since1601 * kTicksPerSecond;
    }
    fileTime->low = static_cast<uint32_t>(ticks);
    fileTime->high = static_cast<uint32_t>(ticks >> 32);
}

void FileTimeToUnixTime(const vl_filetime* fileTime, int64_t* unixSeconds)
{
    if (!fileTime || !unixSeconds)
        return;
    const uint64_t ticks = (static_cast<uint64_t>(fileTime->high) << 32) | fileTime->low;
    // Whole seconds first, so the difference cannot overflow for any file time.
    const auto seconds = static_cast<int64_t>(ticks / kTicksPerSecond) - kSecondsFrom1601To1970;
    const auto remainder = static_cast<int64_t>(ticks % kTicksPerSecond);
    // Truncation toward zero: before 1970 a partial second moves the result up by one.
    *unixSeconds = (seconds < 0 && remainder > 0) ? seconds + 1 : seconds;
}

} // extern "C"
