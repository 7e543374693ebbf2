// The views the main window's panes hold: the playlist (with its autosave file read), the live
// item, the selected item and the display list.
#include <Presenter/mainwnd/paneviews.h>

#include <Presenter/displaylist/remotedisplaywnd.h>
#include <Presenter/views/liveview.h>
#include <Presenter/views/playlistview.h>
#include <Presenter/views/selecteditemview.h>

namespace presenter {

QWidget* createPlaylistView(IPresenter& app, PlaylistModel& model, QWidget* parent)
{
    auto* view = new PlaylistView(app, model, parent);
    view->loadAutosave();
    return view;
}

QWidget* createLiveView(IPresenter& app, QWidget* parent)
{
    return new CurrentItemView(app, parent);
}

QWidget* createSelectedItemView(IPresenter& app, QWidget* parent)
{
    return new SelectedItemView(app, parent);
}

QWidget* createDisplayListWindow(IPresenter& app, RemoteDisplayManager& displays, LocalProjectors& localProjectors,
                                 QWidget* parent)
{
    return new RemoteDisplayWnd(app, displays, localProjectors, parent);
}

} // namespace presenter
