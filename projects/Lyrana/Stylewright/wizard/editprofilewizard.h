/* EditProfileWizard: the modal property sheet over one display profile ("Edit Display
 * Profile"): General, Display, Keys and Chords, Text Styles and Singers Text Color. The pages
 * copy the profile into their members when the sheet opens and write back on OK, each page only
 * when it was shown and only what its controls show. The colour dialog and the report of a
 * refused value are functions that tests replace. UI thread. */
#ifndef STYLEWRIGHT_EDITPROFILEWIZARD_H
#define STYLEWRIGHT_EDITPROFILEWIZARD_H

#include <functional>

#include <QString>

#include <Trellis/propertypage.h>
#include <Trellis/propertysheet.h>

namespace cantica {
class SongDisplayProfile;
}

class EditProfileWizardDisplay;

/* Page template ids. */
inline constexpr UINT IDD_PROFILE_GENERAL = 1021;
inline constexpr UINT IDD_PROFILE_DISPLAY = 1022;
inline constexpr UINT IDD_PROFILE_LINECOLORS = 1023;
inline constexpr UINT IDD_PROFILE_CHORDS = 1024;
inline constexpr UINT IDD_PROFILE_TEXTSTYLES = 1025;

class EditProfileWizard : public CGenericPropertySheet {
public:
    /* Opens the colour dialog on a colour; true with the choice. */
    using ColorChooser = std::function<bool(DWORD& color, QWidget* parent)>;
    /* Reports a refused value (the message names the field). */
    using FailureReporter = std::function<void(const QString& message)>;

    EditProfileWizard(cantica::SongDisplayProfile* profile, QWidget* parent, ColorChooser chooser = {});

    cantica::SongDisplayProfile* profile() const noexcept { return m_profile; }
    bool chooseColor(DWORD& color, QWidget* parent);
    void setColorChooser(ColorChooser chooser) { m_chooser = std::move(chooser); }
    void setFailureReporter(FailureReporter reporter) { m_reporter = std::move(reporter); }
    const FailureReporter& failureReporter() const noexcept { return m_reporter; }
    /* The page background colour the display page shows now (the samples' background). */
    DWORD currentPageBackground() const;

private:
    cantica::SongDisplayProfile* m_profile;
    ColorChooser m_chooser;
    FailureReporter m_reporter;
};

/* The pages' base: knows its sheet and profile, remembers whether it was shown, and writes
 * back on OK only then. */
class EditProfileWizardPage : public CGenericPropertyPage {
public:
    EditProfileWizardPage(EditProfileWizard* sheet, UINT templateId, const char* caption);

    bool OnSetActive() override;
    /* Controls to members and SaveData, only for a page that was shown. */
    void OnOK() override;
    void OnExchangeFailure(const CDataExchange& dx) override;
    bool wasShown() const noexcept { return m_shown; }

protected:
    EditProfileWizard& wizard() const noexcept { return *m_wizard; }
    cantica::SongDisplayProfile& profile() const noexcept { return *m_wizard->profile(); }
    /* Connects every button and edit of the page with an id from 1000 to 2000 so that a
     * change marks the page modified; buttons also run onButton. */
    void connectControls();
    virtual void onButton(int /*id*/) {}
    /* A drop-down list of texts with a dialog id. */
    class QComboBox* comboBox(int id, const QStringList& items, bool editable = false);

private:
    EditProfileWizard* m_wizard;
    bool m_shown = false;
};

/* The 21 texts of a transpose list: "-10" ... "-1", "None", "+1" ... "+10". */
QStringList transposeItems();

#endif
