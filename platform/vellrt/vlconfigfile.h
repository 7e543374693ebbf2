/* The binary configuration file: a flat, ordered list of named values ("product.bcf").
 *
 * File layout, version 1. All integers little-endian.
 *
 *   offset size  field        rule
 *   0      4     magic        "VLCF" (0x56 0x4C 0x43 0x46)
 *   4      2     version      1; any other version is rejected
 *   6      2     flags        0; other flags are rejected
 *   8      4     entry count  0 .. kMaxEntries (4096)
 *   12     ...   entries      entry count entries, filling the file exactly
 *
 * Entry:
 *   size  field        rule
 *   2     name bytes   n, 1 .. kMaxNameBytes (255)
 *   n     name         UTF-8
 *   1     type         tag below; an unknown tag is rejected
 *   ...   value        as the tag says
 *
 *   tag  type       value bytes
 *   0    empty      none
 *   1    integer    8, signed
 *   2    unsigned   8
 *   3    double     8, IEEE 754 binary64
 *   4    string     4-byte byte count m (<= kMaxValueBytes, 1 MiB), then m bytes of UTF-8
 *   5    bytes      4-byte byte count m (<= kMaxValueBytes), then m bytes
 *
 * The whole file is at most kMaxFileBytes (4 MiB). The reader never trusts a length: each is
 * checked against its cap and against the bytes that remain before anything is allocated.
 * Invalid UTF-8 in a name or string reads as U+FFFD (three bytes each), so the caps apply to
 * the size the entry would have when written back too: a file that loads can be saved.
 * Names may repeat; readers take the values in file order, so a later one wins.
 *
 * Status: VL_STATUS_PARSE_ERROR for malformed bytes (bad magic, version, flags, tag, a length
 * past the end, trailing bytes), VL_STATUS_TOO_LARGE for a file, count or length over its cap,
 * errno when the file cannot be read. A file that fails to load leaves the object unchanged.
 * A VLConfigFile object belongs to one thread. */
#ifndef VELLRT_VLCONFIGFILE_H
#define VELLRT_VLCONFIGFILE_H

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlvalue.h>

#include <cstdint>
#include <vector>

namespace vell {

class VLConfigFile {
public:
    static constexpr uint16_t kVersion = 1;
    static constexpr uint32_t kMaxEntries = 4096;
    static constexpr uint32_t kMaxNameBytes = 255;
    static constexpr uint32_t kMaxValueBytes = 1024u * 1024u;
    static constexpr uint32_t kMaxFileBytes = 4u * 1024u * 1024u;

    VLConfigFile() = default;

    vl_status load(const VLString& path);
    // Written atomically (temporary file, then rename).
    vl_status save(const VLString& path) const;
    vl_status fromBytes(const uint8_t* data, size_t size);
    // VL_STATUS_TOO_LARGE when a name, value, count or the whole passes its cap (values of
    // the message type cannot be stored: VL_STATUS_NOT_SUPPORTED).
    vl_status toBytes(std::vector<uint8_t>& out) const;

    int count() const noexcept { return static_cast<int>(m_entries.size()); }
    // Entry at index; throws VLIndexOutOfBoundsException outside 0..count()-1.
    const VLNamedValue& entry(int index) const;
    // The last value stored under name (as a reader taking them in order would keep), or null.
    const VLValue* find(const VLString& name) const;
    // Replaces the value readers keep (the last entry of that name), or appends one.
    void set(const VLString& name, const VLValue& value);
    // Appends even when the name exists.
    void append(const VLString& name, const VLValue& value);
    void clear() noexcept { m_entries.clear(); }
    const std::vector<VLNamedValue>& entries() const noexcept { return m_entries; }

private:
    std::vector<VLNamedValue> m_entries;
};

} // namespace vell

#endif
