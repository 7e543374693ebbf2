/* SetupWizard: the setup programs' sheet, tabbed (not wizard style), captioned "Application
 * Setup Wizard"; it has no behaviour of its own. UI thread. */
#ifndef SETUPSHELL_SETUPWIZARD_H
#define SETUPSHELL_SETUPWIZARD_H

#include <Trellis/propertysheet.h>

inline constexpr const char* kSetupWizardCaption = "Application Setup Wizard";

class SetupWizard : public CGenericPropertySheet {
public:
    explicit SetupWizard(QWidget* parent = nullptr);
};

#endif
