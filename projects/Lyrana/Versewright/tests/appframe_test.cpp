// The whole program in process, offscreen: start-up from a command line, the exclusive mode's
// limits and its end, the Save rule, the recent-file list stored as it changes, the dialog bars
// following the cursor, the song information command, and the exclusive edit end to end:
// typing, a chord by F9, Return, Ctrl+S and closing reach the file.
#include "apptesthelpers.h"

#include <Versewright/app/dialogbars.h>
#include <Versewright/app/versewrightapp.h>
#include <Versewright/app/versewrightdoc.h>
#include <Versewright/views/imagebutton.h>

#include <Cantica/cantica.h>
#include <Cantica/song.h>
#include <Cantica/songchord.h>
#include <Cantica/songsection.h>
#include <Cantica/filefilter.h>
#include <Cantica/songconfig.h>
#include <Cantica/ui/filedialogs.h>
#include <Trellis/dataexchange.h>
#include <Trellis/propertysheet.h>
#include <Trellis/qtext.h>
#include <Trellis/tests/modaldriver.h>

#include <desktop/offscreenapp.h>
#include <vellrt/vlconfigfile.h>
#include <vellrt/vlvalue.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace editortest {
namespace {

using vell::VLString;

// A file's bytes as text.
std::string readText(const VLString& path)
{
    std::ifstream in(path.toUtf8());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A private home and program folder for the song configuration, and the application on a
// command line with scripted prompts and services.
// Ends an event loop that the test could not end with 99; gone with the test.
std::unique_ptr<QTimer> loopGuard()
{
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &QTimer::timeout, [] { QCoreApplication::exit(99); });
    timer->start(60000);
    return timer;
}

void pointSettingsAt(const QString& folder)
{
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, folder);
}

class ProgramFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        desktop::ensureOffscreenApplication();
        if (const char* set = std::getenv("VL_REGISTRY_DIR"); !set || !*set)
            ::setenv("VL_REGISTRY_DIR", (m_home.path() / "registry").c_str(), 1);
        for (const auto& [name, relative] : {std::pair{"HOME", "home"}, std::pair{"XDG_DOCUMENTS_DIR", "home/Documents"},
                                             std::pair{"XDG_DATA_HOME", "home/.local/share"},
                                             std::pair{"XDG_CONFIG_HOME", "home/.config"}}) {
            const char* old = std::getenv(name);
            m_savedEnv.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            ::setenv(name, (m_home.path() / relative).c_str(), 1);
        }
        // Qt takes the settings folder from the environment once per process: each test names
        // its own (and the process's again at its end), so no write goes to a removed folder.
        pointSettingsAt(QString::fromStdString((m_home.path() / "home/.config").string()));
        std::filesystem::create_directories(m_home.path() / "suite/bin");
        vell::VLConfigFile product;
        product.append("PRODUCT_NAME", vell::VLValue(VLString("Lyrana")));
        ASSERT_EQ(product.save(m_home.file("suite/bin/product.bcf")), VL_STATUS_SUCCESS);
        m_config = std::make_unique<cantica::SongConfig>(m_home.file("suite/bin"), m_module);
    }

    void TearDown() override
    {
        m_app.reset();
        m_config.reset();
        for (const auto& [name, value] : m_savedEnv) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        pointSettingsAt(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")));
    }

    // With realOpenDialog the program keeps its own open dialog.
    Versewright& start(const QStringList& arguments, bool realOpenDialog = false)
    {
        m_app = std::make_unique<Versewright>(*m_config);
        m_app->setCommandLine(arguments);
        m_app->prompts = std::make_unique<trellis::DocumentPrompts>(script.prompts());
        if (!realOpenDialog)
            m_app->services.chooseSongFile = [this](QWidget*) { return chosenFile; };
        m_app->services.showHelp = [] { return false; };
        m_app->services.showMessage = [this](QWidget*, const QString& text) { messages.push_back(text); };
        m_app->chordDialog = [](cantica::SongChord& chord, QWidget*) {
            chord = VLString(u"Em");
            return true;
        };
        m_app->askOpenRecovered = [this](QWidget*, const QString& text) {
            recoveredAsked.push_back(text);
            return openRecovered;
        };
        EXPECT_TRUE(m_app->InitInstance());
        return *m_app;
    }

    MainFrame& frame() { return *m_app->mainFrame(); }
    bool enabled(int id)
    {
        frame().updateCommandStates();
        QAction* action = frame().action(id);
        return action && action->isEnabled() && action->isVisible();
    }
    QString file(const char* name) const { return trellis::toQString(folder.file(name)); }

    TempFolder m_home;
    TempFolder folder;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_savedEnv;
    cantica::Cantica m_module;
    std::unique_ptr<cantica::SongConfig> m_config;
    std::unique_ptr<Versewright> m_app;
    ScriptedPrompts script;
    QString chosenFile;
    std::vector<QString> messages;
    std::vector<QString> recoveredAsked; // the questions about recovered copies
    bool openRecovered = false;          // their answer
};

