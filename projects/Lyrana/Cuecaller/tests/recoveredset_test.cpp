// The whole leader in process, offscreen, after a stop signal kept its song sets: the next start
// asks once over its window and on Yes opens the latest copy, whose songs are then the set's;
// the start after that asks nothing.
#include <Cuecaller/app/cuecallerapp.h>
#include <Cuecaller/cuecaller.h>
#include <Cuecaller/windows/mainwnd.h>

#include "leaderfakes.h"

#include <Cantica/cantica.h>
#include <Cantica/songconfig.h>
#include <Cantica/songdatabase.h>
#include <Cantica/songset.h>
#include <LeaderSync/followermanager.h>
#include <Trellis/htmlmessagebox.h>
#include <Trellis/htmlstatic.h>
#include <Trellis/qtext.h>
#include <desktop/offscreenapp.h>
#include <desktop/testing/modaldriver.h>
#include <desktop/testing/reservedports.h>
#include <vellrt/vlconfigfile.h>
#include <vellrt/vlvalue.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using vell::VLString;

class RecoveredSongSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        desktop::ensureOffscreenApplication();
        ASSERT_TRUE(m_root.isValid());
        // A documents folder (where the recovery folder lies) and a temporary folder of the
        // test's own: no copy kept by anyone else is found.
        for (const auto& [name, relative] : {std::pair{"XDG_DOCUMENTS_DIR", "docs"}, std::pair{"TMPDIR", "tmp"}}) {
            const char* old = std::getenv(name);
            m_savedEnv.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            const QString folder = m_root.filePath(QString::fromLatin1(relative));
            ASSERT_TRUE(QDir().mkpath(folder));
            ::setenv(name, QFile::encodeName(folder).constData(), 1);
        }
        const std::string bin = QFile::encodeName(m_root.filePath(QStringLiteral("bin"))).toStdString();
        std::filesystem::create_directories(bin);
        vell::VLConfigFile product;
        product.append("PRODUCT_NAME", vell::VLValue(VLString("Lyrana")));
        ASSERT_EQ(product.save(VLString(bin + "/product.bcf")), VL_STATUS_SUCCESS);
        m_config = std::make_unique<cantica::SongConfig>(VLString(bin), m_module);
    }

    void TearDown() override
    {
        stop();
        m_config.reset();
        for (const auto& [name, value] : m_savedEnv) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    // Starts the program without files and runs what its start-up posted (the question). Its
    // follower server listens on loopback, on a port held until the program starts.
    cuecaller::CuecallerApp& start()
    {
        desktop::testing::ReservedPorts followerPort(1);
        EXPECT_NE(followerPort.first(), 0);
        m_config->setRegistryInteger(VLString("options/Cuecaller"), VLString(leadersync::kFollowerPortSetting),
                                     followerPort.first());
        m_app = std::make_unique<cuecaller::CuecallerApp>(*m_config, m_songDB, false);
        followerPort.release();
        EXPECT_TRUE(m_app->InitInstance());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return *m_app;
    }

    void stop()
    {
        if (m_app)
            m_app->ExitInstance();
        m_app.reset();
    }

    // Writes a copy as a stop signal keeps it, songs embedded, last changed age ago.
    QString keepCopy(const QString& folder, const char* stamp, std::initializer_list<const char*> titles,
                     std::chrono::hours age)
    {
        cantica::SongSet set;
        for (const char* title : titles)
            set.add(leadertest::makeSong(title), cantica::SongOwnership::owned, cantica::SongOrigin::file);
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/Recovered ") + QString::fromLatin1(stamp)
                             + QStringLiteral(".songbundle");
        EXPECT_EQ(set.saveToFile(trellis::toVLString(path), cantica::OwnSongs::embedded), VL_STATUS_SUCCESS);
        const std::filesystem::path file = QFile::encodeName(path).toStdString();
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - age);
        return path;
    }

    std::vector<std::string> songTitles()
    {
        std::vector<std::string> titles;
        const cantica::SongSet& set = m_app->leader()->songs().songSet();
        for (int i = 0; i < set.size(); ++i)
            titles.push_back(set.entry(i).song()->info().title().toUtf8());
        return titles;
    }

    QTemporaryDir m_root;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_savedEnv;
    cantica::Cantica m_module;
    std::unique_ptr<cantica::SongConfig> m_config;
    cantica::SongDatabase m_songDB;
    std::unique_ptr<cuecaller::CuecallerApp> m_app;
};

TEST_F(RecoveredSongSet, YesOpensTheLatestCopyAndTheNextStartAsksNothing)
{
    // Where the program keeps its copies, as it names the folder itself.
    const QString folder = start().recoveredWork().folder();
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_EQ(m_app->leader()->songs().songSet().size(), 0);
    stop();
    const QString older = keepCopy(folder, "2026-01-02 030405", {"Old Song"}, std::chrono::hours(48));
    const QString latest = keepCopy(folder, "2026-01-03 030405", {"Morning", "Evening"}, std::chrono::hours(24));

    QString asked;
    desktop::testing::onNextModal<CHtmlMessageBox>([&](CHtmlMessageBox* box) {
        asked = trellis::toQString(box->textControl()->GetWindowText());
        EXPECT_EQ(box->parentWidget(), m_app->mainWnd()->widget());
        box->done(IDYES);
    });
    start();
    EXPECT_TRUE(asked.contains(latest)) << asked.toStdString();
    EXPECT_TRUE(asked.contains(older)) << asked.toStdString();
    EXPECT_EQ(songTitles(), (std::vector<std::string>{"Morning", "Evening"}));
    EXPECT_EQ(trellis::toQString(m_app->leader()->songs().songSetFile()), latest);
    EXPECT_FALSE(m_app->leader()->songs().isModified());
    stop();

    // Told once: a question at this start would be a modal dialog nobody expects, which fails
    // the test. (The set it shows is the one last opened, as at any start.)
    start();
    EXPECT_TRUE(QFile::exists(older));
    EXPECT_TRUE(QFile::exists(latest));
}

} // namespace
