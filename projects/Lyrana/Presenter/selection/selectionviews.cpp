// The selection pane's four views, made for the main window.
#include <Presenter/mainwnd/paneviews.h>

#include <Presenter/selection/bibleselectionview.h>
#include <Presenter/selection/folderselectionview.h>
#include <Presenter/selection/songselectionview.h>

namespace presenter {

// Makes the view for one pane slot, passing app and parent to its constructor, and returns the one
// pointer in both fields of the result. A slot outside the four cases leaves view null, so both
// fields are null then.
SelectionPaneView createSelectionView(IPresenter& app, SelectionSlot slot, QWidget* parent)
{
    SelectionWidget* view = nullptr;
    switch (slot) {
    case kSongSlot:
        view = new SongSelectionView(app, parent);
        break;
    case kBibleSlot:
        view = new BibleSelectionView(app, parent);
        break;
    case kImageSlot:
        view = new ImageSelectionView(app, parent);
        break;
    case kMediaSlot:
        view = new MediaSelectionView(app, parent);
        break;
    }
    return {view, view};
}

} // namespace presenter
