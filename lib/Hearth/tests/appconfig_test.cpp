// The configuration object: registry root and paths, product values and the product file,
// folders and formats read by init, typed dates, copies and a data folder moved under readers.
#include "appconfigtestsupport.h"

#include <Hearth/appconfig.h>
#include <Hearth/standardfolders.h>

#include <vellrt/vlconfigfile.h>
#include <vellrt/vlfile.h>
#include <vellrt/vllocale.h>
#include <vellrt/vlregistry.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using util::VLAppConfig;
using util::VLAppInfo;
using vell::VLString;

namespace {

// The same hive numbers go to VLAppConfig and to the plain vl_registry functions, so a test can
// write through one and check through the other.
constexpr int kUser = VLAppConfig::HiveUser;
constexpr int kMachine = VLAppConfig::HiveMachine;

// Builds a configuration the way the product subclasses do: defaults, the product's values,
// "product.bcf" when found, the product identity, then init.
class ProductConfig : public VLAppConfig {
public:
    ProductConfig(const VLString& registryName, const VLString& programDir,
                  const VLString& company = "Orvanta")
        : VLAppConfig("", programDir)
    {
        // These values come first so that the product file can override them: with "Maker" in the
        // file, the company given here is replaced.
        setProductValue(util::PRODUCT_COMPANY, company);
        setProductValue(util::PRODUCT_NAME, "Lyrana");
        setProductValue(util::PRODUCT_MAJOR_VERSION, 1);
        setProductValue(util::PRODUCT_MINOR_VERSION, 0);
        const VLString file = findProductInfo();
        if (!file.isEmpty())
            loadProductInfo(file);
        // The identity is read back from the product values after the file was loaded, so a major
        // version of 3 in the file reaches product().
        setProductInfo(VLAppInfo(0, 0, getProductString(util::PRODUCT_NAME),
                                 getProductUInt32(util::PRODUCT_MAJOR_VERSION),
                                 getProductUInt32(util::PRODUCT_MINOR_VERSION)));
        // init comes last because the registry root is built from the company name, which the file
        // may have changed: "Software/", the company, then registryName.
        init(registryName);
    }
};

class VLAppConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the first registry access, or the test's values would go to whatever
        // registry the environment names.
        usePrivateRegistry();
        // One registry name per test, so that tests never see each other's values.
        m_name = VLString("HearthCfg-") +
                 VLString(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Matches the root of a configuration whose company is Orvanta. Tests with another company
        // have a different root and remove that key themselves.
        m_root = "Software/Orvanta/" + m_name;
    }
    void TearDown() override
    {
        // Both hives are cleared, since the registry folder is shared by the tests of one run and
        // outlives the fixture.
        vl_registry_removeKey(kUser, m_root);
        vl_registry_removeKey(kMachine, m_root);
    }
    void writeProductFile(const std::string& relative,
                          std::initializer_list<std::pair<const char*, vell::VLValue>> values)
    {
        vell::VLConfigFile file;
        // Written in list order. A name may come twice in the list, and the test for a repeated
        // title depends on that.
        for (const auto& [name, value] : values)
            file.append(name, value);
        std::filesystem::create_directories(std::filesystem::path(m_folder.sub(relative)).parent_path());
        ASSERT_EQ(file.save(m_folder.vl(relative)), VL_STATUS_SUCCESS);
    }

    // The test framework builds a new fixture for each test, so each one starts with an empty
    // folder of its own.
    TempFolder m_folder;
    VLString m_name;
    VLString m_root;
};

} // namespace

