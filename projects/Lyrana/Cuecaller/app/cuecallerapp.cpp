// CuecallerApp: the leader's start-up, hand-over, dialogs and exit.
#include <vellrt/vlstdstreams.h>
#include <Cuecaller/app/cuecallerapp.h>

#include <Cuecaller/app/commandline.h>
#include <Cuecaller/cuecaller.h>
#include <Cuecaller/picker/selectfromdbwnd.h>
#include <Cuecaller/windows/mainwnd.h>

#include <Cantica/cantica.h>
#include <Cantica/song.h>
#include <Cantica/songconfig.h>
#include <Cantica/songdatabase.h>
#include <Cantica/songdbfileentry.h>
#include <Cantica/songdisplayprofile.h>
#include <Cantica/ui/windowservices.h>
#include <Panekit/panekit.h>
#include <Stanzaview/beatwnd.h>
#include <Stanzaview/profilelistwnd.h>
#include <Trellis/document/recoveredquestion.h>
#include <Trellis/htmlescape.h>
#include <Trellis/htmlmessagebox.h>
#include <Trellis/qtext.h>
#include <vellrt/vlfile.h>

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <optional>

using vell::VLString;

namespace cuecaller {

namespace {

leadersync::FollowerManagerOptions serverOptions(const util::VLAppConfig& config, bool advertise)
{
    leadersync::FollowerManagerOptions options = leadersync::FollowerManagerOptions::fromSettings(config);
    if (!advertise) {
        options.host = VLString("127.0.0.1");
        options.advertise = false;
    }
    return options;
}

bool postToWindowThread(std::function<void()> task)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return false;
    QMetaObject::invokeMethod(application, std::move(task), Qt::QueuedConnection);
    return true;
}

QWidget* widgetOf(const MainWnd* window)
{
    return window ? window->widget() : nullptr;
}

} // namespace

CuecallerApp::CuecallerApp(cantica::SongConfig& config, cantica::SongDatabase& songDB, bool advertise)
    : CVellApp(&config, true), m_songConfig(config), m_songDB(songDB), m_advertise(advertise)
{
    config.setProgramInfo(programIdentity());
    thePanekit.init();
    m_displayConfig.load(config);
}

CuecallerApp::~CuecallerApp()
{
    m_displayLoss.reset();
    m_leader.reset();
    m_main.reset();
    m_displayConfig.save(m_songConfig);
}

bool CuecallerApp::InitInstance()
{
    if (!EnsureSingleInstance(VLString(kLeaderInstanceName), ExclusionDesktop))
        return false; // handedOver() tells whether the running leader took the files
    QGuiApplication::setApplicationName(QStringLiteral("Cuecaller"));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kAppId));
    if (!m_songConfig.init())
        return false;
    cantica::installWindowServices();
    m_songDB.open();
    m_databaseFreshness.markRead(m_songDB);
    m_main = std::make_unique<MainWnd>(m_songConfig);
    m_leader = std::make_unique<Cuecaller>(m_songConfig, m_songDB, *m_main, *this, postToWindowThread,
                                           serverOptions(m_songConfig, m_advertise));
    m_main->setController(&m_leader->controller());
    m_leader->followerServer().setStateListener([this](const leadersync::FollowerServerState& state) {
        if (m_main)
            m_main->setStatusLine(state.describe());
    });
    std::vector<VLString> arguments{VLString("Cuecaller")};
    for (const QString& argument : commandLine())
        arguments.push_back(trellis::toVLString(argument));
    m_leader->start(arguments, [this] { createMainWindow(); });
    // A display that goes keeps the set as a stop does.
    m_displayLoss = std::make_unique<trellis::DisplayLoss>(
        [this] { return keepUnsavedSet() ? trellis::DisplayLoss::kExitDisplayLost : kExitWorkLost; });
    // Asked once the window shows and its loop runs.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { offerRecoveredWork(); }, Qt::QueuedConnection);
    return true;
}

