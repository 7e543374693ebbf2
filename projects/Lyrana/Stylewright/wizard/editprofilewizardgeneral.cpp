// EditProfileWizardGeneral: the controls and data of the General page.
#include "editprofilewizardgeneral.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>

#include <Cantica/songdisplayprofile.h>
#include <Trellis/dataexchange.h>
#include <Trellis/filteredit.h>
#include <Trellis/qtext.h>

#include "../profilenaming.h"
#include "../profiletargets.h"

namespace {

// Builds the General page and moves the name, title, targets and transpose in two stages: LoadData
// and SaveData copy between the profile and the members, DoDataExchange between the members and
// the controls. The exchange finds each control by the id that the constructor gave it, so both
// places share the constants below. SaveData writes the members unchecked, because the name is
// tested during the exchange.
constexpr int kNameId = 1062;
constexpr int kTitleId = 1063;
constexpr int kFirstTargetId = 1064;
constexpr int kTransposeId = 1000;

} // namespace

EditProfileWizardGeneral::EditProfileWizardGeneral(EditProfileWizard* sheet)
    : EditProfileWizardPage(sheet, IDD_PROFILE_GENERAL, "General")
{
    auto* layout = new QFormLayout(this);
    // A name becomes a file name: the blank is refused as it is typed.
    auto* name = new CFilterEdit(vell::VLString(" "), CFilterEdit::FilterReject, CFilterEdit::CaseAsIs, this);
    SetControlId(name, kNameId);
    layout->addRow(QStringLiteral("Name:"), name);
    auto* title = new QLineEdit(this);
    SetControlId(title, kTitleId);
    layout->addRow(QStringLiteral("Title:"), title);
    auto* targets = new QHBoxLayout;
    for (int i = 0; i < kTargetCount; ++i) {
        auto* box = new QCheckBox(trellis::toQString(profileTargetName(i)), this);
        SetControlId(box, kFirstTargetId + i);
        targets->addWidget(box);
    }
    layout->addRow(QStringLiteral("Target:"), targets);
    QComboBox* transpose = comboBox(kTransposeId, transposeItems());
    // Index 10 is transpose 0, by the same offset of 10 that LoadData and SaveData use.
    transpose->setCurrentIndex(10);
    connect(transpose, &QComboBox::activated, this, [this] { SetModified(1); });
    layout->addRow(QStringLiteral("Transpose:"), transpose);
    connectControls();
}

void EditProfileWizardGeneral::LoadData()
{
    const cantica::SongDisplayProfile& p = profile();
    m_name = p.name();
    m_title = p.title();
    for (int i = 0; i < kTargetCount; ++i)
        m_targets[size_t(i)] = (p.type() & (1 << i)) ? 1 : 0;
    // The list index is the transpose plus 10: -3 becomes index 7. A stored 12 lies outside the
    // list and becomes -1, which SaveData skips, so the profile keeps its 12.
    m_transposeIndex = p.transpose() >= -10 && p.transpose() <= 10 ? p.transpose() + 10 : -1;
}

void EditProfileWizardGeneral::SaveData()
{
    cantica::SongDisplayProfile& p = profile();
    p.title(m_title);
    p.name(m_name);
    if (m_transposeIndex >= 0)
        p.transpose(m_transposeIndex - 10);
    // The targets are what the boxes show; bits without a box are dropped.
    int bits = 0;
    // Box i stands for bit i, as in LoadData: boxes 0 and 2 ticked give 1 | 4 = 5.
    for (int i = 0; i < kTargetCount; ++i)
        bits |= m_targets[size_t(i)] ? (1 << i) : 0;
    p.type(bits);
}

void EditProfileWizardGeneral::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, kNameId, m_name);
    DDX_Text(dx, kTitleId, m_title);
    for (int i = 0; i < kTargetCount; ++i)
        DDX_Check(dx, kFirstTargetId + i, m_targets[size_t(i)]);
    DDX_CBIndex(dx, kTransposeId, m_transposeIndex);
    if (dx->m_bSaveAndValidate) {
        // Runs only on the way from the controls to the members, once DDX_Text has put the typed
        // name into m_name.
        const vell::VLString problem = profileNameProblem(m_name);
        if (!problem.isEmpty()) {
            dx->PrepareEditCtrl(kNameId);
            dx->Fail(QStringLiteral("Name: ") + QString::fromUtf8(problem.toUtf8().c_str()));
        }
    }
}