TEST_F(VLAppConfigTest, RegistryRootAndSubKeysAreBuiltFromCompanyAndName)
{
    ProductConfig config(m_name, m_folder.vl());
    EXPECT_EQ(config.getRegistryKey(), m_root);

    config.setRegistryString("options/Presenter", "colour", "blue", kUser);
    config.setRegistryInteger("", "count", 5, kMachine);
    config.setRegistryDouble("DisplayConfig/Cuecaller", "scale", 1.5, kUser);
    EXPECT_EQ(config.status(), VL_STATUS_SUCCESS);
    // Read through the plain registry function with the full path, which proves where the value
    // was stored and not merely that the configuration can find it again.
    EXPECT_EQ(vl_registry_getString(kUser, m_root + "/options/Presenter", "colour"), VLString("blue"));
    // An empty sub key stands for the root itself, so no further path is added to m_root here.
    EXPECT_EQ(vl_registry_getInteger(kMachine, m_root, "count"), 5);
    EXPECT_EQ(vl_registry_getInteger(kUser, m_root, "count", -1), -1);  // hives stay apart
    EXPECT_DOUBLE_EQ(config.getRegistryDouble("DisplayConfig/Cuecaller", "scale", 0.0, kUser), 1.5);

    EXPECT_EQ(config.getRegistryString("options/Presenter", "absent", "dflt", kUser), VLString("dflt"));
    EXPECT_EQ(config.getRegistryInteger("", "absent", 77, kUser), 77);

    config.removeRegistryValue("options/Presenter", "colour", kUser);
    EXPECT_EQ(config.getRegistryString("options/Presenter", "colour", "gone", kUser), VLString("gone"));
    config.setRegistryInteger("windows/Presenter", "x", 1, kUser);
    // Removing a key takes its sub keys along: "windows/Presenter" goes with "windows", and x
    // reads as the default 0 instead of 1.
    config.removeRegistryKey("windows", kUser);
    EXPECT_EQ(config.getRegistryInteger("windows/Presenter", "x", 0, kUser), 0);
}

TEST_F(VLAppConfigTest, SecretValuesRoundTripAndAbsentOnesGiveTheCallersDefault)
{
    ProductConfig config(m_name, m_folder.vl());
    // Nothing is stored yet, so the caller's own default must come back unchanged.
    EXPECT_EQ(config.getRegistryEncryptedString("accounts", "password", "fallback", kUser),
              VLString("fallback"));
    config.setRegistryEncryptedString("accounts", "password", "s3cret pass", kUser);
    EXPECT_EQ(config.getRegistryEncryptedString("accounts", "password", "", kUser),
              VLString("s3cret pass"));
}

TEST_F(VLAppConfigTest, ProductValuesHaveDefaultsAndConvert)
{
    // The base class is used directly, without init or a product file, so the company checked next
    // is its built-in default.
    VLAppConfig config("", m_folder.vl());
    EXPECT_EQ(config.getProductString(util::PRODUCT_COMPANY), VLString("Orvanta"));
    EXPECT_FALSE(config.isProductValue("PRODUCT_UNKNOWN"));
    // An unknown name is no error: it reads as an empty value, as an empty string or as 0,
    // depending on the getter.
    EXPECT_TRUE(config.getProductValue("PRODUCT_UNKNOWN").isEmpty());
    EXPECT_EQ(config.getProductString("PRODUCT_UNKNOWN"), VLString());
    EXPECT_EQ(config.getProductInt32("PRODUCT_UNKNOWN"), 0);

    // Stored as text and read as a number: the getters convert "42" to 42.
    config.setProductValue("PRODUCT_UNKNOWN", "42");
    EXPECT_TRUE(config.isProductValue("PRODUCT_UNKNOWN"));
    EXPECT_EQ(config.getProductInt32("PRODUCT_UNKNOWN"), 42);
    EXPECT_EQ(config.getProductInteger("PRODUCT_UNKNOWN"), 42);
    // This number is above the largest signed 32-bit value, 0x7FFFFFFF, so it would turn negative
    // if it were kept as an int32. It has to come back whole.
    config.setProductValue("PRODUCT_UNKNOWN", uint32_t(0xC1001007u));
    EXPECT_EQ(config.getProductUInt32("PRODUCT_UNKNOWN"), 0xC1001007u);
}

