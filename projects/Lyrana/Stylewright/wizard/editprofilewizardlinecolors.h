/* EditProfileWizardLineColors: the text colour of each singer type (All, Women, Men, Leader,
 * Choir, Children, Adults, Congregation, Audience), each with a sample on the display page's
 * current page background. UI thread. */
#ifndef STYLEWRIGHT_EDITPROFILEWIZARDLINECOLORS_H
#define STYLEWRIGHT_EDITPROFILEWIZARDLINECOLORS_H

#include <array>

#include "editprofilewizard.h"

class CColorStatic;

class EditProfileWizardLineColors : public EditProfileWizardPage {
public:
    static constexpr int kSingerCount = 9;

    explicit EditProfileWizardLineColors(EditProfileWizard* sheet);

    void LoadData() override;
    void SaveData() override;
    void DoDataExchange(CDataExchange* dx) override;

    /* Singer types 1 to 9. */
    std::array<DWORD, kSingerCount> m_colors{};

protected:
    void onButton(int id) override;

private:
    std::array<CColorStatic*, kSingerCount> m_samples{};
};

#endif
