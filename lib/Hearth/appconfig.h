/* VLAppConfig: the configuration object of every program: product and program identity,
 * registry root and typed registry access under it, date/time formats, the product's folders,
 * currency, product values, resource and help lookup and the setup launch.
 *
 * Threads: build and init on the main thread. Afterwards every getter may be called from any
 * thread, also while another thread moves the data folder with setDataDir: the folders,
 * formats, identities and product values are guarded by one reader/writer lock and handed out
 * as copies. Registry access needs no lock of its own (the registry is safe across threads and
 * processes). runSetup blocks until the setup is done. */
#ifndef HEARTH_APPCONFIG_H
#define HEARTH_APPCONFIG_H

#include <Hearth/appinfo.h>
#include <Hearth/datetimeformats.h>
#include <Hearth/productvalues.h>
#include <Hearth/resources.h>

#include <Basalt/vl_status.h>
#include <vellrt/vlregistry.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>
#include <vellrt/vltime.h>
#include <vellrt/vlvalue.h>

#include <atomic>
#include <cstdint>
#include <shared_mutex>

namespace util {

/* Registry values read by init, directly under the registry root:
 *   per user (hive 1):      "dateformat", "timeformat", "timestampformat", "currency"
 *   machine-wide (hive 2):  "installdir", "resourcedir", "localdatadir", "datadir", "tempdir",
 *                           "logdir"; "setuppid" (written by a running setup program)
 * Registry root: "Software/" + PRODUCT_COMPANY + "/" + the registry name given to init. */
class VLAppConfig {
public:
    enum FormatType { FormatStored = 0, FormatConverted = 1 };
    enum DateHint { DateNearest = 0, DateInPast = 1, DateInFuture = 2 };
    enum Hive { HiveUser = VL_REGISTRY_HIVE_USER, HiveMachine = VL_REGISTRY_HIVE_MACHINE };

    // Empty identities, the maker's product values, the program folder of the running
    // executable; init(name) when name is not empty.
    explicit VLAppConfig(const vell::VLString& name = vell::VLString());
    // The same with an explicit program folder (a tool acting for another installation, tests).
    VLAppConfig(const vell::VLString& name, const vell::VLString& programDir);
    VLAppConfig(const VLAppConfig& other);
    VLAppConfig& operator=(const VLAppConfig& other);
    virtual ~VLAppConfig();

    // Sets the registry root with name as the registry name and loads formats, folders and
    // currency from the registry and the user's locale. Creates no folders.
    void init(const vell::VLString& name);
    // Moves the data folder; temp and log folders follow it unless the registry names them.
    void setDataDir(const vell::VLString& dir);

    void setProgramInfo(const VLAppInfo& info);
    void setProductInfo(const VLAppInfo& info);
    VLAppInfo program() const;
    VLAppInfo product() const;

    vell::VLString getRegistryKey() const;
    vell::VLString getInstallDir() const;
    vell::VLString getTempDir() const;
    vell::VLString getLogDir() const;
    vell::VLString getProgDir() const;
    vell::VLString getDataDir() const;
    vell::VLString getLocalDataDir() const;
    vell::VLString getResourceDir() const;
    vell::VLString getUserDocsDir() const;
    vell::VLString getCurrencyString() const;

    vell::VLString getProgramName() const;
    vell::VLString getProductName() const;
    uint32_t getProgramID() const;
    uint32_t getProgramKey() const;
    uint32_t getMajorVersion() const;
    uint32_t getMinorVersion() const;
    // "v" major "." minor of the program.
    vell::VLString getVersionString() const;
    vell::VLString getCompanyName() const;
    vell::VLString getCompanyURL() const;
    // The company URL without a leading "http://" or "https://" and one trailing "/".
    vell::VLString getCompanyWebsite() const;
    // Company name + " " + product name.
    vell::VLString getProductTitle() const;

    // The stored form, or with FormatConverted a strftime pattern (VLDateTimeFormats).
    vell::VLString getDateFormat(FormatType form = FormatStored) const;
    vell::VLString getTimeFormat(FormatType form = FormatStored) const;
    vell::VLString getTimestampFormat(FormatType form = FormatStored) const;

