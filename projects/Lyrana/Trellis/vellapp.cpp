// CVellApp: start-up, help, message pump, document updates and single instance.
#include "vellapp.h"

#include <algorithm>

#include <QApplication>
#include <QWidget>

#include <Hearth/appconfig.h>
#include <Hearth/productvalues.h>
#include <Trellis/htmlmessagebox.h>
#include <Trellis/internal/mainthread.h>
#include <Trellis/internal/exclusionname.h>
#include <Trellis/internal/toolkitoptions.h>
#include <Trellis/qtext.h>
#include <Trellis/singleinstance.h>
#include <desktop/exitsignals.h>
#include <desktop/gldrivers.h>
#include <desktop/poolthreads.h>
#include <desktop/testhooks.h>
#include <vellrt/vlfile.h>

using vell::VLString;

CVellApp* CVellApp::m_pMainApp = nullptr;

void CVellDocTemplate::RemoveDocument(CVellDocument* document)
{
    m_documents.erase(std::remove(m_documents.begin(), m_documents.end(), document), m_documents.end());
}

CVellApp::CVellApp(util::VLAppConfig* config, bool mainApp) : m_config(config)
{
    if (mainApp && !m_pMainApp) {
        m_pMainApp = this;
        m_mainApp = true;
    }
}

CVellApp::~CVellApp()
{
    // From here on a stop signal is dropped: the program is ending already, and the steps that
    // follow (pool threads, the toolkit, the end of main) must not be cut short by one.
    m_exitSignals.reset();
    m_instance.reset();
    // The program ends with its application object: Qt's pool threads end first, while it lives,
    // and the GL driver, which would unload itself as the application object goes, stays.
    if (m_application) {
        desktop::endPoolThreads();
        desktop::keepGlDriversLoaded();
    }
    if (m_mainApp && m_pMainApp == this)
        m_pMainApp = nullptr;
}

QApplication* CVellApp::createApplication(int& argc, char** argv)
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application) {
        m_argc = argc;
        m_argv.assign(argv, argv + argc);
        m_argv.push_back(nullptr);
        // Options of the program that Qt would take as its own are kept from it.
        const std::vector<char*> hidden = trellis::internal::hideProgramOptions(m_argv);
        m_application = std::make_unique<QApplication>(m_argc, m_argv.data());
        application = m_application.get();
        trellis::internal::restoreProgramOptions(m_argv.data(), m_argc, hidden);
        // The program's own application: a stop signal ends it as its Exit does. From here on,
        // so that one arriving during start-up is not lost either.
        m_exitSignals = std::make_unique<desktop::ExitSignals>([this](int) { onExitSignal(); });
        // Qt has taken out the options that are its own.
        argc = m_argc;
        argv = m_argv.data();
    }
    m_commandLine.clear();
    for (int i = 1; i < argc; ++i)
        m_commandLine << QString::fromLocal8Bit(argv[i]);
    return application;
}

bool CVellApp::InitInstance()
{
    if (!m_config)
        return false;
    const VLString company = m_config->getProductString(util::PRODUCT_COMPANY);
    const VLString title = m_config->getProductString(util::PRODUCT_TITLE);
    const VLString program = m_config->getProgramName();
    m_appId = company + "." + title + "." + program + "." + m_config->getVersionString();
    m_appName = title.isEmpty() ? VLString("Orvanta ") + program + m_config->getProductName() : title;
    m_registryKey = m_config->getCompanyName();
    if (QCoreApplication::instance()) {
        // The desktop groups a program's windows by this id; settings live under the company.
        QGuiApplication::setDesktopFileName(trellis::toQString(m_appId));
        QCoreApplication::setApplicationName(trellis::toQString(m_appName));
        QCoreApplication::setOrganizationName(trellis::toQString(m_registryKey));
    }
    return CreateDocTemplates();
}

int CVellApp::Run()
{
    int code = 0;
    if (QCoreApplication::instance()) {
        m_running = true;
        // A stop signal that came during start-up is acted on as the loop begins.
        if (m_stopSignalled)
            desktop::exitOutsideNestedLoops([this] { OnStopSignal(); });
        else if (m_exitSignals)
            desktop::openTestNestedLoopIfAsked(m_mainWnd);
        code = QCoreApplication::exec();
        m_running = false;
    }
    const int exitCode = ExitInstance();
    return code != 0 ? code : exitCode;
}

void CVellApp::onExitSignal()
{
    const bool first = !m_stopSignalled;
    m_stopSignalled = true;
    // Before Run's loop (a question during start-up), only what is open now is closed: the
    // loop that follows ends the program.
    if (!m_running) {
        desktop::closeMenusAndDialogs();
        return;
    }
    if (first)
        desktop::exitOutsideNestedLoops([this] { OnStopSignal(); });
    else
        desktop::closeMenusAndDialogs();
}

