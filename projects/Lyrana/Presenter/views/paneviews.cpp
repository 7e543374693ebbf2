// The views the main window's panes hold: the playlist (with its autosave file read), the live
// item under its notices, the selected item and the display list.
#include <Presenter/mainwnd/paneviews.h>

#include <Presenter/displaylist/remotedisplaywnd.h>
#include <Presenter/views/liveview.h>
#include <Presenter/views/noticearea.h>
#include <Presenter/views/playlistview.h>
#include <Presenter/views/selecteditemview.h>

#include <QVBoxLayout>

namespace presenter {

QWidget* createPlaylistView(IPresenter& app, PlaylistModel& model, QWidget* parent)
{
    auto* view = new PlaylistView(app, model, parent);
    view->loadAutosave();
    return view;
}

QWidget* createLiveView(IPresenter& app, NoticeBoard* notices, QWidget* parent)
{
    if (!notices)
        return new CurrentItemView(app, parent);
    // The notices over the live item, which takes the rest of the height.
    auto* column = new QWidget(parent);
    column->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new NoticeArea(*notices, column));
    layout->addWidget(new CurrentItemView(app, column), 1);
    return column;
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
