// Sitesetter: the site setup program's application object and start.
#include "sitesetter.h"

#include <Trellis/htmlmessagebox.h>
#include <vellrt/vlregistry.h>

#include <SetupShell/setupstore.h>
#include <SetupShell/setupwizard.h>

// Runs a setup program whose one step is a message box. sitesetterMain hands setupProgramMain a
// factory for Sitesetter; addPages adds nothing to the sheet, and runSheet shows the box instead
// and returns its answer.
const AppSetup::Identity Sitesetter::kIdentity = {"Lyrana Setup", 1, 1, 3, 100, VL_REGISTRY_HIVE_MACHINE};

const char* const Sitesetter::kConfirmation =
    "<b>Application Setup Wizard</b><p>Record that the setup of the suite on this machine is complete?";

Sitesetter::Sitesetter(util::VLAppConfig& config, SetupStore& store) : AppSetup(config, store, kIdentity) {}

void Sitesetter::addPages(SetupWizard& /*sheet*/) {}

int Sitesetter::runSheet(SetupWizard& /*sheet*/)
{
    // Any answer other than IDOK is turned into IDCANCEL, so the caller has just two results to
    // handle.
    return HtmlMessageBox(vell::VLString(kConfirmation), MB_OKCANCEL | MB_ICONQUESTION, 0, 10.0) == IDOK ? IDOK
                                                                                                        : IDCANCEL;
}

int sitesetterMain(int argc, char** argv)
{
    // The lambda passes on the configuration and store it is given, which the application object
    // works with.
    return setupProgramMain(argc, argv, "Sitesetter", "Records that the suite's setup on this machine is complete.",
                            [](util::VLAppConfig& config, SetupStore& store) -> std::unique_ptr<AppSetup> {
                                return std::make_unique<Sitesetter>(config, store);
                            });
}