trellis::RecoveredWork CuecallerApp::recoveredWork() const
{
    // The folder holds the program's other files too: only its recovery files count.
    return trellis::RecoveredWork(
        trellis::toQString(vell::VLFilename::concatPaths(m_songConfig.getUserDataDir(), VLString("Cuecaller"))),
        trellis::RecoveredWork::temporaryFolderFor(QStringLiteral("Cuecaller")), [](const QString& name) {
            return name.startsWith(QStringLiteral("Recovered ")) && name.endsWith(QStringLiteral(".songbundle"));
        });
}

void CuecallerApp::offerRecoveredWork()
{
    if (stopSignalled() || !m_leader)
        return;
    const auto ask = [this](const QString& text) -> std::optional<bool> {
        const std::optional<bool> open = trellis::askToOpenRecoveredWork(text, widgetOf(m_main.get()));
        // A stop signal closes the question with No: that is nobody's answer, and the copies
        // are offered again at the next start.
        if (stopSignalled())
            return std::nullopt;
        return open;
    };
    // One set at a time: the latest copy is the one opened.
    const QStringList copies = recoveredWork().announce(
        QStringLiteral("Cuecaller"), QStringLiteral("Open the latest now?"), ask);
    if (!copies.isEmpty())
        m_leader->songs().openSongSetFile(trellis::toVLString(copies.back()));
}

void CuecallerApp::createMainWindow()
{
    if (!m_main->init())
        return; // the follower server then ends its accept loop by itself
    SetMainWnd(m_main->widget());
    if (stanzaview::BeatWnd* beat = m_main->beatWnd())
        beat->setNotifyWnd(m_main.get(), true);
    m_main->setClosedHandler([] { QCoreApplication::quit(); });
}

int CuecallerApp::ExitInstance()
{
    if (m_leader)
        m_leader->followerServer().stop();
    if (m_main) {
        m_main->destroyWindow();
        SetMainWnd(nullptr);
    }
    m_songDB.close();
    return m_workLost ? kExitWorkLost : 0;
}

void CuecallerApp::OnStopSignal()
{
    if (!keepUnsavedSet())
        m_workLost = true;
    CVellApp::OnStopSignal();
}