// Runs what the start-up posted to the event loop (the question about recovered copies).
void runPosted()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

TEST_F(ProgramFixture, NormalModeOpensEveryFileAndSaveFollowsTheModifiedFlag)
{
    writeChordSong(folder.file("one.song"));
    writeChordSong(folder.file("two.song"));
    Versewright& app = start({file("one.song"), file("missing.song"), file("two.song")});
    EXPECT_FALSE(app.exclusive());
    EXPECT_EQ(app.docTemplate()->documentCount(), 2);
    EXPECT_TRUE(frame().mdiArea()->activeSubWindow()->isMaximized());
    EXPECT_TRUE(enabled(cmd::kFileNew));
    EXPECT_TRUE(enabled(cmd::kFileOpen));
    EXPECT_TRUE(enabled(cmd::kFileSaveAs));
    EXPECT_FALSE(enabled(cmd::kFileSave));

    VersewrightView* view = frame().activeView();
    ASSERT_NE(view, nullptr);
    QTest::keyClicks(view, QStringLiteral("x"));
    EXPECT_TRUE(frame().activeDocument()->IsModified());
    EXPECT_TRUE(enabled(cmd::kFileSave));
    frame().runCommand(cmd::kFileSave);
    EXPECT_FALSE(enabled(cmd::kFileSave));

    // Open through the file chooser reuses an open document of the same path.
    chosenFile = file("one.song");
    frame().runCommand(cmd::kFileOpen);
    EXPECT_EQ(app.docTemplate()->documentCount(), 2);
    EXPECT_EQ(app.recentFiles().size(), 2);
    // Help that cannot show says so.
    frame().runCommand(cmd::kHelpIndex);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("Unable to show help file"));
}

TEST_F(ProgramFixture, TheRecentFileListIsStoredAsItChangesSoAnEndWithoutExitKeepsIt)
{
    writeChordSong(folder.file("one.song"));
    start({file("one.song")});
    // What a program killed now (or whose X server went) leaves of its settings: the file on disk.
    const auto stored = [] { return readText(trellis::toVLString(QSettings().fileName())); };
    EXPECT_NE(stored().find(file("one.song").toStdString()), std::string::npos) << stored();
    script.saveChoices = {trellis::DocumentPrompts::SaveChoice{file("renamed.song"), 1}};
    frame().runCommand(cmd::kFileSaveAs);
    ASSERT_TRUE(QFileInfo::exists(file("renamed.song")));
    EXPECT_NE(stored().find(file("renamed.song").toStdString()), std::string::npos) << stored();
}