TEST_F(VLAppConfigTest, IdentityShortcutsAndCompanyTexts)
{
    VLAppConfig config("", m_folder.vl());
    // The arguments are id, key, name, then the four version parts. The version string below uses
    // the first two parts, 2 and 7.
    config.setProgramInfo(VLAppInfo(3, 4, "Presenter", 2, 7, 1, 0));
    config.setProductInfo(VLAppInfo(0, 0, "Lyrana", 1, 0, 38, 151));
    EXPECT_EQ(config.getProgramName(), VLString("Presenter"));
    EXPECT_EQ(config.getProgramID(), 3u);
    EXPECT_EQ(config.getProgramKey(), 4u);
    EXPECT_EQ(config.getVersionString(), VLString("v2.7"));
    EXPECT_EQ(config.getProductTitle(), VLString("Orvanta Lyrana"));

    const struct {
        const char* url;
        const char* site;
    } cases[] = {
        {"https://www.example.org/", "www.example.org"},
        {"http://example.org", "example.org"},
        {"www.example.org", "www.example.org"},
        {"https://example.org//", "example.org/"},
    };
    for (const auto& c : cases) {
        // One configuration serves all the cases, so the website has to follow the current value
        // and cannot be worked out once and kept.
        config.setProductValue(util::PRODUCT_COMPANY_URL, c.url);
        EXPECT_EQ(config.getCompanyURL(), VLString(c.url));
        EXPECT_EQ(config.getCompanyWebsite(), VLString(c.site)) << c.url;
    }
}

TEST_F(VLAppConfigTest, ProductFileBesideTheProgramWinsAndMovesTheRegistryRoot)
{
    // The title appears twice on purpose: the later entry must win.
    writeProductFile("bin/product.bcf", {{"PRODUCT_COMPANY", "Maker"},
                                         {"PRODUCT_TITLE", "Maker Lyrana"},
                                         {"PRODUCT_MAJOR_VERSION", 3},
                                         {"PRODUCT_TITLE", "Later wins"}});
    // A rival in the parent folder. If it were preferred, or read after the first file, the
    // company would be "Parent".
    writeProductFile("product.bcf", {{"PRODUCT_COMPANY", "Parent"}});

    ProductConfig config(m_name, m_folder.vl("bin"));
    EXPECT_EQ(config.findProductInfo(), m_folder.vl("bin/product.bcf"));
    EXPECT_EQ(config.getCompanyName(), VLString("Maker"));
    EXPECT_EQ(config.getProductString(util::PRODUCT_TITLE), VLString("Later wins"));
    EXPECT_EQ(config.product().majorVersion(), 3u);
    // The file's company was in place before init ran, so the root moved from Orvanta to Maker.
    EXPECT_EQ(config.getRegistryKey(), "Software/Maker/" + m_name);
    // TearDown clears the Orvanta root, so the key under Maker is removed here.
    vl_registry_removeKey(kUser, "Software/Maker/" + m_name);
}

TEST_F(VLAppConfigTest, ProductFileInTheParentFolderIsFoundToo)
{
    writeProductFile("product.bcf", {{"PRODUCT_SETUP", "Sitesetter"}});
    // The program folder exists but holds no product file, so the search goes on to its parent.
    m_folder.makeFolder("bin");
    ProductConfig config(m_name, m_folder.vl("bin"));
    EXPECT_EQ(config.findProductInfo(), m_folder.vl("product.bcf"));
    EXPECT_EQ(config.getProductString(util::PRODUCT_SETUP), VLString("Sitesetter"));
    // The file names no company, and a value it leaves out keeps what the constructor set.
    EXPECT_EQ(config.getCompanyName(), VLString("Orvanta"));
}

