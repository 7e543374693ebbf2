// EditProfileWizardDisplay: the controls and data of the Display page.
#include "editprofilewizarddisplay.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <Cantica/songdisplayprofile.h>
#include <Trellis/colorstatic.h>
#include <Trellis/dataexchange.h>

using cantica::SongDisplayProfile;

// The position in this table is also the index into m_flags, and it decides the group: the first
// 15 entries go under "Show", the last four under "Layout". A new entry has to respect that split
// and the array size.
const std::array<EditProfileWizardDisplay::FlagBox, 19> EditProfileWizardDisplay::kFlagBoxes = {{
    {SongDisplayProfile::kShowWords, 1047, "Words"},
    {SongDisplayProfile::kShowChords, 1049, "Chords"},
    {SongDisplayProfile::kCapoChordsInBrackets, 1054, "Capo chords in brackets"},
    {SongDisplayProfile::kShowBass, 1050, "Bass Notes"},
    {SongDisplayProfile::kShowMusic, 1063, "Music"},
    {SongDisplayProfile::kShowAnnotations, 1064, "Notes / Annotations"},
    {SongDisplayProfile::kShowSequence, 1068, "Sequence"},
    {SongDisplayProfile::kShowHeader, 1052, "Header"},
    {SongDisplayProfile::kShowKey, 1057, "Key"},
    {SongDisplayProfile::kShowLocalTranspose, 1062, "Local Transpose"},
    {SongDisplayProfile::kShowTimeSignature, 1069, "Time Signature"},
    {SongDisplayProfile::kShowTempo, 1070, "Tempo"},
    {SongDisplayProfile::kShowFooter, 1053, "Footer"},
    {SongDisplayProfile::kShowCopyright, 1065, "Copyright"},
    {SongDisplayProfile::kShowAuthor, 1066, "Author"},
    {SongDisplayProfile::kMultiColumns, 1055, "Multi-column"},
    {SongDisplayProfile::kVariableColumnWidths, 1056, "Variable column widths"},
    {SongDisplayProfile::kWrapText, 1058, "Wrap text (multi-lines)"},
    {SongDisplayProfile::kShrinkToFit, 1067, "Shrink to Fit"},
}};

namespace {

constexpr int kPageSampleId = 1048;
constexpr int kPageSelectId = 1051;
constexpr int kHighlightSampleId = 1059;
constexpr int kHighlightSelectId = 1060;
constexpr int kFadeTimeId = 1061;
// The boxes indented under the one before them in the "Show" group.
constexpr int kIndented[] = {1054, 1057, 1062, 1069, 1070, 1065, 1066};
// Index of "Multi-column", the first box of the "Layout" group. It must move when a box is added
// to or removed from the "Show" part of kFlagBoxes.
constexpr size_t kFirstLayoutBox = 15;

// The sample has no colour of its own until DoDataExchange sets one.
CColorStatic* colorSample(QWidget* parent, int id)
{
    auto* sample = new CColorStatic(CLR_DEFAULT, CLR_DEFAULT, CColorStatic::BorderFlat, parent);
    SetControlId(sample, id);
    sample->setMinimumSize(48, 18);
    return sample;
}

} // namespace

// Both limits are allowed, so 60 passes for 0 to 60 and 61 does not. On failure value is left as
// it was.
bool readNumberInRange(const vell::VLString& text, double minimum, double maximum, double& value)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    // The isfinite test is needed for NaN, which would slip past the two range comparisons because
    // both are false for it.
    if (!ok || !std::isfinite(number) || number < minimum || number > maximum)
        return false;
    value = number;
    return true;
}

