/* EditProfileWizardGeneral: name, title, targets and transpose of the profile. UI thread. */
#ifndef STYLEWRIGHT_EDITPROFILEWIZARDGENERAL_H
#define STYLEWRIGHT_EDITPROFILEWIZARDGENERAL_H

#include <array>

#include <vellrt/vlstring.h>

#include "editprofilewizard.h"
#include "../profiletargets.h"

class EditProfileWizardGeneral : public EditProfileWizardPage {
public:
    /* The target boxes: ids 1064 to 1069 for target bits 1 to 32. */
    static constexpr int kTargetCount = kProfileTargetCount;

    explicit EditProfileWizardGeneral(EditProfileWizard* sheet);

    void LoadData() override;
    void SaveData() override;
    void DoDataExchange(CDataExchange* dx) override;

    vell::VLString m_name;
    vell::VLString m_title;
    std::array<int, kTargetCount> m_targets{};
    /* Transpose + 10; -1 when the stored transpose has no entry (it is then kept). */
    int m_transposeIndex = 10;
};

#endif
