/* ProfileView: the list of display profiles, one row per profile of the process-wide list, and
 * the commands Add, Edit and Remove. A new profile takes the first free file name with its write;
 * an edited one is written over its file only while the file is as the list read it or this
 * program last wrote it (or as it was when the user chose to replace another program's
 * version), else the user is asked: replace, keep both (the edit becomes a new profile), or save
 * nothing. The wizard and the message box are reached through functions that tests replace.
 * Window thread. */
#ifndef STYLEWRIGHT_PROFILEVIEW_H
#define STYLEWRIGHT_PROFILEVIEW_H

#include <functional>

#include <ListWindow/childview.h>

namespace cantica {
class SongDisplayProfile;
struct SongFileStamp;
}

inline constexpr int ID_PROFILE_EDIT = 40008;
inline constexpr int ID_PROFILE_REMOVE = 40009;
inline constexpr int ID_PROFILE_ADD = 40010;

class ProfileView : public ChildView {
public:
    /* Runs the display profile wizard over a profile: IDOK or IDCANCEL. */
    using WizardRunner = std::function<int(cantica::SongDisplayProfile& profile, QWidget* parent)>;
    /* Shows a message box (HTML subset, MB_ style): the button pressed. */
    using MessageBox = std::function<int(const vell::VLString& text, UINT style)>;

    /* profilesFolder: where new profiles are written. */
    ProfileView(ListDisplayConfig& config, const util::VLAppConfig* appConfig, const vell::VLString& profilesFolder);

    bool handleCommand(int id) override;
    void onAdd();
    void onEdit();
    void onRemove();

    void setWizardRunner(WizardRunner runner) { m_wizard = std::move(runner); }
    void setMessageBox(MessageBox box) { m_messageBox = std::move(box); }

    /* The defaults of a new profile (before the wizard). */
    static void makeNewProfile(cantica::SongDisplayProfile& profile);

protected:
    std::vector<std::unique_ptr<ListRow>> makeRows() override;
    int columnCount() const override;
    vell::VLString columnTitle(int column) const override;
    int openCommandId() const override { return ID_PROFILE_EDIT; }

private:
    /* The rows afresh after the list changed, measured, nothing selected, repainted. */
    void refreshAfterChange();
    /* Saves the edited profile as a new profile beside the other version, which the list shows
     * again as its file holds it. */
    void keepBoth(cantica::SongDisplayProfile& profile);

    vell::VLString m_profilesFolder;
    WizardRunner m_wizard;
    MessageBox m_messageBox;
};

#endif