TEST_F(ProgramFixture, AStopSignalKeepsUnsavedSongsInRecoveryCopiesWithoutAsking)
{
    writeChordSong(folder.file("one.song"));
    writeChordSong(folder.file("two.song"));
    const std::string one = readText(folder.file("one.song"));
    const std::string two = readText(folder.file("two.song"));
    Versewright& app = start({file("one.song"), file("two.song")});
    ASSERT_EQ(app.docTemplate()->documentCount(), 2);
    VersewrightView* view = frame().activeView();
    ASSERT_NE(view, nullptr);
    QTest::keyClicks(view, QStringLiteral("x"));
    trellis::CVellDoc* modified = frame().activeDocument();
    ASSERT_TRUE(modified->IsModified());
    const QString modifiedName = QFileInfo(modified->GetPathName()).completeBaseName();

    app.OnStopSignal();
    EXPECT_TRUE(desktop::processEventsUntil([&] { return !frame().isVisible(); }, 10000));
    EXPECT_TRUE(script.asked.empty()) << script.asked.front().toStdString();
    // One copy, of the modified song only, with the change in it; the song files as they were.
    const std::filesystem::path recovered =
        trellis::toQString(m_config->getUserDataDir()).toStdString() + "/Versewright/Recovered";
    std::vector<std::filesystem::path> copies;
    for (const auto& entry : std::filesystem::directory_iterator(recovered))
        copies.push_back(entry.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(QString::fromStdString(copies[0].filename().string()).startsWith(modifiedName + QLatin1Char(' ')));
    EXPECT_EQ(copies[0].extension(), ".song");
    const std::string copy = readText(VLString(copies[0].string()));
    EXPECT_NE(copy, one);
    EXPECT_NE(copy, two);
    EXPECT_NE(copy.find("Morning"), std::string::npos);
    EXPECT_EQ(readText(folder.file("one.song")), one);
    EXPECT_EQ(readText(folder.file("two.song")), two);
}

TEST_F(ProgramFixture, TheNextStartTellsOfRecoveredCopiesOnceAndOpensEveryOneWhenAsked)
{
    writeChordSong(folder.file("one.song"));
    writeChordSong(folder.file("two.song"));
    start({file("one.song"), file("two.song")});
    runPosted();
    const QList<QMdiSubWindow*> windows = frame().mdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    const char* const typed[] = {"Zebra", "Quokka"};
    for (int i = 0; i < 2; ++i) {
        frame().mdiArea()->setActiveSubWindow(windows[i]);
        QTest::keyClicks(frame().activeView(), QString::fromLatin1(typed[i]));
    }
    m_app->OnStopSignal();
    ASSERT_TRUE(desktop::processEventsUntil([&] { return !frame().isVisible(); }, 10000));
    const QStringList copies = m_app->recoveredWork().unannounced();
    ASSERT_EQ(copies.size(), 2);
    m_app.reset();

    openRecovered = true;
    Versewright& again = start({});
    runPosted();
    ASSERT_EQ(recoveredAsked.size(), 1u);
    for (const QString& copy : copies)
        EXPECT_TRUE(recoveredAsked[0].contains(copy)) << recoveredAsked[0].toStdString();
    // Every copy is opened, each with its own change.
    QStringList opened;
    std::string texts;
    for (int i = 0; i < again.docTemplate()->documentCount(); ++i) {
        opened << again.docTemplate()->document(i).GetPathName();
        texts += readText(trellis::toVLString(opened.back()));
    }
    opened.sort();
    QStringList expected = copies;
    expected.sort();
    EXPECT_EQ(opened, expected);
    for (const char* change : typed)
        EXPECT_NE(texts.find(change), std::string::npos) << change;
    m_app.reset();

    // Told once: a later start neither asks nor opens them, and the copies stay where they were.
    start({});
    runPosted();
    EXPECT_EQ(recoveredAsked.size(), 1u);
    EXPECT_EQ(m_app->docTemplate()->documentCount(), 0);
    for (const QString& copy : copies)
        EXPECT_TRUE(QFile::exists(copy));
}

// A recovered copy opened, changed and ended by a stop signal again is followed by one copy
// with both changes, offered at the next start: not by one more copy of the same work.
TEST_F(ProgramFixture, ARecoveredCopyOpenedAndEndedAgainStaysOneCopy)
{
    writeChordSong(folder.file("one.song"));
    start({file("one.song")});
    runPosted();
    QTest::keyClicks(frame().activeView(), QStringLiteral("Zebra"));
    m_app->OnStopSignal();
    ASSERT_TRUE(desktop::processEventsUntil([&] { return !frame().isVisible(); }, 10000));
    const QStringList first = m_app->recoveredWork().unannounced();
    ASSERT_EQ(first.size(), 1);
    m_app.reset();

    openRecovered = true;
    Versewright& again = start({});
    runPosted();
    ASSERT_EQ(again.docTemplate()->documentCount(), 1);
    QTest::keyClicks(frame().activeView(), QStringLiteral("Quokka"));
    m_app->OnStopSignal();
    ASSERT_TRUE(desktop::processEventsUntil([&] { return !frame().isVisible(); }, 10000));

    const QString recovered = trellis::toQString(m_config->getUserDataDir()) + QStringLiteral("/Versewright/Recovered");
    const QStringList copies = QDir(recovered).entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 1) << copies.join(QLatin1Char(' ')).toStdString();
    const std::string text = readText(trellis::toVLString(recovered + QLatin1Char('/') + copies[0]));
    EXPECT_NE(text.find("Zebra"), std::string::npos);
    EXPECT_NE(text.find("Quokka"), std::string::npos);
    EXPECT_EQ(m_app->recoveredWork().unannounced().size(), 1) << "offered at the next start";
}

