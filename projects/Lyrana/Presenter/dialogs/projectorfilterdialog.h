// The message filtering dialog of one display: ten kinds of command, each box checked while
// that kind is sent (its bit of the filter clear). The dialog edits a copy of the filter; the
// caller applies the result on the display's own thread. Window thread.
#ifndef PRESENTER_DIALOGS_PROJECTORFILTERDIALOG_H
#define PRESENTER_DIALOGS_PROJECTORFILTERDIALOG_H

#include <Presenter/dialogs/dialogparts.h>

#include <array>
#include <cstdint>

namespace presenter {

struct FilterBox {
    int id;
    const char* caption;
    int32_t bit;
};
inline constexpr int kFilterBoxCount = 10;
using FilterBoxes = std::array<bool, kFilterBoxCount>;

struct ProjectorFilterData {
    static const std::array<FilterBox, kFilterBoxCount>& boxes();
    // Checked where the bit is clear.
    static FilterBoxes boxesOf(int32_t filter);
    // Every unchecked box sets its bit; all other bits are clear.
    static int32_t filterOf(const FilterBoxes& checked);
};

class ProjectorFilterDialog : public SimpleDialog {
public:
    ProjectorFilterDialog(int32_t filter, QWidget* parent);
    int32_t filter() const;
    QCheckBox* box(int index) const { return m_boxes[size_t(index)]; }

private:
    std::array<QCheckBox*, kFilterBoxCount> m_boxes{};
};

// On OK: filter is the one the boxes make, and true.
bool runProjectorFilterDialog(QWidget* parent, int32_t& filter);

} // namespace presenter

#endif