EditProfileWizardDisplay::EditProfileWizardDisplay(EditProfileWizard* sheet)
    : EditProfileWizardPage(sheet, IDD_PROFILE_DISPLAY, "Display")
{
    auto* layout = new QGridLayout(this);
    auto* show = new QGroupBox(QStringLiteral("Show"), this);
    auto* showLayout = new QVBoxLayout(show);
    auto* layoutGroup = new QGroupBox(QStringLiteral("Layout"), this);
    auto* layoutLayout = new QVBoxLayout(layoutGroup);
    // The boxes are created in table order, which is also their order on screen within each group.
    for (size_t i = 0; i < kFlagBoxes.size(); ++i) {
        const FlagBox& flag = kFlagBoxes[i];
        auto* box = new QCheckBox(QString::fromUtf8(flag.label), this);
        // The id ties the box to DoDataExchange, which finds it by the same table entry.
        SetControlId(box, flag.id);
        // Words and Music are always shown: their boxes only tell.
        if (flag.bit == SongDisplayProfile::kShowWords || flag.bit == SongDisplayProfile::kShowMusic)
            box->setEnabled(false);
        if (std::find(std::begin(kIndented), std::end(kIndented), flag.id) != std::end(kIndented))
            box->setContentsMargins(20, 0, 0, 0);
        (i < kFirstLayoutBox ? showLayout : layoutLayout)->addWidget(box);
    }
    auto* screen = new QGroupBox(QStringLiteral("Screen Only"), this);
    auto* screenLayout = new QGridLayout(screen);
    m_pageSample = colorSample(screen, kPageSampleId);
    m_highlightSample = colorSample(screen, kHighlightSampleId);
    auto* pageSelect = new QPushButton(QStringLiteral("Select..."), screen);
    SetControlId(pageSelect, kPageSelectId);
    auto* highlightSelect = new QPushButton(QStringLiteral("Select..."), screen);
    SetControlId(highlightSelect, kHighlightSelectId);
    auto* fade = new QLineEdit(screen);
    SetControlId(fade, kFadeTimeId);
    screenLayout->addWidget(new QLabel(QStringLiteral("Page Background:"), screen), 0, 0);
    screenLayout->addWidget(m_pageSample, 0, 1);
    screenLayout->addWidget(pageSelect, 0, 2);
    screenLayout->addWidget(new QLabel(QStringLiteral("Highlight Background:"), screen), 1, 0);
    screenLayout->addWidget(m_highlightSample, 1, 1);
    screenLayout->addWidget(highlightSelect, 1, 2);
    screenLayout->addWidget(new QLabel(QStringLiteral("Highlight Fade Time (s):"), screen), 2, 0);
    screenLayout->addWidget(fade, 2, 1);
    layout->addWidget(show, 0, 0, 2, 1);
    layout->addWidget(layoutGroup, 0, 1);
    layout->addWidget(screen, 1, 1);
    // Comes last because it connects only controls that already exist, including the two
    // "Select..." buttons inside the group box.
    connectControls();
}

// The fade time is kept as text, so what the user types can be held and checked as typed. It
// becomes a number only in SaveData.
void EditProfileWizardDisplay::LoadData()
{
    const SongDisplayProfile& p = profile();
    m_pageBackground = p.pageBackgroundColor();
    m_highlightBackground = p.highlightBackgroundColor();
    m_fadeTime = vell::VLString::valueOf(p.highlightFadeTime());
    for (size_t i = 0; i < kFlagBoxes.size(); ++i)
        m_flags[i] = p.isFlagSet(kFlagBoxes[i].bit) ? 1 : 0;
}

void EditProfileWizardDisplay::SaveData()
{
    SongDisplayProfile& p = profile();
    p.pageBackgroundColor(m_pageBackground);
    p.highlightBackgroundColor(m_highlightBackground);
    double seconds = 0;
    // The text is parsed again because m_fadeTime holds no number. If it were out of range, the
    // stored time would stay as it is.
    if (readNumberInRange(m_fadeTime, 0.0, 60.0, seconds))
        p.highlightFadeTime(seconds);
    // Sets one bit per box instead of writing a whole flags value, so bits without a box, such as
    // kSeveralPagesWhenPrinting, keep their state.
    for (size_t i = 0; i < kFlagBoxes.size(); ++i)
        p.setFlag(kFlagBoxes[i].bit, m_flags[i] != 0);
}

// Runs in both directions: from members to controls when a page is activated, and back when the
// data is saved.
void EditProfileWizardDisplay::DoDataExchange(CDataExchange* dx)
{
    for (size_t i = 0; i < kFlagBoxes.size(); ++i)
        DDX_Check(dx, kFlagBoxes[i].id, m_flags[i]);
    // Has to precede the range check below, which tests the text this line has just fetched from
    // the edit.
    DDX_Text(dx, kFadeTimeId, m_fadeTime);
    // The colours have no editable control, so the members are the only source and the samples are
    // repainted from them in either direction.
    m_pageSample->SetBackgroundColor(m_pageBackground);
    m_highlightSample->SetBackgroundColor(m_highlightBackground);
    double seconds = 0;
    // Checked only when saving, so a stored fade time outside 0 to 60 can still be displayed.
    if (dx->m_bSaveAndValidate && !readNumberInRange(m_fadeTime, 0.0, 60.0, seconds)) {
        dx->PrepareEditCtrl(kFadeTimeId);
        // The message starts with the field's label because a replaced reporter receives only this
        // text.
        dx->Fail(QStringLiteral("Highlight Fade Time: please enter a number of seconds from 0 to 60."));
    }
}

// connectControls calls this for every button with an id in its range, the check boxes included.
// For ids other than the two "Select..." buttons color is null and nothing more happens.
void EditProfileWizardDisplay::onButton(int id)
{
    DWORD* color = id == kPageSelectId ? &m_pageBackground : (id == kHighlightSelectId ? &m_highlightBackground : nullptr);
    if (!color)
        return;
    // The dialog works on a copy, so cancelling it leaves the member and its sample as they were.
    // An accepted colour goes into the member at once but reaches the profile only through
    // SaveData.
    DWORD chosen = *color;
    if (!wizard().chooseColor(chosen, this))
        return;
    *color = chosen;
    (id == kPageSelectId ? m_pageSample : m_highlightSample)->SetBackgroundColor(chosen);
    SetModified(1);
}
