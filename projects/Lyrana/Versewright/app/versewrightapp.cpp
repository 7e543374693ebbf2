// The editor's start-up, its document template and the end of an exclusive edit.
#include "versewrightapp.h"

#include "versewrightdoc.h"

#include <Cantica/cantica.h>
#include <Cantica/song.h>
#include <Cantica/songconfig.h>
#include <Cantica/songdisplayprofile.h>
#include <Trellis/document/recoveredquestion.h>
#include <Trellis/htmlmessagebox.h>
#include <Trellis/qtext.h>
#include <vellrt/vlfile.h>
#include <vellrt/vlprocess.h>

#include <cstdio>
#include <optional>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSessionManager>
#include <QStringList>

namespace versewright {

namespace {
constexpr int kRecentFileCount = 10;
}

Versewright::Versewright(cantica::SongConfig& config)
    : CVellApp(&config, true)
    , m_songConfig(config)
{
    config.setProductInfo(util::VLAppInfo(cantica::SongConfig::kProductId, 0,
                                          config.getProductString(util::PRODUCT_NAME), 1, 0, 38, 151));
    config.setProgramInfo(util::VLAppInfo(cantica::SongConfig::kProductId, 0, vell::VLString("Versewright"), 1, 3, 6, 0));
}

Versewright::~Versewright()
{
    m_displayLoss.reset();
    m_frame.reset();
}

MainFrame::Services Versewright::defaultServices()
{
    MainFrame::Services defaults;
    // The song library's open dialog, over every form it reads, from its own starting folder.
    defaults.chooseSongFile = [](QWidget* parent) {
        return trellis::toQString(cantica::theBaseApp.selectSongFile(vell::VLString(), parent));
    };
    defaults.showHelp = [this] { return m_songConfig.showHelp(vell::VLString("Versewright.html")); };
    defaults.showMessage = [this](QWidget*, const QString& text) {
        ShowMessage(trellis::toVLString(text), MB_ICONWARNING);
    };
    defaults.showAbout = [](QWidget* parent) {
        QMessageBox::about(parent, QStringLiteral("About Versewright"), QStringLiteral("Versewright Version 1.0"));
    };
    return defaults;
}

bool Versewright::CreateDocTemplates()
{
    auto makeDocument = [this]() -> std::unique_ptr<trellis::CVellDoc> {
        auto document = std::make_unique<VersewrightDoc>(m_commandLine.exclusive);
        VersewrightDoc* raw = document.get();
        document->onExclusiveClose = [this, raw] {
            m_exclusiveSaved = raw->savedOnce();
            // The frame closes once the document's window is gone.
            if (m_frame)
                QMetaObject::invokeMethod(m_frame.get(), &QWidget::close, Qt::QueuedConnection);
        };
        return document;
    };
    auto makeView = [this](trellis::CVellDoc& document, trellis::ChildFrame& frame) -> QWidget* {
        auto& songDocument = static_cast<VersewrightDoc&>(document);
        auto* profile = cantica::SongDisplayProfile::getProfileByName(u"Versewright", 0);
        auto* view = new VersewrightView(songDocument.editor(), profile, &frame);
        if (chordDialog)
            view->setChordDialog(chordDialog);
        view->setCursorElementsSink(m_frame.get());
        view->setCursorLookup([this](int kind, int mode) -> const QCursor* {
            const auto& cursor = m_cursors.cursor(EditCursors::forViewKind(kind, mode == 1));
            return cursor ? &*cursor : nullptr;
        });
        view->renderSong();
        return view;
    };
    auto docTemplate = std::make_unique<trellis::CMdiDocTemplate>(makeDocument, makeView);
    if (prompts)
        docTemplate->prompts() = *prompts;
    m_template = docTemplate.get();
    AddDocTemplate(std::move(docTemplate));
    return true;
}

bool Versewright::InitInstance()
{
    m_commandLine = parseCommandLine(commandLine());
    if (!CVellApp::InitInstance())
        return false;
    SetRecentFileListSize(kRecentFileCount);
    trellis::useStoredRecentFiles(*this);
    if (!m_songConfig.init())
        return false;
    m_cursors.load([this](const QString& name) {
        return trellis::toQString(m_songConfig.getResourceFile(trellis::toVLString(name)));
    });

    MainFrame::Services frameServices = defaultServices();
    if (services.chooseSongFile)
        frameServices.chooseSongFile = services.chooseSongFile;
    if (services.showHelp)
        frameServices.showHelp = services.showHelp;
    if (services.showMessage)
        frameServices.showMessage = services.showMessage;
    if (services.showAbout)
        frameServices.showAbout = services.showAbout;
    m_frame = std::make_unique<MainFrame>(*m_template, m_commandLine.exclusive,
                                          trellis::toQString(m_songConfig.getResourceDir()), frameServices);
    SetMainWnd(m_frame.get());
    m_frame->show();

    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // A session that ends asks about unsaved songs like Exit does; Cancel keeps it going.
        QObject::connect(application, &QGuiApplication::commitDataRequest, m_frame.get(),
                         [this](QSessionManager& manager) {
                             if (manager.allowsInteraction() && !m_template->SaveAllModified())
                                 manager.cancel();
                         });
    }

