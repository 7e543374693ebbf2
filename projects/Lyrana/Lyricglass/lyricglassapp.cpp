// CLyricglassApp: the viewer's start, hand-over, song windows and application commands.
#include "lyricglassapp.h"

#include <vellrt/vlstdstreams.h>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrinter>

#include <Cantica/cantica.h>
#include <Cantica/songconfig.h>
#include <Cantica/ui/windowservices.h>
#include <Hearth/appinfo.h>
#include <Trellis/document/mdidocument.h>
#include <Trellis/htmlmessagebox.h>
#include <Trellis/qtext.h>
#include <Trellis/singleinstance.h>

#include "commandids.h"
#include "commandline.h"
#include "lyricglassdoc.h"
#include "lyricglassview.h"
#include "mainframe.h"

namespace lyricglass {

// Takes the viewer from the command line to its event loop. lyricglassMain builds the object,
// claims the single instance, then runs InitInstance and Run. Paths from the command line, a
// second start, the recent list and drops all meet in openIfFile, which opens them through
// m_template or parks them in m_waiting while m_frame is null. The claim comes before the frame,
// so a hand-over can arrive early; InitInstance empties the queue once the frame and its MDI area
// are in place.
CLyricglassApp::CLyricglassApp(cantica::SongConfig& config) : CVellApp(&config, true), m_config(config)
{
    config.setProductInfo(util::VLAppInfo(cantica::SongConfig::kProductId, 0, "Orvanta Lyrana", 1, 0, 38, 151));
    config.setProgramInfo(util::VLAppInfo(cantica::SongConfig::kProductId, 0, "Lyricglass", 1, 1, 10, 0));
}

// The views keep a raw pointer to m_printer, which is declared after m_frame and so would be
// destroyed before it. Resetting the frame here makes the song windows go first.
CLyricglassApp::~CLyricglassApp()
{
    m_frame.reset();
    m_instance.reset();
}

// m_instance survives only for First, since the viewer must go on listening; the two other results
// drop it. The files are made absolute against this process's current directory before they are
// sent, so the running viewer needs no knowledge of it.
CLyricglassApp::Instance CLyricglassApp::claimInstance(int timeoutMs)
{
    m_instance = std::make_unique<trellis::SingleInstance>(instanceName());
    const QStringList files = songFilesOf(commandLine(), QDir::currentPath());
    const auto result = m_instance->claim(files, [this](const QString& workingDir, const QStringList& arguments) {
        OnHandOver(workingDir, arguments);
    }, timeoutMs);
    switch (result) {
    case trellis::SingleInstance::Result::First:
        return Instance::First;
    case trellis::SingleInstance::Result::HandedOver:
        m_instance.reset();
        return Instance::HandedOver;
    case trellis::SingleInstance::Result::Failed:
        break;
    }
    m_instance.reset();
    return Instance::NotHandedOver;
}

// Paths are resolved against the directory that came with them, not against this process's own.
void CLyricglassApp::OnHandOver(const QString& workingDir, const QStringList& arguments)
{
    CVellApp::OnHandOver(workingDir, arguments);
    for (const QString& path : arguments)
        openIfFile(absolutePath(path, workingDir));
}

bool CLyricglassApp::CreateDocTemplates()
{
    auto makeDocument = [] { return std::make_unique<LyricglassDoc>(); };
    // The cast holds because makeDocument of the same template creates nothing but LyricglassDoc.
    auto makeView = [this](trellis::CVellDoc& document, trellis::ChildFrame& frame) -> QWidget* {
        auto& song = static_cast<LyricglassDoc&>(document);
        song.songDoc().setWindow(&frame);
        auto* view = new CLyricglassView(song, &frame);
        // All song windows share the one printer, so what Print Setup changes applies to each of
        // them.
        view->setPrinter(&printer());
        frame.onUpdate = [view](LPARAM, void*) { view->updateScreenLayout(); };
        view->OnInitialUpdate();
        return view;
    };
    auto docTemplate = std::make_unique<trellis::CMdiDocTemplate>(makeDocument, makeView);
    // The raw pointer has to be taken before the move, which leaves docTemplate null.
    m_template = docTemplate.get();
    AddDocTemplate(std::move(docTemplate));
    return true;
}

// The base start-up comes first because it creates the templates, and m_template is used below.
// The MDI area must be set before the first path is opened.
bool CLyricglassApp::InitInstance()
{
    if (!CVellApp::InitInstance())
        return false;
    SetRecentFileListSize(kRecentFileCount);
    trellis::useStoredRecentFiles(*this);
    if (!m_config.init())
        return false;
    cantica::installWindowServices();
    m_frame = std::make_unique<CMainFrame>([this](int id) { return onCommand(id); },
                                           [this](const QString& path) { openIfFile(path); },
                                           [this] { return recentFiles(); });
    m_template->setMdiArea(m_frame->mdiArea());
    SetMainWnd(m_frame.get());
    QStringList files = songFilesOf(commandLine(), QDir::currentPath());
    // Files of the command line open first, then those that waited: a start with a.song, handed
    // b.song meanwhile, opens a.song and then b.song. m_frame is set by now, so openIfFile opens
    // them and does not queue them again.
    files += m_waiting;
    m_waiting.clear();
    for (const QString& path : files)
        openIfFile(path);
    m_frame->show();
    m_frame->repaint();
    m_frame->updateCommandStates();
    return true;
}

int CLyricglassApp::ExitInstance()
{
    // The song windows go while the window services are still installed.
    m_frame.reset();
    cantica::removeWindowServices();
    return CVellApp::ExitInstance();
}

// A path that waited passes through here a second time from InitInstance, so a file deleted in
// between is skipped without a message.
void CLyricglassApp::openIfFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return;
    if (!m_frame) {
        m_waiting.append(path);
        return;
    }
    m_template->OpenDocumentFile(path);
    m_frame->updateCommandStates();
}