// The Presenter and Hymnarium start the editor for one song (exclusive mode): copies an earlier
// stop kept are offered there too, and open in an editor of their own, this window keeping its
// one song.
TEST_F(ProgramFixture, AnExclusiveStartOffersRecoveredCopiesInAnEditorOfTheirOwn)
{
    writeChordSong(folder.file("one.song"));
    writeChordSong(folder.file("new.song"));
    start({file("one.song")});
    runPosted();
    QTest::keyClicks(frame().activeView(), QStringLiteral("Zebra"));
    m_app->OnStopSignal();
    ASSERT_TRUE(desktop::processEventsUntil([&] { return !frame().isVisible(); }, 10000));
    const QStringList copies = m_app->recoveredWork().unannounced();
    ASSERT_EQ(copies.size(), 1);
    m_app.reset();

    openRecovered = true;
    std::vector<QStringList> openedElsewhere;
    const auto startExclusive = [&] {
        // The question is asked once the loop runs: the hook is in place by then.
        start({QStringLiteral("--exclusive"), file("new.song")});
        m_app->openRecoveredElsewhere = [&](const QStringList& opened) {
            openedElsewhere.push_back(opened);
            return true;
        };
        runPosted();
    };
    startExclusive();
    ASSERT_EQ(recoveredAsked.size(), 1u);
    EXPECT_TRUE(recoveredAsked[0].contains(copies[0])) << recoveredAsked[0].toStdString();
    ASSERT_EQ(openedElsewhere.size(), 1u);
    EXPECT_EQ(openedElsewhere[0], copies);
    EXPECT_EQ(m_app->docTemplate()->documentCount(), 1); // the one song it was started on
    EXPECT_EQ(m_app->docTemplate()->document(0).GetPathName(), file("new.song"));
    m_app.reset();

    // Told once: the next exclusive start asks nothing.
    startExclusive();
    EXPECT_EQ(recoveredAsked.size(), 1u);
    EXPECT_EQ(openedElsewhere.size(), 1u);
    EXPECT_TRUE(QFile::exists(copies[0]));
}

TEST_F(ProgramFixture, ChangesTheRecoveryFolderCannotTakeGoToTheTemporaryFolderOrTheStatusSaysTheyWereLost)
{
    const char* saved = std::getenv("TMPDIR");
    m_savedEnv.emplace_back("TMPDIR", saved ? std::optional<std::string>(saved) : std::nullopt);
    struct Case {
        const char* what;
        bool temporaryFolder;
        int status;
    };
    for (const Case& item : {Case{"a temporary folder", true, kExitSaved}, Case{"no temporary folder", false, kExitWorkLost}}) {
        const std::filesystem::path temporary = folder.path() / item.what;
        if (item.temporaryFolder)
            std::filesystem::create_directories(temporary);
        ::setenv("TMPDIR", temporary.c_str(), 1);
        writeChordSong(folder.file("one.song"));
        start({file("one.song")});
        runPosted();
        // A file where the recovery folder's parent should be: no folder can be made there.
        { std::ofstream blocker(m_config->getUserDataDir().toUtf8() + "/Versewright"); }
        QTest::keyClicks(frame().activeView(), QStringLiteral("x"));
        ::testing::internal::CaptureStderr();
        m_app->OnStopSignal();
        std::fflush(stderr);
        const std::string said = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(desktop::processEventsUntil([&] { return !frame().isVisible(); }, 10000)) << item.what;
        EXPECT_EQ(m_app->ExitInstance(), item.status) << item.what;
        if (item.status == kExitWorkLost) {
            // Standard error names the folder and says why in words, then the status.
            const std::string neither = "could be kept neither in " + m_app->recoveredWork().folder().toStdString()
                                        + " nor in the temporary folder: ";
            const size_t why = said.find(neither);
            ASSERT_NE(why, std::string::npos) << said;
            unsigned status = 0;
            const size_t number = said.find(" (status 0x", why);
            ASSERT_NE(number, std::string::npos) << said;
            ASSERT_EQ(std::sscanf(said.c_str() + number, " (status 0x%X)", &status), 1) << said;
            EXPECT_EQ(said.substr(why + neither.size(), number - why - neither.size()), vl_status_getText(status))
                << said;
        }
        const QStringList copies = m_app->recoveredWork().unannounced();
        if (item.temporaryFolder) {
            ASSERT_EQ(copies.size(), 1) << item.what;
            EXPECT_TRUE(copies[0].startsWith(QString::fromStdString((temporary / "Versewright Recovered/").string())))
                << copies[0].toStdString();
        } else {
            EXPECT_TRUE(copies.isEmpty()) << item.what;
        }
        m_app.reset();
    }
}

