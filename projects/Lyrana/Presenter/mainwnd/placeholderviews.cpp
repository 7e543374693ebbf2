// Stand-ins for the playlist, live and selected-item views and the display list window until
// the real ones are merged: empty widgets that keep the contracts as no-ops and register with
// the application like the real views.
#include <Presenter/mainwnd/paneviews.h>

#include <Presenter/ipresenter.h>
#include <Presenter/viewcontracts.h>

#include <QWidget>

namespace presenter {

namespace {

// Empty widgets that fill the main window's panes and answer each contract call with nothing. The
// playlist, live and selected-item placeholders register themselves with the application in their
// constructors, so its calls reach a real object, and withdraw in their destructors. Queries
// return null or an empty reference, and commands are ignored. The display list is a bare widget
// that registers nowhere.
class PlaceholderPlaylistView : public QWidget, public IPlaylistView {
public:
    PlaceholderPlaylistView(IPresenter& app, QWidget* parent) : QWidget(parent), m_app(app) { app.setPlaylistView(this); }
    ~PlaceholderPlaylistView() override
    {
        // Withdraws only while this view is still the registered one. If view B was made while A
        // lived, B has taken the place, and destroying A must leave B registered.
        if (m_app.playlistView() == this)
            m_app.setPlaylistView(nullptr);
    }
    void updateControls() override {}
    PlaylistItemRef selectedItem() const override { return nullptr; }
    void clearSelection() override {}
    void select(int, bool) override {}
    void goLive(bool) override {}
    void markLeaderItem(const cantica::SongRef&, bool) override {}
    void addSong(const cantica::SongRef&, bool) override {}
    void addItem(PlaylistItemRef, bool) override {}
    void addCopy(const PlaylistItem&, bool) override {}
    void autosave() override {}
    void addLeaderSong(const cantica::SongRef&, bool) override {}
    void removeLeaderSong(const cantica::SongRef&, bool) override {}
    void replaceLeaderSong(const cantica::SongRef&, bool) override {}
    void syncLeaderItems(bool) override {}
    void runCommand(int) override {}
    // Overrides the contract's repaint and hides QWidget's function of the same name. update()
    // queues a paint event instead of painting before it returns.
    void repaint() override { update(); }

private:
    // The destructor still uses it, so the application must outlive the view.
    IPresenter& m_app;
};

class PlaceholderLiveView : public QWidget, public ICurrentItemView {
public:
    PlaceholderLiveView(IPresenter& app, QWidget* parent) : QWidget(parent), m_app(app) { app.setLiveView(this); }
    ~PlaceholderLiveView() override
    {
        if (m_app.liveView() == this)
            m_app.setLiveView(nullptr);
    }
    void setItem(const PlaylistItem&) override {}
    void selectSection(int, RemoteDisplay*) override {}
    void nextSection(RemoteDisplay*) override {}
    void previousSection(RemoteDisplay*) override {}
    // An empty reference stands for no live song.
    cantica::SongRef liveSong() const override { return {}; }
    void markLeaderSection(int) override {}
    void repaint() override { update(); }

private:
    IPresenter& m_app;
};

class PlaceholderSelectedItemView : public QWidget, public ISelectedItemView {
public:
    PlaceholderSelectedItemView(IPresenter& app, QWidget* parent) : QWidget(parent), m_app(app)
    {
        app.setSelectedItemView(this);
    }
    ~PlaceholderSelectedItemView() override
    {
        if (m_app.selectedItemView() == this)
            m_app.setSelectedItemView(nullptr);
    }
    void setItem(PlaylistItemRef, int) override {}
    void clear() override {}
    DisplayObject* contextObject() const override { return nullptr; }
    void repaint() override { update(); }

private:
    IPresenter& m_app;
};

} // namespace

// The model is left untouched. A parent deletes the widget with its other children; without one
// the caller owns it.
QWidget* createPlaylistView(IPresenter& app, PlaylistModel&, QWidget* parent)
{
    return new PlaceholderPlaylistView(app, parent);
}

QWidget* createLiveView(IPresenter& app, QWidget* parent)
{
    return new PlaceholderLiveView(app, parent);
}

QWidget* createSelectedItemView(IPresenter& app, QWidget* parent)
{
    return new PlaceholderSelectedItemView(app, parent);
}

QWidget* createDisplayListWindow(IPresenter&, RemoteDisplayManager&, QWidget* parent)
{
    return new QWidget(parent);
}

} // namespace presenter