// The set stays modified: its window's title follows the flag, and with the X server gone the
// toolkit ends the program at a new title (it waits on the server for it) before the copy is
// named. A stop's save question is answered No without asking all the same.
bool CuecallerApp::keepUnsavedSet()
{
    if (m_leader && m_leader->songs().isModified()) {
        const VLString stamp = trellis::toVLString(
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HHmmss")));
        const trellis::RecoveredWork recovered = recoveredWork();
        VLString path;
        const vl_status status = recovered.keep([&](const QString& folder) {
            vl_status kept = VL_STATUS_SUCCESS;
            path = m_leader->songs().keepInRecoveryFile(trellis::toVLString(folder), stamp, kept);
            return kept;
        });
        if (status != VL_STATUS_SUCCESS) {
            std::fprintf(stderr, "Cuecaller: the unsaved song set %s\n", recovered.notKept(status).toUtf8().constData());
            return false;
        }
        std::fprintf(stderr, "Cuecaller: the unsaved song set was kept in %s\n", path.toUtf8().c_str());
    }
    return true;
}

void CuecallerApp::OnHandOver(const QString& workingDir, const QStringList& arguments)
{
    CVellApp::OnHandOver(workingDir, arguments);
    if (!m_leader)
        return;
    const auto isFile = [](const QString& path) { return QFileInfo(path).isFile(); };
    for (const VLString& path : handedOverPaths(workingDir, arguments, isFile))
        m_leader->songs().openSongSetFile(path);
}

// ---- dialogs --------------------------------------------------------------------------------

SaveAnswer CuecallerApp::askSave(const VLString& question)
{
    // Ending on a stop signal nobody answers: the set was kept in a recovery file, or standard
    // error said why it could not be.
    if (stopSignalled())
        return SaveAnswer::No;
    // The question is the string table's text, written in the message box's HTML subset.
    const int answer = HtmlMessageBox(question, MB_YESNOCANCEL | MB_ICONQUESTION, 0, 10.0, widgetOf(m_main.get()));
    return answer == IDYES ? SaveAnswer::Yes : answer == IDNO ? SaveAnswer::No : SaveAnswer::Cancel;
}

SaveAnswer CuecallerApp::askReplaceChangedFile(const VLString& path)
{
    // Ending on a stop signal nobody answers: nothing is written over the other version.
    if (stopSignalled())
        return SaveAnswer::Cancel;
    const int answer = HtmlMessageBox(
        VLString("The song set \"") + htmlEscape(path) +
            VLString("\" was changed or removed by another program since it was opened or saved here.<p>"
                     "Yes: this set replaces it.<br>No: this set is saved under another name, and the other "
                     "version stays.<br>Cancel: nothing is saved."),
        MB_YESNOCANCEL | MB_ICONQUESTION, 0, 10.0, widgetOf(m_main.get()));
    if (stopSignalled())
        return SaveAnswer::Cancel;
    return answer == IDYES ? SaveAnswer::Yes : answer == IDNO ? SaveAnswer::No : SaveAnswer::Cancel;
}

VLString CuecallerApp::chooseSongSetToOpen(const VLString& folder)
{
    return trellis::toVLString(QFileDialog::getOpenFileName(
        widgetOf(m_main.get()), QString(), trellis::toQString(folder),
        QStringLiteral("Song Sets and Bundles (*.songset *.songbundle);;Song Set Files (*.songset);;"
                       "Song Bundles (*.songbundle)")));
}

VLString CuecallerApp::chooseSongSetToSave(const VLString& folder)
{
    QFileDialog dialog(widgetOf(m_main.get()), QString(), trellis::toQString(folder),
                       QStringLiteral("Song Set Files (*.songset);;Song Bundles (*.songbundle)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("songset"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return VLString();
    return trellis::toVLString(dialog.selectedFiles().front());
}

cantica::SongRef CuecallerApp::loadSongFile(const VLString& folder)
{
    std::unique_ptr<cantica::Song> song(cantica::theBaseApp.loadSongFile(folder, widgetOf(m_main.get())));
    return song ? cantica::SongRef(std::move(*song)) : cantica::SongRef();
}

cantica::SongRef CuecallerApp::pickDatabaseSong()
{
    // Songs the song tools added or changed since the last read are listed too.
    m_databaseFreshness.reopenIfChanged(m_songDB);
    const CSize size = m_main && m_main->hasWindow() ? m_main->clientRect().Size() : CSize(800, 600);
    DateTimePatterns patterns;
    patterns.date = m_songConfig.getDateFormat(util::VLAppConfig::FormatConverted).toUtf8();
    patterns.time = m_songConfig.getTimeFormat(util::VLAppConfig::FormatConverted).toUtf8();
    SelectFromDBWnd picker(size.cx, size.cy, m_songDB, m_displayConfig, patterns);
    picker.runModal(m_main.get());
    cantica::SongDBFileEntry* file = picker.chosenFile();
    return file ? file->song() : cantica::SongRef();
}

int CuecallerApp::chooseProfile(int current)
{
    using cantica::SongDisplayProfile;
    // The chooser lists the screen profiles only but answers with the chosen one's index in the
    // whole profile list (or a negative value when nothing was chosen), as the caller takes it.
    return stanzaview::ProfileListWnd::doSelectProfile(m_main.get(), SongDisplayProfile::getProfile(current));
}

bool CuecallerApp::editSongFile(const VLString& path)
{
    return cantica::theBaseApp.editSong(path);
}

void CuecallerApp::showError(const VLString& message)
{
    ShowMessage(htmlEscape(message), MB_ICONERROR);
}

int cuecallerMain(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const LeaderCommandLine line = parseLeaderCommandLine(arguments);
    if (line.help) {
        // Nothing written (its reader gone, or no room) is no success.
        return vell::writeStandardOutput(leaderUsageText()) ? 0 : 1;
    }
    if (!line.error.isEmpty()) {
        std::fprintf(stderr, "Cuecaller: %s\n%s", line.error.toLocal8Bit().constData(), leaderUsageText());
        return 2;
    }
    // The suite's windows live on X11: under a Wayland session use its X server.
    if (std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    CuecallerApp application(cantica::theAppConfig(), cantica::theSongDB, line.advertise);
    application.createApplication(argc, argv);
    application.setCommandLine(line.files);
    if (!application.InitInstance()) {
        application.ExitInstance();
        return application.handedOver() ? 0 : 1;
    }
    return application.Run();
}

} // namespace cuecaller
