// The library object and the resource chain.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <Trellis/trellisbase.h>
#include <desktop/testing/qtapptest.h>

namespace {

// Checks where dialogs and cursors are found when several modules offer them. Modules are searched
// in chain order: findResource gives the path of the first match and findModule the name of its
// owner. The chain is a single shared instance, so a module added by a test has to be removed
// again.
class ResourceChainTest : public desktop::testing::QtAppTest {};

TEST_F(ResourceChainTest, LoadedLibraryProvidesItsResources)
{
    EXPECT_TRUE(theTrellisBase.moduleInstance().contains(QStringLiteral("Trellis")));
    const ResourceChain& chain = ResourceChain::instance();
    EXPECT_TRUE(chain.modules().contains(QStringLiteral("Trellis")));
    for (const auto& [type, id] : {std::pair{kResourceDialog, IDD_SELECTBYLIST},
                                   std::pair{kResourceDialog, IDD_XFOLDERDIALOG},
                                   std::pair{kResourceCursor, IDC_HANDCURSOR}}) {
        const QString path = chain.findResource(type, id);
        EXPECT_TRUE(QFile::exists(path)) << type.toStdString() << " " << id;
        EXPECT_EQ(chain.findModule(type, id), QStringLiteral("Trellis"));
    }
    // An id that no module has gives an empty path, not an error.
    EXPECT_TRUE(chain.findResource(kResourceDialog, 4242).isEmpty());
}

TEST_F(ResourceChainTest, ProgramResourcesWinOverLibraryResources)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("dialog")));
    // A resource lives at type folder, then id: IDD_SELECTBYLIST is found as dialog/821.json.
    QFile own(program.filePath(QStringLiteral("dialog/821.json")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("{}");
    own.close();

    ResourceChain& chain = ResourceChain::instance();
    // A library loaded later still searches after the program.
    chain.addModule(QStringLiteral("LaterLibrary"), program.path(), ResourceChain::Position::AfterProgram);
    // Both modules now hold this dialog, and Trellis still wins because the later library was
    // placed behind it.
    EXPECT_EQ(chain.findModule(kResourceDialog, IDD_SELECTBYLIST), QStringLiteral("Trellis"));
    chain.removeModule(QStringLiteral("LaterLibrary"));

    // The same folder, registered at the front this time, now hides the library's dialog.
    chain.addModule(QStringLiteral("Program"), program.path(), ResourceChain::Position::ProgramFirst);
    EXPECT_EQ(chain.modules().first(), QStringLiteral("Program"));
    EXPECT_EQ(chain.findResource(kResourceDialog, IDD_SELECTBYLIST), own.fileName());
    // Ids the program does not have still come from the library.
    EXPECT_EQ(chain.findModule(kResourceDialog, IDD_XFOLDERDIALOG), QStringLiteral("Trellis"));
    chain.removeModule(QStringLiteral("Program"));
    // Removing the program uncovers the library's copy again, so overriding never replaced it.
    EXPECT_EQ(chain.findModule(kResourceDialog, IDD_SELECTBYLIST), QStringLiteral("Trellis"));
}

} // namespace