TEST_F(ProgramFixture, OpenShowsTheSongLibrarysDialogOverEveryForm)
{
    writeChordSong(folder.file("one.song"));
    Versewright& app = start({}, true);
    QStringList filters;
    ModalDriver driver([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        desktop::testing::typeFileName(dialog, file("one.song"));
        static_cast<QDialog*>(dialog)->accept();
    });
    frame().runCommand(cmd::kFileOpen);
    EXPECT_TRUE(driver.ran());
    EXPECT_EQ(filters, cantica::qtNameFilters(VLString(cantica::kSongOpenFilter)));
    EXPECT_EQ(app.docTemplate()->documentCount(), 1);
}

TEST_F(ProgramFixture, DialogBarsFollowTheCursorAndTheirCombosEditTheSong)
{
    writeChordSong(folder.file("one.song"));
    start({file("one.song")});
    VersewrightDoc* document = frame().activeDocument();
    ASSERT_NE(document, nullptr);
    document->editor().song.getSection(0)->singers = 3;
    frame().activeView()->updateDialogBars();
    DialogBar* section = frame().dialogBar(QStringLiteral("SectionDialogBar"));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->combo(kSectionSingersCombo)->currentIndex(), 3);
    EXPECT_EQ(section->combo(kSectionTypeCombo)->currentIndex(), 1);

    QComboBox* type = section->combo(kSectionTypeCombo);
    type->setCurrentIndex(2);
    emit type->activated(2);
    EXPECT_EQ(document->editor().song.getSection(0)->type, 2);
    EXPECT_EQ(document->editor().song.getSection(0)->id, VLString(u"C1"));
    EXPECT_TRUE(document->IsModified());
}

TEST_F(ProgramFixture, DialogBarsFitTheStartSizeWithReadableCaptions)
{
    // The button images the build ships, where the program looks for them.
    const std::filesystem::path resources = trellis::toQString(m_config->getResourceDir()).toStdString();
    std::filesystem::create_directories(resources);
    for (const auto& entry : std::filesystem::directory_iterator(SUITE_TEST_DATA_DIR "/../../resources"))
        if (entry.path().extension() == ".png")
            std::filesystem::copy_file(entry.path(), resources / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
    start({});
    frame().resize(1280, 720);
    const char* const names[] = {"SongDialogBar", "SectionTypeDialogBar", "LineDialogBar", "SectionDialogBar",
                                 "SequenceDialogBar"};
    std::vector<DialogBar*> bars;
    for (const char* name : names)
        bars.push_back(frame().dialogBar(QString::fromLatin1(name)));
    ASSERT_TRUE(desktop::processEventsUntil(
        [&] {
            return std::all_of(bars.begin(), bars.end(), [](DialogBar* bar) { return bar && bar->isVisible(); });
        },
        5000));
    QCoreApplication::processEvents();
    ASSERT_EQ(frame().width(), 1280);

    const double defaultPoints = QApplication::font().pointSizeF();
    const QRect inFrame = frame().rect();
    for (DialogBar* bar : bars) {
        SCOPED_TRACE(bar->objectName().toStdString());
        EXPECT_TRUE(inFrame.contains(QRect(bar->mapTo(&frame(), QPoint(0, 0)), bar->size())));
        // A bar too narrow for its controls shows the overflow button and hides the rest.
        const auto* overflow = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        EXPECT_TRUE(!overflow || !overflow->isVisible());
        for (QAction* action : bar->actions()) {
            QWidget* control = bar->widgetForAction(action);
            ASSERT_NE(control, nullptr);
            SCOPED_TRACE(control->metaObject()->className());
            EXPECT_TRUE(control->isVisible());
            EXPECT_TRUE(bar->rect().contains(control->geometry()));
            // Wide enough for its caption or text, in a font no smaller than the application's.
            EXPECT_GE(control->width(), control->sizeHint().width());
            if (const auto* image = dynamic_cast<const CImageButton*>(control)) {
                SCOPED_TRACE(image->toolTip().toStdString());
                EXPECT_FALSE(image->imageSize().isEmpty());
                EXPECT_FALSE(image->caption().isEmpty());
                EXPECT_GE(image->captionFont().size(), defaultPoints - 0.1);
            } else {
                EXPECT_GE(control->font().pointSizeF(), defaultPoints);
            }
        }
    }
}

TEST_F(ProgramFixture, ExclusiveModeOpensTheFirstFileOnlyAndClosingEndsTheProgram)
{
    writeChordSong(folder.file("one.song"));
    writeChordSong(folder.file("two.song"));
    Versewright& app = start({QStringLiteral("--Exclusive"), file("one.song"), file("two.song")});
    EXPECT_TRUE(app.exclusive());
    EXPECT_EQ(app.docTemplate()->documentCount(), 1);
    for (int id : {cmd::kFileNew, cmd::kFileOpen, cmd::kFileSaveAs, cmd::kFileClose})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled(cmd::kAppExit));

    QTimer::singleShot(0, [&] { frame().activeDocument()->frame()->close(); });
    const auto guard = loopGuard();
    EXPECT_EQ(app.Run(), kExitUnchanged);
    EXPECT_FALSE(app.exclusiveFileSaved());
}

