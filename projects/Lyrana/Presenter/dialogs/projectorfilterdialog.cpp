// The message filtering dialog and its mapping between filter bits and boxes.
#include <Presenter/dialogs/projectorfilterdialog.h>

#include <QCheckBox>

namespace presenter {

const std::array<FilterBox, kFilterBoxCount>& ProjectorFilterData::boxes()
{
    static const std::array<FilterBox, kFilterBoxCount> table{{
        {1012, "Text Styles", 0x1},
        {1013, "Text Colours", 0x2},
        {1014, "Background Colours", 0x4},
        {1015, "Background Images", 0x8},
        {1016, "Transitions", 0x10},
        {1017, "Images and Logos", 0x20},
        {1022, "Media", 0x40},
        {1018, "Headers", 0x80},
        {1020, "Footers", 0x100},
        {1021, "Alerts", 0x200},
    }};
    return table;
}

FilterBoxes ProjectorFilterData::boxesOf(int32_t filter)
{
    FilterBoxes checked{};
    for (size_t i = 0; i < checked.size(); ++i)
        checked[i] = (filter & boxes()[i].bit) == 0;
    return checked;
}

int32_t ProjectorFilterData::filterOf(const FilterBoxes& checked)
{
    int32_t filter = 0;
    for (size_t i = 0; i < checked.size(); ++i)
        if (!checked[i])
            filter |= boxes()[i].bit;
    return filter;
}

ProjectorFilterDialog::ProjectorFilterDialog(int32_t filter, QWidget* parent) : SimpleDialog(parent, "Message Filtering")
{
    addLabel("Select the commands that will be sent to the projector");
    const FilterBoxes checked = ProjectorFilterData::boxesOf(filter);
    for (size_t i = 0; i < m_boxes.size(); ++i)
        m_boxes[i] = addCheck(ProjectorFilterData::boxes()[i].id, ProjectorFilterData::boxes()[i].caption, checked[i]);
    addButtons();
}

int32_t ProjectorFilterDialog::filter() const
{
    FilterBoxes checked{};
    for (size_t i = 0; i < m_boxes.size(); ++i)
        checked[i] = m_boxes[i]->isChecked();
    return ProjectorFilterData::filterOf(checked);
}

bool runProjectorFilterDialog(QWidget* parent, int32_t& filter)
{
    ProjectorFilterDialog dialog(filter, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    filter = dialog.filter();
    return true;
}

} // namespace presenter
