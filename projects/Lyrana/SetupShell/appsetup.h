/* AppSetup: the application object of the setup programs and their start and end sequence.
 * While the program runs it publishes its process id as "setuppid" in the machine hive (where
 * the suite's setup launch waits on it) and clears it when the sheet closes, also when the
 * program is stopped by SIGTERM, SIGINT or SIGHUP (which cancel the sheet, as its Cancel button
 * would, so the program ends with status 0). Confirming the sheet records "setupcomplete" = 1 in
 * the program's completion hive (per user for the user folders, per machine for the site),
 * unless a setting could not be written. A failed write is shown and makes the exit status
 * non-zero. Main thread. */
#ifndef SETUPSHELL_APPSETUP_H
#define SETUPSHELL_APPSETUP_H

#include <functional>
#include <memory>

#include <Trellis/vellapp.h>
#include <vellrt/vlstring.h>

class SetupStore;
class SetupWizard;

namespace util {
class VLAppConfig;
}

/* Exit statuses of a setup run. */
inline constexpr int kSetupExitOk = 0;
inline constexpr int kSetupExitFailed = 1;
inline constexpr int kSetupExitStartFailed = 2;

class AppSetup : public CVellApp {
public:
    struct Identity {
        const char* name;
        unsigned major;
        unsigned minor;
        unsigned revision;
        unsigned build;
        /* Where "setupcomplete" goes (VL_REGISTRY_HIVE_USER or _MACHINE). */
        int completionHive;
    };

    /* Registers the program identity with config (not owned; outlives the object). */
    AppSetup(util::VLAppConfig& config, SetupStore& store, const Identity& identity);
    ~AppSetup() override;

    SetupStore& store() noexcept { return m_store; }
    const Identity& identity() const noexcept { return m_identity; }

    /* The whole run: base start-up, "setuppid", the sheet, completion on OK when every write
     * succeeded, "setuppid" 0.
     * Returns the exit status. */
    int runSetup();
    /* The base start-up only (the run is runSetup). */
    bool InitInstance() override;

    /* How the sheet is run: by default modally (DoModal); tests drive it themselves. */
    void setSheetRunner(std::function<int(SetupWizard&)> runner) { m_runner = std::move(runner); }
    /* Shows a message to the user (the HTML message box); tests collect them. */
    void setMessageSink(std::function<void(const vell::VLString&, UINT)> sink) { m_messages = std::move(sink); }

    /* Called for a stop signal (on the main thread): open menus and boxes close and the sheet
     * is cancelled, so the end sequence clears "setuppid". */
    void interrupt(int signalNumber);
    int interruptedBy() const noexcept { return m_interruptedBy; }

protected:
    /* Adds the program's pages to the sheet. */
    virtual void addPages(SetupWizard& sheet) = 0;
    /* Runs the sheet when no runner is set: modally. */
    virtual int runSheet(SetupWizard& sheet);
    void showMessage(const vell::VLString& text, UINT flags);

private:
    util::VLAppConfig& m_config;
    SetupStore& m_store;
    Identity m_identity;
    std::function<int(SetupWizard&)> m_runner;
    std::function<void(const vell::VLString&, UINT)> m_messages;
    SetupWizard* m_sheet = nullptr;
    int m_interruptedBy = 0;
};

/* The whole program: help, the application, the settings store over the suite's
 * configuration, the stop signals and the run; make builds the program's application object.
 * Returns the exit status. */
int setupProgramMain(int argc, char** argv, const char* programName, const char* what,
                     const std::function<std::unique_ptr<AppSetup>(util::VLAppConfig&, SetupStore&)>& make);

/* Whether the command line asks for help ("--help", "-h", "-?", "/?"). */
bool setupAsksForHelp(int argc, char** argv);
/* The usage text of a setup program. */
vell::VLString setupUsageText(const vell::VLString& programName, const vell::VLString& what);

#endif
