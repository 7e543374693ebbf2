// Stand-ins for the four selection views until the real ones are merged: empty widgets with
// empty selections.
#include <Presenter/mainwnd/paneviews.h>

#include <Presenter/viewcontracts.h>

#include <QWidget>

namespace presenter {

namespace {

class EmptySelectionView : public QWidget, public SelectionView {
public:
    explicit EmptySelectionView(QWidget* parent) : QWidget(parent) {}
    void clear() override {}
    void selectItem(int, bool, bool) override {}
    void deselect() override {}
    int selectedIndex() const override { return -1; }
    void addSelectedToPlaylist(bool) override {}
    void goLiveSelected() override {}
    void onMenuCommand(int) override {}
};

} // namespace

SelectionPaneView createSelectionView(IPresenter&, SelectionSlot, QWidget* parent)
{
    auto* view = new EmptySelectionView(parent);
    return {view, view};
}

} // namespace presenter