    QStringList files = m_commandLine.files;
    if (m_commandLine.exclusive && files.size() > 1)
        files = files.mid(0, 1);
    for (const QString& file : files)
        m_template->OpenDocumentFile(file);
    m_frame->updateCommandStates();
    // From here on the songs are the user's work: a display that goes keeps them as a stop does.
    m_displayLoss = std::make_unique<trellis::DisplayLoss>([this] {
        return keepUnsavedSongs() ? trellis::DisplayLoss::kExitDisplayLost : kExitWorkLost;
    });
    // Asked once the window shows and its loop runs, however the editor was started: the
    // Presenter and Hymnarium start it for one song, and a copy that waited for a start on its
    // own might wait for good.
    QMetaObject::invokeMethod(m_frame.get(), [this] { offerRecoveredWork(); }, Qt::QueuedConnection);
    return true;
}

trellis::RecoveredWork Versewright::recoveredWork() const
{
    return trellis::RecoveredWork(trellis::toQString(m_songConfig.getUserDataDir()) + QStringLiteral("/Versewright/Recovered"),
                                  trellis::RecoveredWork::temporaryFolderFor(QStringLiteral("Versewright")));
}

void Versewright::offerRecoveredWork()
{
    if (stopSignalled() || !m_template)
        return;
    const auto ask = [this](const QString& text) -> std::optional<bool> {
        const std::optional<bool> open = askOpenRecovered ? askOpenRecovered(m_frame.get(), text)
                                                          : trellis::askToOpenRecoveredWork(text, m_frame.get());
        // A stop signal closes the question with No: that is nobody's answer, and the copies
        // are offered again at the next start.
        if (stopSignalled())
            return std::nullopt;
        return open;
    };
    const QStringList copies = recoveredWork().announce(QStringLiteral("Versewright"), QStringLiteral("Open them now?"), ask);
    if (m_commandLine.exclusive) {
        // This window edits the one song it was started on, and its end answers the program
        // that started it: the copies open in an editor of their own.
        const bool opened = copies.isEmpty() || (openRecoveredElsewhere ? openRecoveredElsewhere(copies) : startEditorOn(copies));
        if (!opened && m_frame)
            ShowMessage(trellis::toVLString(QStringLiteral("The song editor could not be started on the recovered "
                                                           "copies. They are kept in ")
                                            + recoveredWork().folder()),
                        MB_ICONWARNING);
        return;
    }
    for (const QString& copy : copies)
        m_template->OpenDocumentFile(copy);
    if (m_frame)
        m_frame->updateCommandStates();
}

