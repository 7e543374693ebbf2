// SetupWizard: the setup programs' property sheet.
#include <SetupShell/setupwizard.h>

SetupWizard::SetupWizard(QWidget* parent)
    : CGenericPropertySheet(false, vell::VLString(kSetupWizardCaption), parent)
{
}
