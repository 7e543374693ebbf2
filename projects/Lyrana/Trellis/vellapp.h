/* CVellApp: the application base of every GUI program. It owns the process's QApplication
 * (when the program creates it through createApplication) and holds the program's
 * configuration object; its start-up gives every program the same application id, title and
 * settings key, and it adds single-instance names and hand-over, the Help command, a message
 * pump for long work and updates of all document views. A program whose application object it
 * owns ends on SIGTERM, SIGINT and SIGHUP as on its Exit command (OnStopSignal).
 * Main thread only, except createExclusionName (any thread). */
#ifndef TRELLIS_VELLAPP_H
#define TRELLIS_VELLAPP_H

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>

class QApplication;
class QWidget;

namespace util {
class VLAppConfig;
}
namespace trellis {
class SingleInstance;
}
namespace desktop {
class ExitSignals;
}

/* A document whose views can be told to update (the program's documents implement it). */
class CVellDocument {
public:
    virtual ~CVellDocument() = default;
    virtual void UpdateAllViews(void* skipView, LPARAM hint, void* hintObject) = 0;
};

/* A document template: the open documents of one kind. Documents are not owned. */
class CVellDocTemplate {
public:
    virtual ~CVellDocTemplate() = default;
    void AddDocument(CVellDocument* document) { m_documents.push_back(document); }
    void RemoveDocument(CVellDocument* document);
    const std::vector<CVellDocument*>& documents() const noexcept { return m_documents; }

private:
    std::vector<CVellDocument*> m_documents;
};

class CVellApp {
public:
    enum ExclusionType { ExclusionNone = 0, ExclusionDesktop = 1, ExclusionSession = 2, ExclusionUser = 3 };

    /* The first object built with mainApp set becomes m_pMainApp; for any later one the flag
     * is cleared. config is not owned and may be null. */
    CVellApp(util::VLAppConfig* config, bool mainApp);
    virtual ~CVellApp();
    CVellApp(const CVellApp&) = delete;
    CVellApp& operator=(const CVellApp&) = delete;

    /* The program's own application object; null before it is built and after it is gone. */
    static CVellApp* m_pMainApp;

    /* Creates the process's QApplication from the program's arguments (owned by this object)
     * unless one exists, and records the command line. */
    QApplication* createApplication(int& argc, char** argv);
    /* The command line without the program name. */
    const QStringList& commandLine() const noexcept { return m_commandLine; }
    void setCommandLine(const QStringList& arguments) { m_commandLine = arguments; }

    /* The common start-up: false without a configuration; sets the application id
     * (company.title.program.version), the application name and the settings key (the company),
     * then returns CreateDocTemplates(). */
    virtual bool InitInstance();
    virtual int ExitInstance() { return 0; }
    /* Runs the event loop until the program quits, then ExitInstance; returns the exit code. */
    int Run();

    /* A stop signal's Exit, run from the main event loop once open menus and dialogs have
     * closed (never inside a nested loop). The base closes the main window as the Exit
     * command does, or ends the loop when there is none. A program whose Exit asks about
     * unsaved work keeps it without asking (stopSignalled() is then true). */
    virtual void OnStopSignal();
    /* Whether a stop signal is ending the program: no question may wait for an answer. */
    bool stopSignalled() const noexcept { return m_stopSignalled; }

    virtual bool CreateDocTemplates() { return true; }
    /* Calls UpdateAllViews with the same arguments on every document of every template. */
    virtual void UpdateAllViews(void* skipView, LPARAM hint, void* hintObject);
    /* Replaces the help file path; with htmlHelp also sets the HTML help mode. */
    virtual void SetHelpFile(const vell::VLString& path, bool htmlHelp);
    /* Idle work after DoMessageProcessing's events; return true to be called again with
     * count + 1. */
    virtual bool OnIdle(long count);
    /* A second start handed over its working folder and arguments (single instance). The
     * base brings the main window to the front. */
    virtual void OnHandOver(const QString& workingDir, const QStringList& arguments);
    /* Shows a message to the user in the HTML message box (text in the HTML subset: outside
     * text goes in through htmlEscape); flags: MB_ style bits. */
    virtual void ShowMessage(const vell::VLString& text, UINT flags);

