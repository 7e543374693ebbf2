/* SetupStore: the settings the setup programs read and write, directly under the suite's
 * registry root, with every write checked: the first failure is kept (which value, why) so the
 * program can show it and end with a failure status. Tests derive it to make writes fail.
 * Main thread. */
#ifndef SETUPSHELL_SETUPSTORE_H
#define SETUPSHELL_SETUPSTORE_H

#include <cstdint>

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>

class SetupStore {
public:
    /* registryRoot: the suite's registry root ("Software/<company>/<registry name>"). */
    explicit SetupStore(const vell::VLString& registryRoot);
    virtual ~SetupStore();

    const vell::VLString& root() const noexcept { return m_root; }

    virtual vell::VLString readString(const vell::VLString& name, const vell::VLString& defaultValue, int hive) const;
    virtual int32_t readInteger(const vell::VLString& name, int32_t defaultValue, int hive) const;
    virtual bool hasValue(const vell::VLString& name, int hive) const;

    /* Each returns its status and keeps the first failure. */
    vl_status writeString(const vell::VLString& name, const vell::VLString& value, int hive);
    vl_status writeInteger(const vell::VLString& name, int32_t value, int hive);
    /* Removing a value that is not there succeeds. */
    vl_status removeValue(const vell::VLString& name, int hive);

    bool failed() const noexcept { return m_failure != VL_STATUS_SUCCESS; }
    vl_status failure() const noexcept { return m_failure; }
    const vell::VLString& failedValue() const noexcept { return m_failedValue; }
    /* What to tell the user about the first failure (HTML subset, escaped). */
    vell::VLString failureMessage() const;

protected:
    /* The writes themselves. */
    virtual vl_status doWriteString(const vell::VLString& name, const vell::VLString& value, int hive);
    virtual vl_status doWriteInteger(const vell::VLString& name, int32_t value, int hive);
    virtual vl_status doRemoveValue(const vell::VLString& name, int hive);

private:
    vl_status record(const vell::VLString& name, vl_status status);

    vell::VLString m_root;
    vl_status m_failure = VL_STATUS_SUCCESS;
    vell::VLString m_failedValue;
};

#endif