void CVellApp::OnStopSignal()
{
    // The main window's close runs the program's own Exit path. The loop ends after it in any
    // case: a window that stayed (a question answered for it) or other windows left open must
    // not keep the program running.
    if (m_mainWnd && m_mainWnd->isVisible())
        m_mainWnd->close();
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void CVellApp::UpdateAllViews(void* skipView, LPARAM hint, void* hintObject)
{
    for (const auto& docTemplate : m_docTemplates) {
        for (CVellDocument* document : docTemplate->documents())
            document->UpdateAllViews(skipView, hint, hintObject);
    }
}

void CVellApp::SetHelpFile(const VLString& path, bool htmlHelp)
{
    m_helpFile = path;
    if (htmlHelp)
        m_htmlHelp = true;
}

bool CVellApp::OnIdle(long)
{
    return false;
}

void CVellApp::OnHandOver(const QString&, const QStringList&)
{
    if (m_mainWnd) {
        if (m_mainWnd->isMinimized())
            m_mainWnd->showNormal();
        m_mainWnd->raise();
        m_mainWnd->activateWindow();
    }
}

void CVellApp::ShowMessage(const VLString& text, UINT flags)
{
    HtmlMessageBox(text, flags, 0, 10.0, m_mainWnd);
}

void CVellApp::AddDocTemplate(std::unique_ptr<CVellDocTemplate> docTemplate)
{
    if (docTemplate)
        m_docTemplates.push_back(std::move(docTemplate));
}

void CVellApp::AddToRecentFileList(const VLString& path)
{
    if (m_recentMaximum <= 0 || path.isEmpty())
        return;
    const QString entry = trellis::toQString(path);
    // A stored list is shared: the file goes to its front even when it leads this copy already.
    setRecentFiles(m_recentStore ? m_recentStore(entry, m_recentMaximum)
                                 : withRecentFile(m_recentFiles, entry, m_recentMaximum));
}

void CVellApp::setRecentFiles(QStringList files)
{
    if (files.size() > m_recentMaximum)
        files.resize(std::max(m_recentMaximum, 0));
    m_recentFiles = std::move(files);
}

QStringList CVellApp::withRecentFile(QStringList files, const QString& added, int maximum)
{
    files.removeAll(added);
    files.prepend(added);
    if (files.size() > maximum)
        files.resize(std::max(maximum, 0));
    return files;
}

VLString CVellApp::findHelpName() const
{
    if (!m_config)
        return VLString();
    const VLString program = m_config->getProgramName();
    const VLString package = m_config->getProductString(util::PRODUCT_PACKAGE);
    const VLString candidates[] = {program + "/index.html", program + ".html", package + "/index.html",
                                   package + ".html"};
    for (const VLString& name : candidates) {
        const VLString path = m_config->getHelpPath(name);
        if (!path.isEmpty() && vell::VLFileInfo::isFile(path))
            return name;
    }
    return VLString("index.html");
}

bool CVellApp::OnAppHelp()
{
    if (!m_config)
        return false;
    if (m_config->showHelp(findHelpName()))
        return true;
    ShowMessage(VLString("Help file not found"), MB_ICONWARNING);
    return false;
}

void CVellApp::DoMessageProcessing()
{
    TRELLIS_ASSERT_MAIN_THREAD();
    if (QCoreApplication::instance()) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    for (long count = 0; OnIdle(count); ++count) {
    }
}

VLString CVellApp::createExclusionName(const VLString& base, ExclusionType type)
{
    if (type == ExclusionNone)
        return base;
    return trellis::internal::composeExclusionName(base, type, trellis::internal::currentExclusionFacts());
}

bool CVellApp::EnsureSingleInstance(const VLString& baseName, ExclusionType type)
{
    TRELLIS_ASSERT_MAIN_THREAD();
    if (m_instance && m_instance->isFirst())
        return true;
    m_instance = std::make_unique<trellis::SingleInstance>(trellis::toQString(createExclusionName(baseName, type)));
    const auto result = m_instance->claim(m_commandLine, [this](const QString& workingDir, const QStringList& arguments) {
        OnHandOver(workingDir, arguments);
    });
    if (result == trellis::SingleInstance::Result::First)
        return true;
    m_handedOver = result == trellis::SingleInstance::Result::HandedOver;
    if (result == trellis::SingleInstance::Result::Failed)
        qWarning("Another instance is running but did not take the command line (status 0x%08x)",
                 unsigned(m_instance->status()));
    m_instance.reset();
    return false;
}
