// The options sheet and its General page.
#include <Presenter/dialogs/optionswizard.h>

#include <Presenter/models/filetypes.h>

#include <Cantica/cantica.h>
#include <Hearth/appconfig.h>
#include <Trellis/dataexchange.h>

#include <QCheckBox>
#include <QVBoxLayout>

namespace presenter {

using vell::VLString;

GeneralOptions GeneralOptions::load(const util::VLAppConfig& store)
{
    GeneralOptions options;
    options.liveAutoSelect = store.getRegistryInteger(Options::kGroup, "LiveAutoSelect", 0) != 0 ? 1 : 0;
    options.autoStartLocalProjectors =
        store.getRegistryInteger(Options::kGroup, "AutoStartLocalProjectors", 1) != 0 ? 1 : 0;
    return options;
}

void GeneralOptions::save(util::VLAppConfig& store) const
{
    store.setRegistryInteger(Options::kGroup, "LiveAutoSelect", liveAutoSelect);
    store.setRegistryInteger(Options::kGroup, "AutoStartLocalProjectors", autoStartLocalProjectors);
}

OptionsWizardGeneral::OptionsWizardGeneral(CGenericPropertySheet* sheet, util::VLAppConfig& store)
    : CGenericPropertyPage(sheet, 810), m_store(store)
{
    SetCaption(VLString("General"));
    auto* layout = new QVBoxLayout(this);
    const std::pair<int, const char*> boxes[] = {
        {kIdLiveAutoSelect, "When making an item live automatically select the first section of the item"},
        {kIdAutoStartLocalProjectors, "Automatically start local projectors for each attached monitor"}};
    for (const auto& [id, text] : boxes) {
        auto* box = new QCheckBox(QString::fromUtf8(text), this);
        SetControlId(box, id);
        layout->addWidget(box);
        connect(box, &QCheckBox::clicked, this, [this] {
            UpdateData(true);
            SetModified();
        });
    }
    layout->addStretch(1);
}

void OptionsWizardGeneral::LoadData()
{
    values = GeneralOptions::load(m_store);
}

void OptionsWizardGeneral::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, kIdLiveAutoSelect, values.liveAutoSelect);
    DDX_Check(dx, kIdAutoStartLocalProjectors, values.autoStartLocalProjectors);
}

void OptionsWizardGeneral::SaveData()
{
    values.save(m_store);
}

OptionsWizard::OptionsWizard(util::VLAppConfig& store, QWidget* parent)
    : CGenericPropertySheet(false, cantica::theBaseApp.loadString(VLString("general"), VLString("options"), VLString()),
                            parent),
      m_general(new OptionsWizardGeneral(this, store))
{
    AddPage(m_general);
}

bool runOptionsWizard(QWidget* parent, util::VLAppConfig& store)
{
    OptionsWizard sheet(store, parent);
    return sheet.DoModal() == IDOK;
}

} // namespace presenter
