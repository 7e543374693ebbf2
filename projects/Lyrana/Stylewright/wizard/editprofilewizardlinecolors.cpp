// EditProfileWizardLineColors: the controls and data of the Singers Text Color page.
#include "editprofilewizardlinecolors.h"

#include <QGridLayout>
#include <QPushButton>

#include <Cantica/cantica.h>
#include <Cantica/songdisplayprofile.h>
#include <Trellis/colorstatic.h>
#include <Trellis/dataexchange.h>

namespace {

// Shows one colour sample and one select button per singer type and keeps the chosen colours in
// m_colors until SaveData writes them to the profile. Rows count from 0 and the profile's singer
// types from 1, so each access to the profile or to a type name adds 1. The exchange only repaints
// the samples, since onButton changes m_colors directly.
constexpr int kFirstSampleId = 1001;
constexpr int kFirstSelectId = 1065;

} // namespace

EditProfileWizardLineColors::EditProfileWizardLineColors(EditProfileWizard* sheet)
    : EditProfileWizardPage(sheet, IDD_PROFILE_LINECOLORS, "Singers Text Color")
{
    auto* layout = new QGridLayout(this);
    for (int i = 0; i < kSingerCount; ++i) {
        auto* sample = new CColorStatic(CLR_DEFAULT, CLR_DEFAULT, CColorStatic::BorderFlat, this);
        SetControlId(sample, kFirstSampleId + i);
        sample->setMinimumSize(160, 20);
        m_samples[size_t(i)] = sample;
        auto* select = new QPushButton(QStringLiteral("Select..."), this);
        SetControlId(select, kFirstSelectId + i);
        layout->addWidget(sample, i, 0);
        layout->addWidget(select, i, 1);
    }
    connectControls();
}

void EditProfileWizardLineColors::LoadData()
{
    const cantica::SongDisplayProfile& p = profile();
    // Types beyond the profile's colour count load as 0: with a count of 5, types 1 to 4 are read
    // and 5 to 9 become 0.
    for (int i = 0; i < kSingerCount; ++i)
        m_colors[size_t(i)] = i + 1 < p.lineColorCount() ? p.getLineColor(i + 1) : 0;
}

void EditProfileWizardLineColors::SaveData()
{
    cantica::SongDisplayProfile& p = profile();
    for (int i = 0; i < kSingerCount; ++i)
        p.setLineColor(i + 1, m_colors[size_t(i)]);
}

void EditProfileWizardLineColors::DoDataExchange(CDataExchange* /*dx*/)
{
    // Asked for on each exchange, so the samples take up a page background changed in the
    // meantime.
    const DWORD background = wizard().currentPageBackground();
    for (int i = 0; i < kSingerCount; ++i) {
        CColorStatic* sample = m_samples[size_t(i)];
        sample->SetWindowText(cantica::theBaseApp.getSingerTypeAsString(i + 1));
        sample->SetTextColor(m_colors[size_t(i)]);
        sample->SetBackgroundColor(background);
    }
}

void EditProfileWizardLineColors::onButton(int id)
{
    // Button 1067 gives index 2, which is singer type 3. Ids outside the nine buttons are ignored.
    const int index = id - kFirstSelectId;
    if (index < 0 || index >= kSingerCount)
        return;
    // The dialog works on a copy, so m_colors changes only once a colour has been accepted.
    DWORD color = m_colors[size_t(index)];
    if (!wizard().chooseColor(color, this))
        return;
    m_colors[size_t(index)] = color;
    m_samples[size_t(index)]->SetTextColor(color);
    SetModified(1);
}
