// The Presenter's options sheet: one page, "General", with the two options of the settings
// group "presenter/options" (LiveAutoSelect, AutoStartLocalProjectors). The page reads them
// when the sheet opens and writes them on OK; they take effect where they are read.
// Widgets: the window thread.
#ifndef PRESENTER_DIALOGS_OPTIONSWIZARD_H
#define PRESENTER_DIALOGS_OPTIONSWIZARD_H

#include <Trellis/propertysheet.h>

namespace util {
class VLAppConfig;
}

namespace presenter {

inline constexpr int kIdLiveAutoSelect = 1512;
inline constexpr int kIdAutoStartLocalProjectors = 1513;

// The page's values and their place in the store.
struct GeneralOptions {
    int liveAutoSelect = 0;           // default 0
    int autoStartLocalProjectors = 1; // default 1

    static GeneralOptions load(const util::VLAppConfig& store);
    void save(util::VLAppConfig& store) const;
};

class OptionsWizardGeneral : public CGenericPropertyPage {
public:
    OptionsWizardGeneral(CGenericPropertySheet* sheet, util::VLAppConfig& store);
    void LoadData() override;
    void SaveData() override;
    void DoDataExchange(CDataExchange* dx) override;

    GeneralOptions values;

private:
    util::VLAppConfig& m_store;
};

class OptionsWizard : public CGenericPropertySheet {
public:
    // The caption is the string table's text of "options" in section "general".
    OptionsWizard(util::VLAppConfig& store, QWidget* parent);
    OptionsWizardGeneral* general() const noexcept { return m_general; }

private:
    OptionsWizardGeneral* m_general;
};

// Runs the sheet modally; true after OK (the values are stored by then).
bool runOptionsWizard(QWidget* parent, util::VLAppConfig& store);

} // namespace presenter

#endif
