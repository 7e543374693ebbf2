// The projector programs' configuration: product values and the product file, the registry
// root, the image folders (fallbacks beside the program, never the working directory) and the
// id counters.
#include <BeamcoreUi/projectorconfig.h>

#include <filesystem>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vellrt/vlconfigfile.h>
#include <vellrt/vlfile.h>

using vell::VLString;

namespace {

class ProjectorConfigTest : public ::testing::Test {
protected:
    VLString path(const char* relative) const
    {
        return VLString(m_folder.filePath(QString::fromLatin1(relative)).toStdU16String());
    }
    VLString programDir()
    {
        std::filesystem::create_directories(path("bin").toUtf8());
        return path("bin");
    }

    QTemporaryDir m_folder;
};

TEST_F(ProjectorConfigTest, ProductValuesAndRegistryRoot)
{
    ProjectorConfig config(programDir());
    EXPECT_EQ(config.getProductString("PRODUCT_NAME"), VLString("Lumora"));
    EXPECT_EQ(config.getProductString("PRODUCT_TITLE"), VLString("Orvanta Lumora"));
    EXPECT_EQ(config.getProductInt32("PRODUCT_BUILD"), 130);
    EXPECT_EQ(config.getRegistryKey(), VLString("Software/Orvanta/Projector"));
    EXPECT_EQ(config.product().name(), VLString("Lumora"));
}

TEST_F(ProjectorConfigTest, ProductFileBesideTheProgramWins)
{
    const VLString bin = programDir();
    vell::VLConfigFile file;
    file.append("PRODUCT_COMPANY", vell::VLValue(VLString("Acme")));
    ASSERT_EQ(file.save(VLString(path("bin/product.bcf"))), VL_STATUS_SUCCESS);
    ProjectorConfig config(bin);
    EXPECT_EQ(config.getRegistryKey(), VLString("Software/Acme/Projector"));
}

TEST_F(ProjectorConfigTest, FoldersFallBackBesideTheProgramAndDeviceImagesAreCreated)
{
    ProjectorConfig config(programDir());
    config.setDataDir(path("data"));
    EXPECT_TRUE(config.init(0));
    EXPECT_EQ(config.getImageDir(), path("images"));
    EXPECT_EQ(config.getMaskImageDir(), path("Masks"));
    EXPECT_EQ(config.getDeviceImageDir(), path("data/Device Images"));
    EXPECT_TRUE(vell::VLFileInfo::isFolder(config.getDeviceImageDir()));

    // Folders in the install folder (the program's folder here) are taken when they exist.
    std::filesystem::create_directories(path("bin/Images").toUtf8());
    std::filesystem::create_directories(path("bin/Masks").toUtf8());
    config.init(0);
    EXPECT_EQ(config.getImageDir(), path("bin/Images"));
    EXPECT_EQ(config.getMaskImageDir(), path("bin/Masks"));
}

TEST_F(ProjectorConfigTest, CountersStartAtOneAndAdvanceOnlyWhenAsked)
{
    ProjectorConfig config(programDir());
    for (const char* name : {"device", "scene", "controller", "universe"})
        config.removeRegistryValue("idcontrol", name);
    EXPECT_EQ(config.getNextDeviceID(true), 1);
    EXPECT_EQ(config.getNextDeviceID(true), 2);
    EXPECT_EQ(config.getNextDeviceID(false), 3);
    EXPECT_EQ(config.getNextDeviceID(false), 3);
    EXPECT_EQ(config.getNextSceneID(false), 1) << "each name counts on its own";
    config.setNextID("universe", 41);
    EXPECT_EQ(config.getNextUniverseID(true), 41);
    EXPECT_EQ(config.getNextUniverseID(false), 42);
    EXPECT_EQ(config.getNextControllerID(true), 1);
    config.setNextID("controller", INT32_MAX);
    EXPECT_EQ(config.getNextControllerID(true), INT32_MAX);
    EXPECT_EQ(config.getNextControllerID(false), INT32_MAX) << "the counter never wraps";
}

} // namespace