bool Versewright::startEditorOn(const QStringList& copies)
{
    vell::VLStringArray arguments;
    for (const QString& copy : copies)
        arguments.add(trellis::toVLString(copy));
    // Not waited for: it runs on its own, and outlives this window.
    vell::VLProcess editor;
    return editor.start(vell::VLFilename::getProgramPath(), arguments) == VL_STATUS_SUCCESS;
}

int Versewright::ExitInstance()
{
    if (m_workLost)
        return kExitWorkLost;
    if (!m_commandLine.exclusive)
        return kExitSaved;
    return m_exclusiveSaved ? kExitSaved : kExitUnchanged;
}

void Versewright::OnStopSignal()
{
    if (!keepUnsavedSongs())
        m_workLost = true;
    CVellApp::OnStopSignal();
}

bool Versewright::isRecoveredCopy(const QString& path) const
{
    if (path.isEmpty())
        return false;
    const QString folder = QFileInfo(path).absolutePath();
    for (const QString& recovery :
         {recoveredWork().folder(), trellis::RecoveredWork::temporaryFolderFor(QStringLiteral("Versewright"))}) {
        if (!recovery.isEmpty() && QFileInfo(recovery).absoluteFilePath() == folder)
            return true;
    }
    return false;
}

bool Versewright::keepUnsavedSongs()
{
    bool allKept = true;
    if (!m_template)
        return allKept;
    const trellis::RecoveredWork recovered = recoveredWork();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    // Every copy is kept before the first is named: standard error is no part of keeping them.
    QStringList lines;
    for (int i = 0; i < m_template->documentCount(); ++i) {
        auto* document = dynamic_cast<VersewrightDoc*>(&m_template->document(i));
        if (!document || !document->IsModified())
            continue;
        EditorDocument& editor = document->editor();
        // The form the song was in when the editor writes it (it holds what the song held), else
        // the editor's own.
        const int form = isWritableForm(editor.fileType) ? editor.fileType : 1;
        const QString name = document->GetPathName().isEmpty() ? document->GetTitle()
                                                                : QFileInfo(document->GetPathName()).completeBaseName();
        const QString baseName = trellis::toQString(vell::VLFilename::makeSafeFileName(
            trellis::toVLString(name + QLatin1Char(' ') + stamp), vell::VLString("Untitled")));
        const QString extension = trellis::toQString(cantica::Song::getFileExtension(form));
        // Each copy takes a name no other copy has, of this editor or of another that ends at
        // the same moment on the same song: "<name> <time>-0", "-1" ...
        QString path;
        const vl_status status = recovered.keep([&](const QString& folder) {
            vell::VLString chosen;
            const vl_status saved = editor.song.saveToNewFile(
                [&](int attempt) {
                    return trellis::toVLString(folder + QLatin1Char('/') + baseName + QLatin1Char('-') +
                                               QString::number(attempt) + extension);
                },
                form, chosen);
            path = trellis::toQString(chosen);
            return saved;
        });
        const QString title = QLatin1Char('"') + document->GetTitle() + QLatin1Char('"');
        if (status == VL_STATUS_SUCCESS) {
            // A recovered copy that was opened and changed is followed by its new copy, which is
            // offered at the next start: it does not stay as one more copy of the same work.
            if (isRecoveredCopy(document->GetPathName()) && QFileInfo(document->GetPathName()) != QFileInfo(path))
                QFile::remove(document->GetPathName());
            lines << QStringLiteral("Versewright: the unsaved changes of %1 were kept in %2").arg(title, path);
        } else {
            allKept = false;
            lines << QStringLiteral("Versewright: the unsaved changes of %1 %2").arg(title, recovered.notKept(status));
        }
        // Either way nothing may wait for an answer now; standard error says where they are, and
        // the exit status says when they were lost.
        document->SetModifiedFlag(false);
    }
    for (const QString& line : lines)
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    return allKept;
}

} // namespace versewright
