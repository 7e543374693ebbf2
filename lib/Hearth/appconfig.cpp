// The configuration object: construction, init, folders, formats, identities and registry.
#include <Hearth/appconfig.h>

#include <Hearth/appconfig_p.h>
#include <Hearth/productinfo.h>
#include <Hearth/setuplaunch.h>
#include <Hearth/standardfolders.h>

#include <vellrt/vlfile.h>

#include <mutex>
#include <vector>

namespace util {

using vell::VLFileInfo;
using vell::VLFilename;
using vell::VLString;
using vell::VLValue;

namespace {

using ReadLock = std::shared_lock<std::shared_mutex>;
using WriteLock = std::unique_lock<std::shared_mutex>;

// Holds a program's folders, formats, locale facts, identities and product values, and reaches the
// registry below a root path that init() builds. One shared mutex guards these fields: getters
// copy a field out under a read lock, and setters store under a write lock. The mutex is not
// recursive, so a method must not call a getter or a registry function of this class while it
// holds the write lock. Outcomes of registry writes and of several other operations go through
// setStatus(), which needs no lock.
constexpr char16_t kPoundSign = u'\u00A3';
// Applies to the locale's own symbol; a currency text from the registry is taken at whatever
// length it has.
constexpr int kMaxCurrencyChars = 5;

} // namespace

VLAppConfig::VLAppConfig(const VLString& name)
    : VLAppConfig(name, VLStandardFolders::programDir())
{
}

// The program folder is set in the initializer list because init() reads it back through
// getProgDir(). With an empty name init() is not run: locale facts, user documents folder and
// default product values are there, but the registry root, the formats and the other folders are
// not filled in until init() is called.
VLAppConfig::VLAppConfig(const VLString& name, const VLString& programDir)
    : m_progDir(programDir), m_productValues(VLProductValues::withDefaults())
{
    const detail::AppLocaleFacts facts = detail::readAppLocaleFacts();
    m_currentLocale = facts.current;
    m_userLocale = facts.user;
    m_systemLocale = facts.system;
    m_monthNames = facts.monthNames;
    m_userDocsDir = VLStandardFolders::userDocumentsDir();
    if (!name.isEmpty())
        init(name);
}

// A mutex cannot be copied, so the new object starts with its own and takes the fields over by
// assignment.
VLAppConfig::VLAppConfig(const VLAppConfig& other)
{
    *this = other;
}

VLAppConfig& VLAppConfig::operator=(const VLAppConfig& other)
{
    // Without this check one thread would ask for the same mutex both exclusively and shared, and
    // would block on itself.
    if (this == &other)
        return *this;
    // Both locks, without a lock-order deadlock between two objects copied crosswise.
    std::unique_lock<std::shared_mutex> mine(m_lock, std::defer_lock);
    // Shared on the source side, so other threads can go on reading it during the copy.
    std::shared_lock<std::shared_mutex> theirs(other.m_lock, std::defer_lock);
    std::lock(mine, theirs);
    m_product = other.m_product;
    m_program = other.m_program;
    m_registryRoot = other.m_registryRoot;
    m_dateFormat = other.m_dateFormat;
    m_timeFormat = other.m_timeFormat;
    m_timestampFormat = other.m_timestampFormat;
    m_installDir = other.m_installDir;
    m_localDataDir = other.m_localDataDir;
    m_dataDir = other.m_dataDir;
    m_tempDir = other.m_tempDir;
    m_logDir = other.m_logDir;
    m_progDir = other.m_progDir;
    m_userDocsDir = other.m_userDocsDir;
    m_resourceDir = other.m_resourceDir;
    m_currency = other.m_currency;
    m_monthNames = other.m_monthNames;
    m_currentLocale = other.m_currentLocale;
    m_userLocale = other.m_userLocale;
    m_systemLocale = other.m_systemLocale;
    m_productValues = other.m_productValues;
    // setStatus() writes this without m_lock, so it is copied by its own atomic load and store.
    m_status.store(other.m_status.load());
    return *this;
}

VLAppConfig::~VLAppConfig() = default;

// Const, so that const methods can record an outcome as well. It also passes the status to the
// library's last error, and showHelp() and runSetup() compare the value returned here with
// success.
vl_status VLAppConfig::setStatus(vl_status status) const
{
    m_status.store(status);
    return vl_status_setLastError(status);
}

// Works in three steps: store the registry root, read each setting with its fallback, then store
// the results together. Company and product name are read once here, so a later loadProductInfo(),
// setProductValue() or setProductInfo() changes neither the root nor the folders until init() runs
// again.
void VLAppConfig::init(const VLString& name)
{
    const detail::AppLocaleFacts facts = detail::readAppLocaleFacts();
    // Both names are fetched before the write lock is taken, because each getter takes a read lock
    // on the same mutex.
    const VLString company = getCompanyName();
    const VLString productName = product().name();
    {
        // The root must be stored before the first getRegistryString() below, since registryPath()
        // reads it; otherwise the settings would be looked up under the old root. The inner block
        // frees the lock for those reads.
        WriteLock lock(m_lock);
        m_registryRoot = "Software/" + company + "/" + name;
        m_currentLocale = facts.current;
        m_userLocale = facts.user;
        m_systemLocale = facts.system;
        m_monthNames = facts.monthNames;
    }
    const int user = HiveUser;
    const int machine = HiveMachine;

    const VLString datePattern = VLDateTimeFormats::datePatternForOrder(facts.dateOrderCode,
                                                                        facts.dateSeparator);
    const VLString dateFormat = getRegistryString("", "dateformat", datePattern, user);
    const VLString timeFormat = getRegistryString(
        "", "timeformat", VLDateTimeFormats::timePatternFor(facts.timeSeparator), user);
    // The default joins the two formats just read, so a date format the user has chosen carries
    // over into timestamps unless a timestamp format is stored too.
    const VLString timestampFormat =
        getRegistryString("", "timestampformat", dateFormat + " " + timeFormat, user);

    const VLString progDir = getProgDir();
    VLString installDir = getRegistryString("", "installdir", "", machine);
    if (installDir.isEmpty())
        installDir = progDir;

    VLString resourceDir = getRegistryString("", "resourcedir", "", machine);
    // A registry entry counts only if the folder exists. Next comes "resources" in the program
    // folder, and last the one in the install folder, which is accepted without a check, so
    // m_resourceDir may name a folder that does not exist.
    if (!VLFileInfo::isFolder(resourceDir)) {
        resourceDir = VLFilename::concatPaths(progDir, "resources");
        if (!VLFileInfo::isFolder(resourceDir))
            resourceDir = VLFilename::concatPaths(installDir, "resources");
    }

    // Company and product names may come from a product file: cleaned before they name folders.
    const VLString productDataDir = VLStandardFolders::joinCleanNames(
        VLStandardFolders::commonAppDataDir(), company, productName);
    // Falls back to the shared product folder, not to the "datadir" setting read next, so the two
    // data folders can differ.
    VLString localDataDir = getRegistryString("", "localdatadir", "", machine);
    if (localDataDir.isEmpty())
        localDataDir = productDataDir;

    VLString dataDir = getRegistryString("", "datadir", "", machine);
    if (dataDir.isEmpty()) {
        setDataDir(productDataDir);
        dataDir = productDataDir;
    }
    // Two fallbacks: the system's temporary folder is the registry default, and "temp" under the
    // data folder is used only when the result is still empty.
    VLString tempDir = getRegistryString("", "tempdir", VLStandardFolders::tempDir(), machine);
    if (tempDir.isEmpty())
        tempDir = VLFilename::concatPaths(dataDir, "temp");
    VLString logDir = getRegistryString("", "logdir", "", machine);
    if (logDir.isEmpty())
        logDir = VLFilename::concatPaths(dataDir, "log");

    // The fallbacks run from the locale's symbol to the pound sign when that symbol is empty or
    // longer than five characters; a value in the user hive overrides either.
    VLString currency = facts.currencySymbol;
    if (currency.isEmpty() || currency.length() > kMaxCurrencyChars)
        currency = VLString(kPoundSign);
    currency = getRegistryString("", "currency", currency, user);

    // Taken only now that all registry reads are done, as each of them needs a read lock that this
    // thread could not get while holding the write lock. Storing the fields in one go keeps
    // readers from seeing a mix of old and new formats.
    WriteLock lock(m_lock);
    m_dateFormat = dateFormat;
    m_timeFormat = timeFormat;
    m_timestampFormat = timestampFormat;
    m_installDir = installDir;
    m_resourceDir = resourceDir;
    m_localDataDir = localDataDir;
    m_dataDir = dataDir;
    m_tempDir = tempDir;
    m_logDir = logDir;
    m_userDocsDir = VLStandardFolders::userDocumentsDir();
    m_currency = currency;
}

// Temp and log folders follow the new data folder only where the machine hive sets none: with
// "logdir" stored, the log folder stays at that path, otherwise it becomes "log" below dir.
// Nothing is written to the registry, so the change lasts only until the next init() or
// setDataDir().
void VLAppConfig::setDataDir(const VLString& dir)
{
    VLString tempDir = getRegistryString("", "tempdir", "", HiveMachine);
    if (tempDir.isEmpty())
        tempDir = VLFilename::concatPaths(dir, "temp");
    VLString logDir = getRegistryString("", "logdir", "", HiveMachine);
    if (logDir.isEmpty())
        logDir = VLFilename::concatPaths(dir, "log");
    // The three change together, so a reader never sees a new data folder with old sub-folders.
    WriteLock lock(m_lock);
    m_dataDir = dir;
    m_tempDir = tempDir;
    m_logDir = logDir;
}

void VLAppConfig::setProgramInfo(const VLAppInfo& info)
{
    WriteLock lock(m_lock);
    m_program = info;
}

void VLAppConfig::setProductInfo(const VLAppInfo& info)
{
    WriteLock lock(m_lock);
    m_product = info;
}

// These getters return copies, because a reference would be read after the lock is gone.
VLAppInfo VLAppConfig::program() const { ReadLock lock(m_lock); return m_program; }
VLAppInfo VLAppConfig::product() const { ReadLock lock(m_lock); return m_product; }

VLString VLAppConfig::getRegistryKey() const { ReadLock lock(m_lock); return m_registryRoot; }
VLString VLAppConfig::getInstallDir() const { ReadLock lock(m_lock); return m_installDir; }
VLString VLAppConfig::getTempDir() const { ReadLock lock(m_lock); return m_tempDir; }
VLString VLAppConfig::getLogDir() const { ReadLock lock(m_lock); return m_logDir; }
// Set by the constructor and by assignment, not by init(), which only reads it.
VLString VLAppConfig::getProgDir() const { ReadLock lock(m_lock); return m_progDir; }
VLString VLAppConfig::getDataDir() const { ReadLock lock(m_lock); return m_dataDir; }
VLString VLAppConfig::getLocalDataDir() const { ReadLock lock(m_lock); return m_localDataDir; }
VLString VLAppConfig::getResourceDir() const { ReadLock lock(m_lock); return m_resourceDir; }
VLString VLAppConfig::getUserDocsDir() const { ReadLock lock(m_lock); return m_userDocsDir; }
VLString VLAppConfig::getCurrencyString() const { ReadLock lock(m_lock); return m_currency; }

// The lock is taken inside program() or product(). Two calls in a row may see two different
// identities if setProgramInfo() comes between them.
VLString VLAppConfig::getProgramName() const { return program().name(); }
VLString VLAppConfig::getProductName() const { return product().name(); }
uint32_t VLAppConfig::getProgramID() const { return program().id(); }
uint32_t VLAppConfig::getProgramKey() const { return program().key(); }
uint32_t VLAppConfig::getMajorVersion() const { return program().majorVersion(); }
uint32_t VLAppConfig::getMinorVersion() const { return program().minorVersion(); }

VLString VLAppConfig::getVersionString() const
{
    // One copy supplies both numbers, so they belong to the same identity; 3 and 2 give "v3.2".
    const VLAppInfo info = program();
    return VLString::format("v%u.%u", info.majorVersion(), info.minorVersion());
}

VLString VLAppConfig::getCompanyName() const { return getProductString(PRODUCT_COMPANY); }
VLString VLAppConfig::getCompanyURL() const { return getProductString(PRODUCT_COMPANY_URL); }

VLString VLAppConfig::getCompanyWebsite() const
{
    VLString site = getCompanyURL();
    // The counts are the lengths of the prefixes, 7 and 8 characters. An address with neither
    // prefix is kept whole.
    if (site.startsWith("http://"))
        site = site.mid(7);
    else if (site.startsWith("https://"))
        site = site.mid(8);
    // Takes off a single slash; a path after the host name stays.
    if (site.endsWith("/"))
        site = site.left(site.length() - 1);
    return site;
}

VLString VLAppConfig::getProductTitle() const
{
    return getCompanyName() + " " + getProductName();
}

VLString VLAppConfig::getDateFormat(FormatType form) const
{
    // The lambda holds the lock just for the copy, so the conversion below runs without it. The
    // time and timestamp getters do the same.
    const VLString stored = [this] { ReadLock lock(m_lock); return m_dateFormat; }();
    return form == FormatConverted ? VLDateTimeFormats::toPatternDate(stored) : stored;
}

VLString VLAppConfig::getTimeFormat(FormatType form) const
{
    const VLString stored = [this] { ReadLock lock(m_lock); return m_timeFormat; }();
    return form == FormatConverted ? VLDateTimeFormats::toPatternTime(stored) : stored;
}

VLString VLAppConfig::getTimestampFormat(FormatType form) const
{
    const VLString stored = [this] { ReadLock lock(m_lock); return m_timestampFormat; }();
    return form == FormatConverted ? VLDateTimeFormats::toPatternTimestamp(stored) : stored;
}

// With the root "Software/C/N", the sub key "ui" gives "Software/C/N/ui" and an empty sub key
// gives the root itself. Before init() has set a root the sub key stands alone, without a leading
// slash.
VLString VLAppConfig::registryPath(const VLString& subKey) const
{
    const VLString root = getRegistryKey();
    if (subKey.isEmpty())
        return root;
    return root.isEmpty() ? subKey : root + "/" + subKey;
}

// A read leaves the object's status alone, as do the integer and double reads, so the status still
// tells how the last recorded operation ended.
VLString VLAppConfig::getRegistryString(const VLString& subKey, const VLString& name,
                                        const VLString& defaultValue, int hive) const
{
    return vl_registry_getString(hive, registryPath(subKey), name, defaultValue);
}

void VLAppConfig::setRegistryString(const VLString& subKey, const VLString& name,
                                    const VLString& value, int hive)
{
    // The method returns nothing, so the status is the caller's only sign of a failed write. A
    // success is recorded too and replaces an earlier failure.
    setStatus(vl_registry_setString(hive, registryPath(subKey), name, value));
}

int32_t VLAppConfig::getRegistryInteger(const VLString& subKey, const VLString& name,
                                        int32_t defaultValue, int hive) const
{
    return vl_registry_getInteger(hive, registryPath(subKey), name, defaultValue);
}

void VLAppConfig::setRegistryInteger(const VLString& subKey, const VLString& name,
                                     int32_t value, int hive)
{
    setStatus(vl_registry_setInteger(hive, registryPath(subKey), name, value));
}

double VLAppConfig::getRegistryDouble(const VLString& subKey, const VLString& name,
                                      double defaultValue, int hive) const
{
    return vl_registry_getDouble(hive, registryPath(subKey), name, defaultValue);
}

void VLAppConfig::setRegistryDouble(const VLString& subKey, const VLString& name, double value,
                                    int hive)
{
    setStatus(vl_registry_setDouble(hive, registryPath(subKey), name, value));
}

VLString VLAppConfig::getRegistryEncryptedString(const VLString& subKey, const VLString& name,
                                                 const VLString& defaultValue, int hive) const
{
    // Kept plainly in the owner-only registry files (see the header): an absent value gives the
    // caller's default untouched.
    return vl_registry_getString(hive, registryPath(subKey), name, defaultValue);
}

void VLAppConfig::setRegistryEncryptedString(const VLString& subKey, const VLString& name,
                                             const VLString& value, int hive)
{
    setStatus(vl_registry_setString(hive, registryPath(subKey), name, value));
}

void VLAppConfig::removeRegistryValue(const VLString& subKey, const VLString& name, int hive)
{
    setStatus(vl_registry_removeValue(hive, registryPath(subKey), name));
}

void VLAppConfig::removeRegistryKey(const VLString& subKey, int hive)
{
    // An empty subKey makes registryPath() return the root, so the call is then aimed at the
    // program's whole branch in that hive.
    setStatus(vl_registry_removeKey(hive, registryPath(subKey)));
}

// On success the text is rewritten in the stored date format, so the caller can show what was
// understood. On failure date keeps its old value.
bool VLAppConfig::convertStringToDate(VLString& text, vell::VLLocalTime& date, DateHint hint) const
{
    const VLString format = getDateFormat(FormatStored);
    const vell::VLStringArray monthNames = [this] { ReadLock lock(m_lock); return m_monthNames; }();
    vell::VLLocalTime parsed;
    // The hint is cast by number, so both DateHint enums must keep the same values in the same
    // order. The current year is passed in for the parser's use.
    if (!VLDateTimeFormats::parseDate(text, format, monthNames, vell::VLLocalTime::now().year(),
                                      static_cast<VLDateTimeFormats::DateHint>(hint), parsed))
        return false;
    date = parsed;
    text = VLDateTimeFormats::formatStoredDate(parsed, format);
    return true;
}

// By the time the age is checked, text and date have already been rewritten, so a false result
// does not mean that they are unchanged.
bool VLAppConfig::convertStringToDateOfBirth(VLString& text, vell::VLLocalTime& date, int years) const
{
    if (!convertStringToDate(text, date, DateInPast))
        return false;
    // A parse can succeed and still give a null date, which has no age to check.
    if (date.isNull())
        return false;
    const int64_t ageDays = VLDateTimeFormats::dayNumber(vell::VLLocalTime::now()) -
                            VLDateTimeFormats::dayNumber(date);
    // A date in the future gives a negative age and is refused; today gives 0 and passes. For
    // years = 120 the limit is 43800 days, inclusive. The cast widens years before the
    // multiplication, so a large value cannot overflow int.
    return ageDays >= 0 && ageDays <= static_cast<int64_t>(years) * 365;
}

// The file is read into a local list first, so a failed read leaves the product values as they
// were. Entries are then stored one at a time, each under its own lock, and another thread may see
// only some of them in place.
bool VLAppConfig::loadProductInfo(const VLString& path)
{
    std::vector<vell::VLNamedValue> values;
    const vl_status status = VLProductInfoFile::read(path, values);
    if (status != VL_STATUS_SUCCESS) {
        setStatus(status);
        return false;
    }
    for (const vell::VLNamedValue& entry : values)
        setProductValue(entry.name, entry.value);
    // Clears a failure left by an earlier operation.
    setStatus(VL_STATUS_SUCCESS);
    return true;
}

void VLAppConfig::setProductValue(const VLString& name, const VLValue& value)
{
    WriteLock lock(m_lock);
    m_productValues.set(name, value);
}

VLValue VLAppConfig::getProductValue(const VLString& name) const
{
    ReadLock lock(m_lock);
    return m_productValues.get(name);
}

bool VLAppConfig::isProductValue(const VLString& name) const
{
    ReadLock lock(m_lock);
    return m_productValues.contains(name);
}

// The conversion works on the copy that getProductValue() returns, after the lock is released; the
// numeric getters below do likewise.
VLString VLAppConfig::getProductString(const VLString& name) const
{
    return getProductValue(name).toString();
}

int32_t VLAppConfig::getProductInteger(const VLString& name) const
{
    return getProductValue(name).toInt();
}

int32_t VLAppConfig::getProductInt32(const VLString& name) const
{
    return getProductValue(name).toInt();
}

uint32_t VLAppConfig::getProductUInt32(const VLString& name) const
{
    return getProductValue(name).toUInt();
}

VLString VLAppConfig::findProductInfo() const
{
    return VLProductInfoFile::find(getProgDir());
}

VLString VLAppConfig::getResourceFile(const VLString& name) const
{
    // Held through the whole lookup, so the folder and the three locales belong to the same state.
    // Writers such as init() wait until the search has ended.
    ReadLock lock(m_lock);
    return VLResourceLookup::findResourceFile(m_resourceDir, name, m_currentLocale, m_userLocale,
                                              m_systemLocale);
}

VLString VLAppConfig::getHelpPath(const VLString& name) const
{
    return VLResourceLookup::findHelpFile(name, getInstallDir(), getProgDir(),
                                          VLFilename::getCurrentDir());
}

bool VLAppConfig::showHelp(const VLString& name)
{
    const VLString path = getHelpPath(name);
    // The path is checked again here, so the viewer is not started for a name that leads to no
    // file.
    if (path.isEmpty() || !VLFileInfo::isFile(path)) {
        setStatus(VL_STATUS_NOT_FOUND);
        return false;
    }
    return setStatus(VLResourceLookup::openWithViewer(path)) == VL_STATUS_SUCCESS;
}

bool VLAppConfig::runSetup()
{
    // The setup program's name comes from the product file: it may only name a file in the
    // program folder.
    const VLString setupName = getProductString(PRODUCT_SETUP).trimmed();
    // Tested before the name is joined to the program folder; an empty name would otherwise leave
    // no program to run.
    if (setupName.isEmpty()) {
        setStatus(VL_STATUS_NOT_FOUND);
        return false;
    }
    const VLString setupProgram =
        VLFilename::concatPaths(getProgDir(), VLStandardFolders::cleanName(setupName));
    // Each call reads the machine hive afresh, so a process id stored after the launch is seen; 0
    // means none is stored. The lambda captures this and must not be used after the object is
    // gone.
    const VLSetupLaunch::SetupPidReader readSetupPid = [this] {
        return static_cast<int64_t>(getRegistryInteger("", "setuppid", 0, HiveMachine));
    };
    return setStatus(VLSetupLaunch::run(setupProgram, VLStandardFolders::programPath(),
                                        readSetupPid)) == VL_STATUS_SUCCESS;
}

} // namespace util