TEST_F(VLAppConfigTest, BrokenOrMissingProductFileChangesNothing)
{
    m_folder.write("bin/product.bcf", "VLCF but not really");
    VLAppConfig config("", m_folder.vl("bin"));
    // The file is found but cannot be parsed. The load reports this through its result and
    // status(), and the product values stay as they were.
    EXPECT_FALSE(config.loadProductInfo(config.findProductInfo()));
    EXPECT_EQ(config.status(), VL_STATUS_PARSE_ERROR);
    EXPECT_EQ(config.getCompanyName(), VLString("Orvanta"));
    EXPECT_TRUE(vell::VLFileInfo::isFile(m_folder.vl("bin/product.bcf")));  // never removed

    EXPECT_FALSE(config.loadProductInfo(m_folder.vl("missing.bcf")));
    EXPECT_NE(config.status(), VL_STATUS_SUCCESS);
    // The search covers the program folder and its parent. The one file lies in the sibling folder
    // "bin", so the result is empty.
    EXPECT_EQ(VLAppConfig("", m_folder.vl("nowhere")).findProductInfo(), VLString());
}

TEST_F(VLAppConfigTest, InitDefaultsFoldersFromTheMachine)
{
    m_folder.makeFolder("bin/resources");
    // A resource folder that does not exist falls back to the program's own.
    vl_registry_setString(kMachine, m_root, "resourcedir", m_folder.vl("no-such-folder"));
    ProductConfig config(m_name, m_folder.vl("bin"));

    // With no folder in the registry, the data folder is the machine's common one followed by
    // company and product name.
    const VLString productData = vell::VLFilename::concatPaths(
        util::VLStandardFolders::commonAppDataDir(), "Orvanta/Lyrana");
    EXPECT_EQ(config.getInstallDir(), m_folder.vl("bin"));
    EXPECT_EQ(config.getProgDir(), m_folder.vl("bin"));
    EXPECT_EQ(config.getResourceDir(), m_folder.vl("bin/resources"));
    EXPECT_EQ(config.getDataDir(), productData);
    EXPECT_EQ(config.getLocalDataDir(), productData);
    EXPECT_EQ(config.getTempDir(), util::VLStandardFolders::tempDir());
    // The log folder is derived from the data folder, whereas the temporary folder above is the
    // system's own.
    EXPECT_EQ(config.getLogDir(), productData + "/log");
    EXPECT_EQ(config.getUserDocsDir(), util::VLStandardFolders::userDocumentsDir());
}

TEST_F(VLAppConfigTest, InitTakesFoldersFromTheRegistry)
{
    // The registry must be filled before the configuration is built, because init reads it inside
    // the constructor.
    vl_registry_setString(kMachine, m_root, "installdir", m_folder.vl("install"));
    vl_registry_setString(kMachine, m_root, "datadir", m_folder.vl("data"));
    vl_registry_setString(kMachine, m_root, "tempdir", "");
    vl_registry_setString(kMachine, m_root, "localdatadir", m_folder.vl("local"));
    ProductConfig config(m_name, m_folder.vl("bin"));
    EXPECT_EQ(config.getInstallDir(), m_folder.vl("install"));
    // Neither the program's nor the installation's "resources" exists: the latter is kept.
    EXPECT_EQ(config.getResourceDir(), m_folder.vl("install/resources"));
    EXPECT_EQ(config.getDataDir(), m_folder.vl("data"));
    EXPECT_EQ(config.getTempDir(), m_folder.vl("data/temp"));
    EXPECT_EQ(config.getLogDir(), m_folder.vl("data/log"));
    EXPECT_EQ(config.getLocalDataDir(), m_folder.vl("local"));
}

TEST_F(VLAppConfigTest, CompanyNamesFromAProductFileCannotLeaveTheDataFolder)
{
    // Joined as it stands, this name would climb two levels out of the common data folder, so the
    // folder must be built from a changed form of it.
    writeProductFile("bin/product.bcf", {{"PRODUCT_COMPANY", "../../etc"}});
    ProductConfig config(m_name, m_folder.vl("bin"));
    const VLString common = util::VLStandardFolders::commonAppDataDir();
    EXPECT_TRUE(vell::VLFilename::isInside(common, config.getDataDir())) << config.getDataDir().toUtf8();
    // Being inside is not enough: the product needs a folder of its own and must not use the
    // shared one directly.
    EXPECT_NE(config.getDataDir(), common);
    EXPECT_TRUE(vell::VLFilename::isInside(common, config.getLocalDataDir()));
    // This root does not lie under Orvanta, so TearDown would miss it.
    vl_registry_removeKey(kUser, "Software/../../etc/" + m_name);
}