TEST_F(ProgramFixture, SongInformationCommandRunsTheSheetAndOkModifies)
{
    writeChordSong(folder.file("one.song"));
    start({file("one.song")});
    VersewrightDoc* document = frame().activeDocument();
    VersewrightView* view = frame().activeView();
    ASSERT_NE(view, nullptr);

    // The real sheet through F2: Cancel leaves the song and its state alone.
    QApplication::setActiveWindow(&frame());
    view->setFocus();
    {
        ModalDriver driver([](QWidget* sheet) { static_cast<CGenericPropertySheet*>(sheet)->PressCancel(); });
        QTest::keyClick(view, Qt::Key_F2);
        EXPECT_TRUE(driver.ran());
    }
    EXPECT_FALSE(document->IsModified());

    // OK after an edit marks the document modified and lays the song out again.
    const QImage before = view->pageImage();
    {
        ModalDriver driver([](QWidget* widget) {
            auto* sheet = static_cast<CGenericPropertySheet*>(widget);
            qobject_cast<QLineEdit*>(GetDlgItem(sheet->GetPage(0), 1003))->setText(QStringLiteral("A new author"));
            sheet->PressOK();
        });
        frame().runCommand(cmd::kSongInformation);
        EXPECT_TRUE(driver.ran());
    }
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(document->editor().song.info.author(), VLString(u"A new author"));
    EXPECT_TRUE(enabled(cmd::kFileSave));
    EXPECT_NE(view->pageImage(), before);
}

class VersewrightEndToEnd : public ProgramFixture {};

TEST_F(VersewrightEndToEnd, ExclusiveEditTypedChordReturnSaveAndCloseReachTheFile)
{
    auto& f = *this;
    writeChordSong(f.folder.file("song with blank.song"));
    cantica::Song original;
    ASSERT_EQ(original.loadFromFile(f.folder.file("song with blank.song")), VL_STATUS_SUCCESS);
    Versewright& app = f.start({QStringLiteral("--exclusive"), f.file("song with blank.song")});

    QTimer::singleShot(0, [&] {
        VersewrightView* view = f.frame().activeView();
        ASSERT_NE(view, nullptr);
        // Accelerators reach the active window only.
        QApplication::setActiveWindow(&f.frame());
        view->setFocus();
        QTest::keyClick(view, Qt::Key_End);
        QTest::keyClicks(view, QStringLiteral(" today"));
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClicks(view, QStringLiteral("Like the first"));
        QTest::keyClick(view, Qt::Key_F9);
        QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
        // Closing the song's window ends an exclusive edit.
        f.frame().activeDocument()->frame()->close();
    });
    const auto guard = loopGuard();
    const int code = app.Run();
    EXPECT_EQ(code, kExitSaved);
    EXPECT_TRUE(f.script.asked.empty()); // saved before closing: nothing to ask

    cantica::Song song;
    ASSERT_EQ(song.loadFromFile(f.folder.file("song with blank.song")), VL_STATUS_SUCCESS);
    EditorSong reloaded;
    reloaded.loadFromSong(song);
    EXPECT_EQ(compactDump(reloaded), "Morning has broken today{0:G 8:D} / Like the first{14:Em}");
    // All else as it was: the song's information and its section.
    EXPECT_EQ(song.info(), original.info());
    ASSERT_EQ(song.getSectionCount(), 1);
    EXPECT_EQ(song.getSection(0)->getLineCount(), 2);
}

} // namespace
} // namespace editortest
