// Thread-local slots over pthread keys.
#include "vl_tls.h"

#include "internal/record_p.h"

#include <pthread.h>

using namespace basalt;

namespace {

// Gives each handle its own pthread key, kept in a record that slotOf() finds again from the
// handle. Set, get and destroy turn back a handle slotOf() rejects before they touch the key, and
// every thread shares the record while pthread keeps the values apart.
struct TlsRecord {
    uint32_t header = 0;
    pthread_key_t key{};
};

TlsRecord* slotOf(vl_tls_t handle)
{
    return recordOf<TlsRecord>(handle, VL_HANDLE_KIND_TLS);
}

} // namespace

extern "C" {

vl_tls_t vl_tls_create(void)
{
    auto* s = newRecord<TlsRecord>(VL_HANDLE_KIND_TLS);
    if (!s)
        return nullptr;
    // A slot without a key would fail every later set; refuse it here instead.
    if (pthread_key_create(&s->key, nullptr) != 0) {
        // No key exists yet, so only the record is given back.
        releaseRecord(s);
        return nullptr;
    }
    return s;
}

vl_status vl_tls_setValue(vl_tls_t slot, void* value)
{
    auto* s = slotOf(slot);
    if (!s)
        return VL_STATUS_INVALID_HANDLE;
    const int rc = pthread_setspecific(s->key, value);
    return rc == 0 ? VL_STATUS_SUCCESS : vl_status_getSystemErrorStatusForCode(rc);
}

vl_status vl_tls_getValue(vl_tls_t slot, void** value)
{
    auto* s = slotOf(slot);
    if (!s)
        return VL_STATUS_INVALID_HANDLE;
    if (!value)
        return VL_STATUS_INVALID_POINTER;
    *value = pthread_getspecific(s->key);
    return VL_STATUS_SUCCESS;
}

vl_status vl_tls_destroy(vl_tls_t slot)
{
    auto* s = slotOf(slot);
    if (!s)
        return VL_STATUS_INVALID_HANDLE;
    // The key is read from the record, so it goes first; pthread_key_delete runs no destructors on
    // stored values.
    pthread_key_delete(s->key);
    releaseRecord(s);
    return VL_STATUS_SUCCESS;
}

} // extern "C"
