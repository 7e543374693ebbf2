/* SetupWizardFolders: the "Data Folders" page of the user setup: the main user data folder and
 * six optional overrides (song, bible, image and media databases, log files, display profiles),
 * each with a check box that says the override is used and a "..." button that browses for the
 * folder. LoadData reads the per-user settings, SaveData writes them; OK refuses an empty or
 * relative main folder and a ticked relative override. UI thread. */
#ifndef USERSETTER_SETUPWIZARDFOLDERS_H
#define USERSETTER_SETUPWIZARDFOLDERS_H

#include <array>
#include <functional>

#include <QString>

#include <Trellis/propertypage.h>
#include <vellrt/vlstring.h>

class SetupStore;

class SetupWizardFolders : public CGenericPropertyPage {
public:
    static constexpr int kOverrideCount = 6;
    enum Override { SongDatabase, BibleDatabase, ImageDatabase, MediaDatabase, LogFiles, DisplayProfiles };

    /* The controls of one folder (ids of dialog 801) and its setting. */
    struct FolderControl {
        const char* valueName;
        int checkId;  // 0 for the main folder
        int editId;
        int browseId;
        const char* label;
    };
    static const FolderControl kMainFolder;
    static const std::array<FolderControl, kOverrideCount> kOverrides;

    SetupWizardFolders(CGenericPropertySheet* sheet, SetupStore& store);

    void LoadData() override;
    void SaveData() override;
    void DoDataExchange(CDataExchange* dx) override;

    /* The main folder's default: the documents folder + "/Lyrana". */
    static vell::VLString defaultMainFolder();

    /* Chooses a folder starting at the given one; true with the choice. The folder dialog
     * ("Select Folder") by default; tests answer themselves. */
    void setFolderChooser(std::function<bool(const QString& initial, QString& chosen)> chooser)
    {
        m_chooser = std::move(chooser);
    }

    vell::VLString m_mainFolder;
    std::array<vell::VLString, kOverrideCount> m_folders;
    std::array<int, kOverrideCount> m_useFolder{};

private:
    /* The controls and members, both ways, without the checks of OK. */
    void exchangeControls(CDataExchange* dx);
    void onEditChanged();
    void onButton(int id);
    void updateEnabledStates();

    SetupStore& m_store;
    std::function<bool(const QString&, QString&)> m_chooser;
    bool m_exchanging = false;
};

#endif