    // Registry access under the root (+ "/" + subKey when subKey is not empty). Reads give the
    // default when the value is absent; writes report through status().
    vell::VLString getRegistryString(const vell::VLString& subKey, const vell::VLString& name,
                                     const vell::VLString& defaultValue, int hive = HiveUser) const;
    void setRegistryString(const vell::VLString& subKey, const vell::VLString& name,
                           const vell::VLString& value, int hive = HiveUser);
    int32_t getRegistryInteger(const vell::VLString& subKey, const vell::VLString& name,
                               int32_t defaultValue, int hive = HiveUser) const;
    void setRegistryInteger(const vell::VLString& subKey, const vell::VLString& name,
                            int32_t value, int hive = HiveUser);
    double getRegistryDouble(const vell::VLString& subKey, const vell::VLString& name,
                             double defaultValue, int hive = HiveUser) const;
    void setRegistryDouble(const vell::VLString& subKey, const vell::VLString& name,
                           double value, int hive = HiveUser);
    // Values meant to be kept secret (passwords of remote services). They are stored as they
    // are in the registry, whose files only their owner may read (0600); no cipher with a key
    // built into the program, which would protect nothing. An absent value gives the default.
    vell::VLString getRegistryEncryptedString(const vell::VLString& subKey,
                                              const vell::VLString& name,
                                              const vell::VLString& defaultValue,
                                              int hive = HiveUser) const;
    void setRegistryEncryptedString(const vell::VLString& subKey, const vell::VLString& name,
                                    const vell::VLString& value, int hive = HiveUser);
    void removeRegistryValue(const vell::VLString& subKey, const vell::VLString& name,
                             int hive = HiveUser);
    void removeRegistryKey(const vell::VLString& subKey, int hive = HiveUser);

    // Reads a date typed by a user by the date format (VLDateTimeFormats::parseDate); on
    // success sets date, rewrites text in the date format and returns true. An empty text
    // gives a null date. Invalid input returns false and leaves both untouched.
    bool convertStringToDate(vell::VLString& text, vell::VLLocalTime& date,
                             DateHint hint = DateNearest) const;
    // As convertStringToDate with DateInPast; false also for a date in the future or more
    // than years × 365 days ago.
    bool convertStringToDateOfBirth(vell::VLString& text, vell::VLLocalTime& date, int years) const;

    // Product values. loadProductInfo sets each value of the file through setProductValue.
    // Returns false (status() says why) when the file is missing or unreadable; the values
    // stay as they were.
    virtual bool loadProductInfo(const vell::VLString& path);
    virtual void setProductValue(const vell::VLString& name, const vell::VLValue& value);
    virtual vell::VLValue getProductValue(const vell::VLString& name) const;
    virtual bool isProductValue(const vell::VLString& name) const;
    virtual vell::VLString getProductString(const vell::VLString& name) const;
    virtual int32_t getProductInteger(const vell::VLString& name) const;
    virtual int32_t getProductInt32(const vell::VLString& name) const;
    virtual uint32_t getProductUInt32(const vell::VLString& name) const;

    // "product.bcf" in the program folder, else in its parent; "" when neither has one.
    vell::VLString findProductInfo() const;

    // The best localised copy of a resource file under the resource folder, or "".
    vell::VLString getResourceFile(const vell::VLString& name) const;
    // Help lookup: name itself, install/help, program/help, program's parent/help, ./help.
    virtual vell::VLString getHelpPath(const vell::VLString& name) const;
    // Opens the help file found by getHelpPath with the desktop's viewer (xdg-open, not
    // waited for). False when no file was found or the viewer could not start.
    virtual bool showHelp(const vell::VLString& name);
    // Starts the setup program named by PRODUCT_SETUP (a file in the program folder) with this
    // program's path as its argument and waits until the setup is done. False (status() says
    // why) when no setup program is named or it could not be started.
    virtual bool runSetup();

    // The status of the last operation that reports through it (0 success).
    vl_status status() const noexcept { return m_status.load(); }

protected:
    vl_status setStatus(vl_status status) const;

private:
    vell::VLString registryPath(const vell::VLString& subKey) const;

    mutable std::shared_mutex m_lock;   // guards everything below except m_status
    VLAppInfo m_product;
    VLAppInfo m_program;
    vell::VLString m_registryRoot;
    vell::VLString m_dateFormat;
    vell::VLString m_timeFormat;
    vell::VLString m_timestampFormat;
    vell::VLString m_installDir;
    vell::VLString m_localDataDir;
    vell::VLString m_dataDir;
    vell::VLString m_tempDir;
    vell::VLString m_logDir;
    vell::VLString m_progDir;
    vell::VLString m_userDocsDir;
    vell::VLString m_resourceDir;
    vell::VLString m_currency;
    vell::VLStringArray m_monthNames;
    VLResourceLocale m_currentLocale;
    VLResourceLocale m_userLocale;
    VLResourceLocale m_systemLocale;
    VLProductValues m_productValues;
    mutable std::atomic<vl_status> m_status{VL_STATUS_SUCCESS};
};

} // namespace util

#endif
