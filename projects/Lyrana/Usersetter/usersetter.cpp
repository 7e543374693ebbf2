// Usersetter: the user setup program's application object and start.
#include "usersetter.h"

#include <vellrt/vlregistry.h>

#include <SetupShell/setupstore.h>
#include <SetupShell/setupwizard.h>

#include "setupwizardfolders.h"

const AppSetup::Identity Usersetter::kIdentity = {"Lyrana Setup", 1, 1, 4, 100, VL_REGISTRY_HIVE_USER};

Usersetter::Usersetter(util::VLAppConfig& config, SetupStore& store) : AppSetup(config, store, kIdentity) {}

void Usersetter::addPages(SetupWizard& sheet)
{
    auto* page = new SetupWizardFolders(&sheet, store());
    sheet.AddPage(page, true);
    if (m_pageHook)
        m_pageHook(*page);
}

int usersetterMain(int argc, char** argv)
{
    return setupProgramMain(argc, argv, "Usersetter",
                            "Records where the suite keeps the current user's data: the main data folder and "
                            "optional folders for the song, image, media and bible databases, the display "
                            "profiles and the log files.",
                            [](util::VLAppConfig& config, SetupStore& store) -> std::unique_ptr<AppSetup> {
                                return std::make_unique<Usersetter>(config, store);
                            });
}
