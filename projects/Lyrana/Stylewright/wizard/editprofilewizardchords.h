/* EditProfileWizardChords: for each of the twelve keys its written name, the written names of
 * its twelve notes, and the default capo position and local transpose. The page edits a working
 * copy of all keys and shows one at a time. UI thread. */
#ifndef STYLEWRIGHT_EDITPROFILEWIZARDCHORDS_H
#define STYLEWRIGHT_EDITPROFILEWIZARDCHORDS_H

#include <array>

#include <vellrt/vlstring.h>

#include "editprofilewizard.h"

class QComboBox;

class EditProfileWizardChords : public EditProfileWizardPage {
public:
    struct KeyData {
        vell::VLString name;
        /* Capo 0 to 11 and local transpose -10 to 10 as stored (others are kept). */
        int capo = 0;
        int localTranspose = 0;
        std::array<vell::VLString, 12> notes;
    };

    explicit EditProfileWizardChords(EditProfileWizard* sheet);

    void LoadData() override;
    void SaveData() override;
    void DoDataExchange(CDataExchange* dx) override;
    /* Shows another key, keeping the edits of the one shown before. */
    void showKey(int key);

    std::array<KeyData, 12> m_keys;
    int m_shownKey = 0;

private:
    /* The controls into the working copy of the key shown. */
    void storeShownKey();
    void loadShownKey();

    QComboBox* m_keyList = nullptr;
    QComboBox* m_capoList = nullptr;
    QComboBox* m_localTransposeList = nullptr;
};

#endif
