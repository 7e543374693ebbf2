/* Sitesetter: the site setup program (1.1.3.100). Its sheet has no page, so instead of an
 * empty sheet it asks for confirmation (OK, Cancel); OK records the completion of setup in the
 * machine hive. Main thread. */
#ifndef SITESETTER_SITESETTER_H
#define SITESETTER_SITESETTER_H

#include <SetupShell/appsetup.h>

class Sitesetter : public AppSetup {
public:
    static const Identity kIdentity;
    static const char* const kConfirmation;

    Sitesetter(util::VLAppConfig& config, SetupStore& store);

protected:
    void addPages(SetupWizard& sheet) override;
    /* The confirmation box in place of the empty sheet. */
    int runSheet(SetupWizard& sheet) override;
};

int sitesetterMain(int argc, char** argv);

#endif
