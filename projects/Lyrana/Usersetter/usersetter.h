/* Usersetter: the user setup program ("Lyrana Setup" 1.1.4.100): the setup shell with the
 * "Data Folders" page; completion is recorded per user. Main thread. */
#ifndef USERSETTER_USERSETTER_H
#define USERSETTER_USERSETTER_H

#include <functional>

#include <SetupShell/appsetup.h>

class SetupWizardFolders;

class Usersetter : public AppSetup {
public:
    static const Identity kIdentity;

    Usersetter(util::VLAppConfig& config, SetupStore& store);

    /* Called with the page once it is on the sheet (tests set its folder chooser). */
    void setPageHook(std::function<void(SetupWizardFolders&)> hook) { m_pageHook = std::move(hook); }

protected:
    void addPages(SetupWizard& sheet) override;

private:
    std::function<void(SetupWizardFolders&)> m_pageHook;
};

/* The program: help, the application, the run. */
int usersetterMain(int argc, char** argv);

#endif