TEST_F(VLAppConfigTest, FormatsAndCurrencyComeFromTheUserRegistry)
{
    vl_registry_setString(kUser, m_root, "dateformat", "DD.MM.YYYY");
    vl_registry_setString(kUser, m_root, "timeformat", "hh:mm tt");
    vl_registry_setString(kUser, m_root, "currency", "EUR");
    ProductConfig config(m_name, m_folder.vl());
    EXPECT_EQ(config.getDateFormat(), VLString("DD.MM.YYYY"));
    // The converted form uses strftime codes: DD becomes %d, MM becomes %m and YYYY becomes %Y,
    // while the dots are kept.
    EXPECT_EQ(config.getDateFormat(VLAppConfig::FormatConverted), VLString("%d.%m.%Y"));
    // Case matters: small mm means minutes, %M, where capital MM is the month. hh is the 12-hour
    // clock, %I, and tt the am/pm mark, %P.
    EXPECT_EQ(config.getTimeFormat(VLAppConfig::FormatConverted), VLString("%I:%M %P"));
    // A timestamp is the date and the time format joined by one space, in the plain form and in
    // the converted one.
    EXPECT_EQ(config.getTimestampFormat(), VLString("DD.MM.YYYY hh:mm tt"));
    EXPECT_EQ(config.getTimestampFormat(VLAppConfig::FormatConverted), VLString("%d.%m.%Y %I:%M %P"));
    EXPECT_EQ(config.getCurrencyString(), VLString("EUR"));
}

TEST_F(VLAppConfigTest, NeutralLocaleGivesTheSuitesDefaults)
{
    // Names such as "C.UTF-8" count as neutral too. Under any other locale the formats below may
    // differ, so the test is skipped.
    if (vell::VLLocale().name() != VLString("C") && !vell::VLLocale().name().startsWith("C."))
        GTEST_SKIP() << "runs under the neutral locale only";
    ProductConfig config(m_name, m_folder.vl());
    EXPECT_EQ(config.getDateFormat(), VLString("DD/MM/YYYY"));
    EXPECT_EQ(config.getTimeFormat(), VLString("HH:mm:ss"));
    EXPECT_EQ(config.getTimestampFormat(), VLString("DD/MM/YYYY HH:mm:ss"));
    EXPECT_EQ(config.getCurrencyString(), VLString(u"\u00A3"));
}

TEST_F(VLAppConfigTest, TypedDatesAreRewrittenInTheDateFormat)
{
    // Fixes day before month, so that the result does not depend on the locale of the machine.
    vl_registry_setString(kUser, m_root, "dateformat", "DD/MM/YYYY");
    ProductConfig config(m_name, m_folder.vl());

    // Read as 3 April. The dashes are accepted although the format has slashes, and the two-digit
    // year becomes 2021. On success the text itself is rewritten, with leading zeros.
    VLString text = "3-4-21";
    vell::VLLocalTime date;
    ASSERT_TRUE(config.convertStringToDate(text, date, VLAppConfig::DateNearest));
    EXPECT_EQ(text, VLString("03/04/2021"));
    EXPECT_EQ(date.year(), 2021);

    // February has no 31st day. On failure the typed text stays as it was, so the user can correct
    // it.
    text = "31/2/2020";
    EXPECT_FALSE(config.convertStringToDate(text, date));
    EXPECT_EQ(text, VLString("31/2/2020"));

    // The dates are built from the current year, so the test gives the same result in later years.
    const int thisYear = vell::VLLocalTime::now().year();
    text = VLString::format("1/1/%d", thisYear + 1);
    EXPECT_FALSE(config.convertStringToDateOfBirth(text, date, 120));  // in the future
    // A birth date 30 years back is within the limit of 120 years but beyond the limit of 20 used
    // below.
    text = VLString::format("1/1/%d", thisYear - 30);
    EXPECT_TRUE(config.convertStringToDateOfBirth(text, date, 120));
    EXPECT_FALSE(config.convertStringToDateOfBirth(text, date, 20));    // too long ago
}

