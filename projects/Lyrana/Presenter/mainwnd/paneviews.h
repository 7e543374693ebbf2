// The views the main window's panes hold. Each folder that owns a view makes it here; each made
// widget also implements its view contract (viewcontracts.h) and registers itself with the
// application when made (setPlaylistView and the like) and unregisters when destroyed.
#ifndef PRESENTER_PANEVIEWS_H
#define PRESENTER_PANEVIEWS_H

class QWidget;

namespace presenter {

class IPresenter;
class LocalProjectors;
class NoticeBoard;
class PlaylistModel;
class RemoteDisplayManager;
class SelectionView;

// The playlist, over the application's playlist model.
QWidget* createPlaylistView(IPresenter& app, PlaylistModel& model, QWidget* parent);
// The live item's sections (ICurrentItemView), under the area that shows notices when given.
QWidget* createLiveView(IPresenter& app, NoticeBoard* notices, QWidget* parent);
// The selected item's preview (ISelectedItemView).
QWidget* createSelectedItemView(IPresenter& app, QWidget* parent);
// One row per projector connection; the local projectors' rows are removed through them.
QWidget* createDisplayListWindow(IPresenter& app, RemoteDisplayManager& displays, LocalProjectors& localProjectors,
                                 QWidget* parent);

// The selection pane's four slots: 0 songs, 1 bibles, 2 images, 3 media.
enum SelectionSlot { kSongSlot = 0, kBibleSlot = 1, kImageSlot = 2, kMediaSlot = 3 };
struct SelectionPaneView {
    QWidget* widget = nullptr;
    SelectionView* view = nullptr; // the same object as widget
};
SelectionPaneView createSelectionView(IPresenter& app, SelectionSlot slot, QWidget* parent);

} // namespace presenter

#endif
