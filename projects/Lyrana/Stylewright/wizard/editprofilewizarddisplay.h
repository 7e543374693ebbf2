/* EditProfileWizardDisplay: which parts of a song are shown and how they are laid out (the flag
 * bits with a box), the page and highlight background colours and the highlight fade time.
 * Flag bits without a box are kept. UI thread. */
#ifndef STYLEWRIGHT_EDITPROFILEWIZARDDISPLAY_H
#define STYLEWRIGHT_EDITPROFILEWIZARDDISPLAY_H

#include <array>

#include <vellrt/vlstring.h>

#include "editprofilewizard.h"

class CColorStatic;

class EditProfileWizardDisplay : public EditProfileWizardPage {
public:
    struct FlagBox {
        int bit;
        int id;
        const char* label;
    };
    static const std::array<FlagBox, 19> kFlagBoxes;

    explicit EditProfileWizardDisplay(EditProfileWizard* sheet);

    void LoadData() override;
    void SaveData() override;
    void DoDataExchange(CDataExchange* dx) override;

    DWORD m_pageBackground = 0;
    DWORD m_highlightBackground = 0;
    vell::VLString m_fadeTime;
    std::array<int, 19> m_flags{};

protected:
    void onButton(int id) override;

private:
    CColorStatic* m_pageSample = nullptr;
    CColorStatic* m_highlightSample = nullptr;
};

/* Reads a number in [minimum, maximum] from text; false for anything else. */
bool readNumberInRange(const vell::VLString& text, double minimum, double maximum, double& value);

#endif