TEST_F(VLAppConfigTest, CopiesCarryIdentitiesFoldersAndValues)
{
    ProductConfig original(m_name, m_folder.vl());
    // Changed after construction, so a copy that merely repeated the set-up would lack these
    // values.
    original.setProgramInfo(VLAppInfo(1, 2, "Hymnarium", 1, 1));
    original.setProductValue("PRODUCT_PACKAGE", "lyrana-help");
    original.setDataDir(m_folder.vl("moved"));

    VLAppConfig copy(original);
    VLAppConfig assigned;
    assigned = original;
    for (const VLAppConfig* c : {&copy, &assigned}) {
        EXPECT_EQ(c->program(), original.program());
        EXPECT_EQ(c->product(), original.product());
        EXPECT_EQ(c->getRegistryKey(), original.getRegistryKey());
        EXPECT_EQ(c->getDataDir(), m_folder.vl("moved"));
        // The log folder was not set by itself. It followed the data folder, and the copies must
        // carry the derived path too.
        EXPECT_EQ(c->getLogDir(), m_folder.vl("moved/log"));
        EXPECT_EQ(c->getProductString("PRODUCT_PACKAGE"), VLString("lyrana-help"));
    }
    assigned = assigned;  // self-assignment leaves it whole
    EXPECT_EQ(assigned.getDataDir(), m_folder.vl("moved"));
}

TEST_F(VLAppConfigTest, SetDataDirMovesTempAndLogUnlessTheRegistryNamesThem)
{
    ProductConfig config(m_name, m_folder.vl());
    config.setDataDir(m_folder.vl("a"));
    EXPECT_EQ(config.getTempDir(), m_folder.vl("a/temp"));
    EXPECT_EQ(config.getLogDir(), m_folder.vl("a/log"));

    // Stored after the configuration was built, and still obeyed: setDataDir looks at the registry
    // again and leaves the log folder where it is named.
    vl_registry_setString(kMachine, m_root, "logdir", m_folder.vl("logs"));
    config.setDataDir(m_folder.vl("b"));
    EXPECT_EQ(config.getDataDir(), m_folder.vl("b"));
    EXPECT_EQ(config.getLogDir(), m_folder.vl("logs"));
}

TEST_F(VLAppConfigTest, ReadersSeeWholeFoldersWhileTheDataFolderMoves)
{
    ProductConfig config(m_name, m_folder.vl());
    // Long paths, so that a torn copy could not pass for one of them.
    const VLString first = m_folder.vl(std::string(300, 'a'));
    // The lengths differ, so a mix of one path's text and the other's length matches neither.
    const VLString second = m_folder.vl(std::string(200, 'b'));
    // Set before the reader starts, or it could see the folder from init and count it as torn.
    config.setDataDir(first);

    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done.load()) {
            // The two getters are separate calls, and the folder may move between them. Each
            // result is therefore checked alone, not as a matching pair.
            const VLString data = config.getDataDir();
            const VLString log = config.getLogDir();
            if (data != first && data != second)
                ++torn;
            if (log != first + "/log" && log != second + "/log")
                ++torn;
        }
    });
    // The first round sets the second path and the next one the first, so all 300 calls really
    // change the folder.
    for (int i = 0; i < 300; ++i)
        config.setDataDir(i % 2 ? first : second);
    // Must come before the join, because the reader loops until it sees the flag.
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

TEST_F(VLAppConfigTest, HelpLookupGoesThroughTheConfigurationsFolders)
{
    m_folder.write("bin/help/Lyrana.html");
    VLAppConfig config("", m_folder.vl("bin"));
    // The page is found in "help" below the program folder, without init having run.
    EXPECT_EQ(config.getHelpPath("Lyrana.html"), m_folder.vl("bin/help/Lyrana.html"));
    EXPECT_FALSE(config.showHelp("Missing.html"));
    EXPECT_EQ(config.status(), VL_STATUS_NOT_FOUND);
}