// Created on first use, because a QPrinter needs the Qt application object, which does not exist
// yet when this class is constructed.
QPrinter& CLyricglassApp::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

bool CLyricglassApp::onCommand(int id)
{
    switch (id) {
    case cmd::kFileOpen:
        onFileOpen();
        return true;
    case cmd::kFileNew:
        m_template->OpenDocumentFile(QString());
        return true;
    case cmd::kFilePrintSetup:
        onPrintSetup();
        return true;
    case cmd::kAppAbout:
        onAppAbout();
        return true;
    case cmd::kHelp:
        onHelp();
        return true;
    case cmd::kAppExit:
        if (m_frame)
            m_frame->close();
        return true;
    default:
        return false;
    }
}

// An empty path means that nothing was chosen. The command states need no update here, as
// CMainFrame::runCommand does that after every command.
void CLyricglassApp::onFileOpen()
{
    const QString path = chooseSongFile ? chooseSongFile()
                                        : trellis::toQString(cantica::theBaseApp.selectSongFile(vell::VLString(),
                                                                                                 m_frame.get()));
    if (!path.isEmpty())
        m_template->OpenDocumentFile(path);
}

void CLyricglassApp::onAppAbout()
{
    cantica::theBaseApp.dlgAbout(nullptr, nullptr);
}

void CLyricglassApp::onHelp()
{
    if (m_config.showHelp(vell::VLString("Lyricglass.html")))
        return;
    if (showMessage)
        showMessage(QStringLiteral("Unable to show help file"));
    else
        HtmlMessageBox(vell::VLString("Unable to show help file"), MB_OK | MB_ICONEXCLAMATION, 0, 10.0);
}

void CLyricglassApp::onPrintSetup()
{
    QPageSetupDialog dialog(&printer(), m_frame.get());
    dialog.exec();
}

int lyricglassMain(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // Answered before any Qt application exists, so the usage can be printed without a display.
    if (wantsHelp(arguments)) {
        // Nothing written (its reader gone, or no room) is no success.
        return vell::writeStandardOutput(usageText()) ? 0 : 1;
    }
    // Bringing the running viewer to the front works on X11 only: under a Wayland session use
    // its X server. A -platform option or the environment still wins.
    ::setenv("QT_QPA_PLATFORM", "xcb", 0);
    CLyricglassApp app(cantica::theAppConfig());
    // Qt picks its platform when the application object is created, so the variable above has to
    // be set before this call.
    app.createApplication(argc, argv);
    // Claiming before InitInstance lets a second start end without ever building a window.
    switch (app.claimInstance()) {
    case CLyricglassApp::Instance::First:
        break;
    case CLyricglassApp::Instance::HandedOver:
        return 0;
    case CLyricglassApp::Instance::NotHandedOver:
        std::fputs("Lyricglass: another Lyricglass is running but did not take the song files.\n", stderr);
        return 1;
    }
    if (!app.InitInstance()) {
        std::fputs("Lyricglass: the viewer could not start.\n", stderr);
        return 1;
    }
    return app.Run();
}

} // namespace lyricglass
