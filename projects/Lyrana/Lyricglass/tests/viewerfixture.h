/* A private home, runtime folder, display name and program folder for the viewer in process,
 * and small song files. Include in the viewer's tests only. */
#ifndef LYRICGLASS_TESTS_VIEWERFIXTURE_H
#define LYRICGLASS_TESTS_VIEWERFIXTURE_H

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <Cantica/cantica.h>
#include <Cantica/song.h>
#include <Cantica/songconfig.h>
#include <Cantica/songdisplayprofile.h>
#include <Trellis/qtext.h>
#include <desktop/offscreenapp.h>
#include <vellrt/vlconfigfile.h>
#include <vellrt/vlvalue.h>

#include <Lyricglass/lyricglassapp.h>

namespace lyricglasstest {

/* A song with two sections of two lines, chords in the first line. */
inline bool writeSong(const QString& path, const char* title)
{
    // The path is overwritten when it exists. Callers wrap the call in ASSERT_TRUE, so a song that
    // could not be written ends the test at once.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The title goes in as it is, without escaping: it must be UTF-8 and free of characters such
    // as & and <, which would break the XML.
    file.write(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<song xmlns=\"orvanta/song\"><info><title>")
               + title
               + "</title></info>\n<block type=\"Verse\" id=\"V1\"><line><chord>C</chord>Жук поёт "
                 "<chord>G</chord>громко</line><line>line two</line></block>\n<block type=\"Verse\" id=\"V2\">"
                 "<line>line three</line><line>line four</line></block></song>\n");
    // The bytes may sit in QFile's buffer until here, so a write that fails on the disk is
    // reported by this result.
    return file.flush();
}

/* Qt takes the settings folder from the environment once per process: each test names its own
 * (and the process's again at its end), so no write goes to a folder an earlier test removed. */
inline void pointSettingsAt(const QString& folder)
{
    // QSettings keeps a folder for each format, so both are moved.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, folder);
}

// SetUp builds the surroundings but no viewer: each test calls makeApp, and InitInstance when it
// needs the window. The environment belongs to the whole process, so tests of one process cannot
// run at the same time.
class ViewerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        desktop::ensureOffscreenApplication();
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(songs.isValid());
        ::chmod(QFile::encodeName(home.path()).constData(), 0700);
        // The process id gives test processes that run side by side different display names.
        const std::string display = ":lyricglass-test-" + std::to_string(::getpid());
        // The home folder itself serves as the runtime folder, which by the XDG rules only its
        // owner may access; hence the mode 0700 set above.
        for (const auto& [name, value] :
             {std::pair<const char*, std::string>{"HOME", path("home")}, {"XDG_DATA_HOME", path("home/.local/share")},
              {"XDG_CONFIG_HOME", path("home/.config")}, {"XDG_DOCUMENTS_DIR", path("home/Documents")},
              {"XDG_RUNTIME_DIR", home.path().toStdString()}, {"XDG_SESSION_ID", ""}, {"WAYLAND_DISPLAY", ""},
              {"DISPLAY", display}}) {
            const char* old = std::getenv(name);
            // Copied before setenv, which may make the pointer from getenv invalid. nullopt marks
            // a variable that was not set, so that TearDown unsets it instead of leaving it empty.
            m_savedEnv.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            ::setenv(name, value.c_str(), 1);
        }
        pointSettingsAt(QString::fromStdString(path("home/.config")));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path("suite/bin"))));
        vell::VLConfigFile product;
        product.append("PRODUCT_NAME", vell::VLValue(vell::VLString("Lyrana")));
        ASSERT_EQ(product.save(vell::VLString(path("suite/bin/product.bcf"))), VL_STATUS_SUCCESS);
        config = std::make_unique<cantica::SongConfig>(vell::VLString(path("suite/bin")), module);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path("profiles"))));
        cantica::SongDisplayProfile::loadProfileList(vell::VLString(path("profiles")));
    }

    void TearDown() override
    {
        // The app was made on *config, so it goes first. Both go before the environment is
        // restored, so that what they may still write at their end stays in the test's folders.
        // After a failed SetUp the pointers may be null, which reset allows.
        app.reset();
        config.reset();
        for (const auto& [name, value] : m_savedEnv) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        // Has to follow the loop: it reads the value just restored.
        pointSettingsAt(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")));
    }

    std::string path(const char* relative) const { return (home.path() + QLatin1Char('/')).toStdString() + relative; }
    QString song(const char* name) const { return songs.filePath(QString::fromUtf8(name)); }

    /* The viewer with its command line, not yet started. */
    lyricglass::CLyricglassApp& makeApp(const QStringList& arguments = {})
    {
        // A second call replaces the viewer, but the new one is built before the old one is
        // destroyed, so both exist for a moment.
        app = std::make_unique<lyricglass::CLyricglassApp>(*config);
        app->setCommandLine(arguments);
        // Answers at once, so no test waits for a user in a file dialog.
        app->chooseSongFile = [] { return QString(); };
        return *app;
    }

    // Members are destroyed from the last to the first, so the folders outlast the module, the
    // config and the app; keep this order.
    QTemporaryDir home;
    QTemporaryDir songs;
    cantica::Cantica module;
    std::unique_ptr<cantica::SongConfig> config;
    std::unique_ptr<lyricglass::CLyricglassApp> app;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_savedEnv;
};

} // namespace lyricglasstest

#endif
