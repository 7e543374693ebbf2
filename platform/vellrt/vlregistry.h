/* The suite's registry: typed values under "/"-separated key paths, one store per hive.
 *
 * Each hive is one SQLite database, shared safely by every process of the user (WAL journal,
 * busy timeout): two programs may write at once and neither loses a value. Key paths and value
 * names compare without regard to ASCII case, as the suite's key names always have. Folder:
 * $VL_REGISTRY_DIR when set (tests set it); otherwise the user hive lives in
 * $XDG_CONFIG_HOME/vellrt (~/.config/vellrt) and the machine hive in /var/lib/vellrt when that
 * is writable, else in $XDG_DATA_HOME/vellrt (~/.local/share/vellrt). Files are made 0600:
 * values are stored plainly and protected by their permissions.
 *
 * Reads never fail: an absent or unreadable value gives the default. Writes return a status.
 * Every function may be called from any thread and any process. */
#ifndef VELLRT_VLREGISTRY_H
#define VELLRT_VLREGISTRY_H

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

#include <cstdint>

enum VLRegistryHive : int {
    VL_REGISTRY_HIVE_USER = 1,
    VL_REGISTRY_HIVE_MACHINE = 2,
};

vell::VLString vl_registry_getString(int hive, const vell::VLString& key,
                                     const vell::VLString& name,
                                     const vell::VLString& defaultValue = vell::VLString());
int32_t vl_registry_getInteger(int hive, const vell::VLString& key, const vell::VLString& name,
                               int32_t defaultValue = 0);
int64_t vl_registry_getInt64(int hive, const vell::VLString& key, const vell::VLString& name,
                             int64_t defaultValue = 0);
double vl_registry_getDouble(int hive, const vell::VLString& key, const vell::VLString& name,
                             double defaultValue = 0.0);
// True when the value exists.
bool vl_registry_hasValue(int hive, const vell::VLString& key, const vell::VLString& name);

vl_status vl_registry_setString(int hive, const vell::VLString& key, const vell::VLString& name,
                                const vell::VLString& value);
vl_status vl_registry_setInteger(int hive, const vell::VLString& key, const vell::VLString& name,
                                 int32_t value);
vl_status vl_registry_setInt64(int hive, const vell::VLString& key, const vell::VLString& name,
                               int64_t value);
vl_status vl_registry_setDouble(int hive, const vell::VLString& key, const vell::VLString& name,
                                double value);

// Removes one value; removing an absent value succeeds.
vl_status vl_registry_removeValue(int hive, const vell::VLString& key, const vell::VLString& name);
// Removes the key with every value in it and under its sub-keys.
vl_status vl_registry_removeKey(int hive, const vell::VLString& key);

// Names of the values directly under key, in name order.
vell::VLStringArray vl_registry_getValueNames(int hive, const vell::VLString& key);
// The database file of a hive (for diagnostics); empty for an unknown hive.
vell::VLString vl_registry_getPath(int hive);

#endif
