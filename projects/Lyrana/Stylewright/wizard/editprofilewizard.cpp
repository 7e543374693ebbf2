// EditProfileWizard: the sheet, its pages' shared behaviour and its colour dialog.
#include "editprofilewizard.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <Cantica/songdisplayprofile.h>
#include <Trellis/colors.h>
#include <Trellis/dataexchange.h>

#include "editprofilewizardchords.h"
#include "editprofilewizarddisplay.h"
#include "editprofilewizardgeneral.h"
#include "editprofilewizardlinecolors.h"
#include "editprofilewizardtextstyles.h"

// The order of the AddPage calls fixes the page indices, and General comes first. The sheet keeps
// only a pointer to the profile, so the caller must keep the profile alive as long as the sheet.
EditProfileWizard::EditProfileWizard(cantica::SongDisplayProfile* profile, QWidget* parent, ColorChooser chooser)
    : CGenericPropertySheet(false, vell::VLString("Edit Display Profile"), parent), m_profile(profile),
      m_chooser(std::move(chooser))
{
    ShowApplyButton(false);
    AddPage(new EditProfileWizardGeneral(this), true);
    AddPage(new EditProfileWizardDisplay(this), true);
    AddPage(new EditProfileWizardChords(this), true);
    AddPage(new EditProfileWizardTextStyles(this), true);
    AddPage(new EditProfileWizardLineColors(this), true);
}

// The colour goes in as the starting value and comes back as the choice. With an empty chooser,
// the default, the real dialog opens.
bool EditProfileWizard::chooseColor(DWORD& color, QWidget* parent)
{
    return m_chooser ? m_chooser(color, parent) : SelectColor(color, parent);
}

// Reads the display page's working colour, so a colour picked there shows in the samples before OK
// has saved it. The cast relies on IDD_PROFILE_DISPLAY being used by EditProfileWizardDisplay
// alone.
DWORD EditProfileWizard::currentPageBackground() const
{
    const auto* display = static_cast<const EditProfileWizardDisplay*>(GetPageID(IDD_PROFILE_DISPLAY));
    return display ? display->m_pageBackground : m_profile->pageBackgroundColor();
}

EditProfileWizardPage::EditProfileWizardPage(EditProfileWizard* sheet, UINT templateId, const char* caption)
    : CGenericPropertyPage(sheet, templateId), m_wizard(sheet)
{
    SetCaption(vell::VLString(caption));
}

bool EditProfileWizardPage::OnSetActive()
{
    // Not reset when the user moves on, so a page visited once still writes back on OK.
    m_shown = true;
    // The samples follow what other pages changed meanwhile (the page background).
    UpdateData(false);
    return CGenericPropertyPage::OnSetActive();
}

// For an unshown page neither the exchange nor SaveData runs, so its controls are not validated
// and the profile keeps its values.
void EditProfileWizardPage::OnOK()
{
    if (m_shown)
        CGenericPropertyPage::OnOK();
}

void EditProfileWizardPage::OnExchangeFailure(const CDataExchange& dx)
{
    if (m_wizard->failureReporter())
        m_wizard->failureReporter()(dx.failMessage());
    else
        CGenericPropertyPage::OnExchangeFailure(dx);
}

// Call this at the end of a page's constructor: findChildren also reaches controls inside group
// boxes, but only those that already exist. Combo boxes are not covered, so a page connects its
// own.
void EditProfileWizardPage::connectControls()
{
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        const int id = GetControlId(button);
        if (id >= 1000 && id <= 2000)
            connect(button, &QAbstractButton::clicked, this, [this, id] {
                // Runs before onButton, so even a colour dialog that is cancelled leaves the page
                // marked modified.
                SetModified(1);
                onButton(id);
            });
    }
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        const int id = GetControlId(edit);
        if (id >= 1000 && id <= 2000)
            connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(1); });
    }
}

// The id is what lets GetDlgItem find the box later.
QComboBox* EditProfileWizardPage::comboBox(int id, const QStringList& items, bool editable)
{
    auto* box = new QComboBox(this);
    box->setEditable(editable);
    box->addItems(items);
    SetControlId(box, id);
    return box;
}

// Entry i stands for the transpose i - 10, and callers convert with that offset, so "None" must
// stay at index 10. Negative numbers bring their own sign, while positive ones need the "+" added.
QStringList transposeItems()
{
    QStringList items;
    for (int i = -10; i <= 10; ++i)
        items << (i == 0 ? QStringLiteral("None") : (i < 0 ? QString::number(i) : QStringLiteral("+%1").arg(i)));
    return items;
}
