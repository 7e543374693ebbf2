// SetupStore: checked registry reads and writes of the setup programs.
#include <SetupShell/setupstore.h>

#include <Trellis/htmlescape.h>
#include <vellrt/vlregistry.h>

using vell::VLString;

// Reads and writes settings below one registry root. The result of each attempted write or removal
// passes through record, which keeps the first failure for failureMessage, while reads leave that
// state alone. The registry changes themselves sit in virtual methods, so a derived class can
// replace them and keep the bookkeeping.
SetupStore::SetupStore(const VLString& registryRoot) : m_root(registryRoot) {}

SetupStore::~SetupStore() = default;

VLString SetupStore::readString(const VLString& name, const VLString& defaultValue, int hive) const
{
    return vl_registry_getString(hive, m_root, name, defaultValue);
}

int32_t SetupStore::readInteger(const VLString& name, int32_t defaultValue, int hive) const
{
    return vl_registry_getInteger(hive, m_root, name, defaultValue);
}

bool SetupStore::hasValue(const VLString& name, int hive) const
{
    return vl_registry_hasValue(hive, m_root, name);
}

vl_status SetupStore::record(const VLString& name, vl_status status)
{
    // A later success does not clear the failure, and a later error does not replace it: if A
    // fails, B fails and C succeeds, A and its status remain.
    if (status != VL_STATUS_SUCCESS && m_failure == VL_STATUS_SUCCESS) {
        m_failure = status;
        m_failedValue = name;
    }
    return status;
}

vl_status SetupStore::writeString(const VLString& name, const VLString& value, int hive)
{
    return record(name, doWriteString(name, value, hive));
}

vl_status SetupStore::writeInteger(const VLString& name, int32_t value, int hive)
{
    return record(name, doWriteInteger(name, value, hive));
}

vl_status SetupStore::removeValue(const VLString& name, int hive)
{
    // An absent value returns before record, so this reports success even when an earlier write
    // has failed, and failed() stays true.
    if (!hasValue(name, hive))
        return VL_STATUS_SUCCESS;
    return record(name, doRemoveValue(name, hive));
}

vl_status SetupStore::doWriteString(const VLString& name, const VLString& value, int hive)
{
    return vl_registry_setString(hive, m_root, name, value);
}

vl_status SetupStore::doWriteInteger(const VLString& name, int32_t value, int hive)
{
    return vl_registry_setInteger(hive, m_root, name, value);
}

vl_status SetupStore::doRemoveValue(const VLString& name, int hive)
{
    return vl_registry_removeValue(hive, m_root, name);
}

VLString SetupStore::failureMessage() const
{
    // Useful only once failed() is true, since until then the name is empty and the status is
    // still VL_STATUS_SUCCESS.
    return VLString("<b>The setting \"") + htmlEscape(m_failedValue)
           + VLString("\" could not be saved.</b><p>") + htmlEscape(VLString(vl_status_getText(m_failure)))
           + VLString("<p>Check that the settings folder can be written, then run the setup again.");
}