    void SetAppTitle(const vell::VLString& title) { m_appName = title; }
    const vell::VLString& GetAppName() const noexcept { return m_appName; }
    const vell::VLString& GetAppID() const noexcept { return m_appId; }
    const vell::VLString& GetRegistryKey() const noexcept { return m_registryKey; }
    const vell::VLString& GetHelpFile() const noexcept { return m_helpFile; }
    bool IsHtmlHelp() const noexcept { return m_htmlHelp; }
    util::VLAppConfig* config() const noexcept { return m_config; }
    bool isMainApp() const noexcept { return m_mainApp; }
    /* The program's main window; the splash screen waits for it. Not owned. */
    QWidget* GetMainWnd() const noexcept { return m_mainWnd; }
    void SetMainWnd(QWidget* window) noexcept { m_mainWnd = window; }

    void AddDocTemplate(std::unique_ptr<CVellDocTemplate> docTemplate);
    /* Adds a file to the recent-file list when the program keeps one (a maximum above 0): at
     * its front, once, at most the maximum entries. With a store the addition goes through it,
     * and the list becomes what the store holds afterwards. */
    void AddToRecentFileList(const vell::VLString& path);
    /* Keeps the list where other programs may change it too: called with each added file and the
     * maximum, returns the whole list as it stands after the addition. */
    using RecentFileStore = std::function<QStringList(const QString& added, int maximum)>;
    void setRecentFileStore(RecentFileStore store) { m_recentStore = std::move(store); }
    void SetRecentFileListSize(int maximum) { m_recentMaximum = maximum; }
    const QStringList& recentFiles() const noexcept { return m_recentFiles; }
    /* Replaces the list (the stored one at start-up), cut to the maximum; the store is not called. */
    void setRecentFiles(QStringList files);
    /* The order rule of every recent-file list: the added file first, each file once, at most
     * maximum entries (the oldest fall off the end). */
    static QStringList withRecentFile(QStringList files, const QString& added, int maximum);

    /* The Help command: the first existing help file of the program name and the package
     * (name/index.html, name.html, package/index.html, package.html, else index.html) is
     * shown; "Help file not found" when the configuration cannot show it. Returns whether
     * help was shown. */
    bool OnAppHelp();
    /* The help file OnAppHelp shows, as a name for the configuration's help lookup. */
    vell::VLString findHelpName() const;
    /* Handles the waiting events, then idle work. For long operations on the main thread. */
    void DoMessageProcessing();

    /* The base name made unique for the scope: 1 per desktop (the login session's id, else
     * the display's name), 2 per login session, 3 per user ("-domain-user"). The base name
     * alone for type 0, an unknown type, or when the scope cannot be found. Any thread. */
    static vell::VLString createExclusionName(const vell::VLString& base, ExclusionType type);

    /* Makes this process the one instance of baseName in the scope, or hands its command line
     * to the running one. True when this process goes on; false when it should end (the
     * command line was handed over, or the running instance did not answer). */
    bool EnsureSingleInstance(const vell::VLString& baseName, ExclusionType type = ExclusionDesktop);
    // After EnsureSingleInstance answered false: whether the running instance took the command
    // line (false when it did not answer).
    bool handedOver() const noexcept { return m_handedOver; }

private:
    util::VLAppConfig* m_config = nullptr;
    bool m_mainApp = false;
    int m_argc = 0;               // the QApplication keeps references to these
    std::vector<char*> m_argv;
    std::unique_ptr<QApplication> m_application;
    QStringList m_commandLine;
    vell::VLString m_appId;
    vell::VLString m_appName;
    vell::VLString m_registryKey;
    vell::VLString m_helpFile;
    bool m_htmlHelp = true;
    QWidget* m_mainWnd = nullptr;
    std::vector<std::unique_ptr<CVellDocTemplate>> m_docTemplates;
    QStringList m_recentFiles;
    int m_recentMaximum = 0;
    RecentFileStore m_recentStore;
    std::unique_ptr<trellis::SingleInstance> m_instance;
    bool m_handedOver = false;
    void onExitSignal();
    std::unique_ptr<desktop::ExitSignals> m_exitSignals; // only when the application is ours
    bool m_stopSignalled = false;
    bool m_running = false; // inside Run's event loop
};

#endif
