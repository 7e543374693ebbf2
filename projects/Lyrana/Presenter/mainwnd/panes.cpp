// The four columns and the windows each stacks.
#include <Presenter/mainwnd/panes.h>

#include <Presenter/app/presenter.h>
#include <Presenter/mainwnd/controlwnds.h>
#include <Presenter/mainwnd/defaultsview.h>
#include <Presenter/mainwnd/hostwnd.h>
#include <Presenter/mainwnd/paneheader.h>
#include <Presenter/viewcontracts.h>
#include <Presenter/workers/remotedisplaymanager.h>

#include <Cantica/songconfig.h>
#include <Panekit/pktext.h>

#include <algorithm>

namespace presenter {

namespace {

// Builds the four columns and stacks the windows inside each. PresentationPane reads the stored
// widths and creates the columns; each column's onCreate() then adds its title bar, controls and
// views, the views being made by HostWnd factories once their host windows exist. Panes are
// addressed by position, so the order of the addColumnPane() calls fixes the indexes used later by
// setPane(), setPaneSize() and getPane(). Sizes are written back in onClose() before the base
// class closes the panes.
constexpr DWORD kBarLine = 0;
constexpr DWORD kBarFill = 0x969696;

// A pane with the bar arguments every column uses.
void addColumnPane(PKSplitterWnd& splitter, PKChildWnd* child, int size, bool fixed)
{
    splitter.addPane(child, size, 1, 1, kBarLine, kBarFill, fixed);
}

// A title bar: its height is the header height of the column.
int addHeader(PKSplitterWnd& splitter, Presenter& app, int index, const char* text)
{
    // The height comes from the header's own minimum, which allows for the pin picture, and is
    // returned so that callers can size the panes and captions below by it.
    auto* header = new PaneHeader(app, index, text);
    const int height = header->getMinSize().cy;
    addColumnPane(splitter, header, height, true);
    return height;
}

void addCaption(PKSplitterWnd& splitter, Presenter& app, const char* text, int height)
{
    const DisplayConfig& config = app.displayConfig();
    auto* caption = new PKTextWnd(vell::VLString(text), config.headerFont, config.headerBgColor);
    addColumnPane(splitter, caption, height, true);
}

int clientHeight(const PKBaseWnd& window)
{
    CRect client;
    window.getClientRect(client);
    return client.Height();
}

int storedInteger(Presenter& app, const char* name, int fallback)
{
    return app.songConfig().getRegistryInteger(windowsGroup(), vell::VLString(name), fallback);
}

void storeInteger(Presenter& app, const char* name, int value)
{
    app.songConfig().setRegistryInteger(windowsGroup(), vell::VLString(name), value);
}

// The selection pane's order of views, and the slot each is made in.
constexpr std::array<SelectionSlot, 4> kPaneSlots{kSongSlot, kImageSlot, kBibleSlot, kMediaSlot};

} // namespace

PresentationPane::PresentationPane(Presenter& app, const CSize& size) : PKSplitterWnd(0, vell::VLString()), m_app(app)
{
    setInitialSize(size);
    setMinSize(200, 200);
}

void PresentationPane::onCreate()
{
    PKSplitterWnd::onCreate();
    const int height = clientHeight(*this);
    ColumnWidths stored;
    // The default already in the array is passed as the fallback for a width that was not stored.
    for (size_t i = 0; i < stored.widths.size(); ++i)
        stored.widths[i] = storedInteger(m_app, kColumnWidthValues[i], stored.widths[i]);
    PKChildWnd* columns[] = {
        new SelectionPane(m_app, CSize(stored.widths[0], height)),
        new PlaylistPane(m_app, CSize(stored.widths[1], height)),
        new CurrentPane(m_app, CSize(stored.widths[2], height)),
        new LivePane(m_app, CSize(stored.widths[3], height)),
    };
    for (size_t i = 0; i < 4; ++i)
        addColumnPane(*this, columns[i], stored.widths[i], false);
    // Pinned columns first, so that the others absorb the rest.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 4; ++i) {
            const bool pinned = m_app.displayConfig().pinned(i);
            // Pass 0 takes the pinned columns and pass 1 the others: with columns 1 and 3 pinned,
            // the order is 1, 3, 0, 2.
            if (pinned == (pass == 0))
                setPaneSize(i, stored.widths[size_t(i)], pinned);
        }
    }
}

void PresentationPane::onClose()
{
    // Sizes must be read while the panes are still there. The lower of 4 and the pane count covers
    // a close before all the columns were added.
    for (int i = 0; i < std::min(4, getPaneCount()); ++i)
        storeInteger(m_app, kColumnWidthValues[size_t(i)], getPane(i)->currentSize());
    PKSplitterWnd::onClose();
}

SelectionPane::SelectionPane(Presenter& app, const CSize& size) : PKSplitterWnd(kStacked, vell::VLString()), m_app(app)
{
    setInitialSize(size);
    setMinSize(200, 200);
    app.setSelectionPane(this);
}

SelectionPane::~SelectionPane()
{
    // The application's pointers are cleared only if they still belong to this pane, so another
    // pane registered since then keeps its place.
    if (m_app.selectionPane() == this) {
        m_app.setSelectionPane(nullptr);
        m_app.setActiveSelectionView(nullptr);
    }
}

SelectionView* SelectionPane::view(int index) const
{
    // An index out of range gives null, which showView() relies on to ignore a bad request.
    return index >= 0 && index < 4 ? m_views[size_t(index)] : nullptr;
}

HostWnd* SelectionPane::viewWindow(int index) const
{
    return index >= 0 && index < 4 ? m_windows[size_t(index)] : nullptr;
}

void SelectionPane::onCreate()
{
    PKSplitterWnd::onCreate();
    const int height = clientHeight(*this);
    const CSize own = size();
    for (size_t i = 0; i < 4; ++i) {
        const SelectionSlot slot = kPaneSlots[i];
        // The factory runs when the host window is created, not here, so m_views[i] stays null
        // until then. i and slot are captured by value because the loop has moved on by that time.
        m_windows[i] = new HostWnd(
            [this, i, slot](QWidget* parent) {
                const SelectionPaneView made = createSelectionView(m_app, slot, parent);
                m_views[i] = made.view;
                return made.widget;
            },
            CSize(own.cx, std::max(0, height)));
    }
    const int headerHeight = addHeader(*this, m_app, 0, "Item Selection");
    auto* controls = new SelectionControlWnd(m_app);
    addColumnPane(*this, controls, 24, true);
    addColumnPane(*this, m_windows[0], height - headerHeight, false);
    int x = 0;
    int y = 0;
    // Only the first view is a pane of the splitter. The other three are plain children placed at
    // its position and hidden, ready for showView() to swap in.
    m_windows[0]->getPosition(x, y);
    for (size_t i = 1; i < 4; ++i) {
        createChildWnd(m_windows[i], x, y);
        m_windows[i]->hide();
    }
    m_active = 0;
    m_app.setActiveSelectionView(m_views[0]);
    // The bar's rows take their height once the panes below can give it.
    controls->onLayoutComponents();
}

void SelectionPane::showView(int index)
{
    HostWnd* next = viewWindow(index);
    // Without a window the factory has not run and there is no view to switch to. Asking for the
    // active view again does nothing, so its selection is kept.
    if (!next || index == m_active || !next->hasWindow())
        return;
    HostWnd* previous = m_windows[size_t(m_active)];
    // The selection's Add to playlist and Go Live act on the active view: the view left drops
    // its selection and turns them off, so they are never lit over a view they do nothing in
    // (the bibles view adds by Insert only).
    if (SelectionView* left = m_views[size_t(m_active)])
        left->deselect();
    m_active = index;
    m_app.setActiveSelectionView(m_views[size_t(index)]);
    // The new view is shown before the old one is hidden, so one of them is visible throughout the
    // change.
    next->show();
    previous->hide();
    // Slot 2 is the view's place, after the title bar at 0 and the controls at 1; adding a pane
    // above it would change this number.
    setPane(2, next);
}

PlaylistPane::PlaylistPane(Presenter& app, const CSize& size) : PKSplitterWnd(kStacked, vell::VLString()), m_app(app)
{
    setInitialSize(size);
    setMinSize(200, 200);
}

void PlaylistPane::onCreate()
{
    PKSplitterWnd::onCreate();
    const int width = size().cx;
    const int playlistHeight = storedInteger(m_app, kPlaylistHeightValue, 100);
    const int selectedHeight = storedInteger(m_app, kSelectedHeightValue, 100);
    const int headerHeight = addHeader(*this, m_app, 1, "Playlist / Schedule");
    auto* controls = new PlaylistControlWnd(m_app);
    m_app.setPlaylistControl(controls);
    addColumnPane(*this, controls, 24, true);
    // The factories capture the Presenter itself through this reference, not the local name, so
    // they remain valid after onCreate() returns.
    Presenter& app = m_app;
    addColumnPane(*this,
                  new HostWnd([&app](QWidget* parent) { return createPlaylistView(app, app.playlist(), parent); },
                              CSize(width, playlistHeight)),
                  playlistHeight, false);
    addCaption(*this, m_app, "Selected Item", headerHeight);
    addColumnPane(*this,
                  new HostWnd([&app](QWidget* parent) { return createSelectedItemView(app, parent); },
                              CSize(width, selectedHeight)),
                  selectedHeight, false);
    // Pane 2 is the playlist view; the title bar and controls come before it, the caption and the
    // selected item's view after it.
    setPaneSize(2, playlistHeight);
    controls->onLayoutComponents();
}

void PlaylistPane::onClose()
{
    // The count is five only when onCreate() added everything. Otherwise pane 4 does not exist and
    // the stored heights are left as they were.
    if (getPaneCount() == 5) {
        storeInteger(m_app, kPlaylistHeightValue, getPane(2)->currentSize());
        storeInteger(m_app, kSelectedHeightValue, getPane(4)->currentSize());
    }
    // The controls belong to this pane, so the application drops its pointer before they are
    // closed.
    m_app.setPlaylistControl(nullptr);
    PKSplitterWnd::onClose();
}

CurrentPane::CurrentPane(Presenter& app, const CSize& size) : PKSplitterWnd(kStacked, vell::VLString()), m_app(app)
{
    setInitialSize(size);
    setMinSize(150, 150);
}

void CurrentPane::onCreate()
{
    PKSplitterWnd::onCreate();
    const int height = clientHeight(*this);
    const int width = size().cx;
    const int headerHeight = addHeader(*this, m_app, 2, "Defaults");
    addColumnPane(*this, new DefaultsView(m_app), height - headerHeight, false);
    // The caption takes the title bar's height, so both bars in the column match.
    addCaption(*this, m_app, "Live Item", headerHeight);
    Presenter& app = m_app;
    addColumnPane(*this,
                  new HostWnd([&app](QWidget* parent) { return createLiveView(app, &app.notices(), parent); },
                              CSize(width, std::max(0, height - headerHeight))),
                  height - headerHeight, false);
}

LivePane::LivePane(Presenter& app, const CSize& size) : PKSplitterWnd(kStacked, vell::VLString()), m_app(app)
{
    setInitialSize(size);
}

void LivePane::onCreate()
{
    PKSplitterWnd::onCreate();
    const int height = clientHeight(*this);
    const int width = size().cx;
    const int headerHeight = addHeader(*this, m_app, 3, "Display Control");
    auto* controls = new DisplayControlWnd(m_app);
    addColumnPane(*this, controls, 32, true);
    Presenter& app = m_app;
    addColumnPane(*this,
                  new HostWnd(
                      [&app](QWidget* parent) {
                          QWidget* list = createDisplayListWindow(app, app.displays(), app.localProjectors(), parent);
                          // The list is registered as soon as it is made, since it does not exist
                          // before the host window does.
                          app.setDisplayListWindow(list);
                          return list;
                      },
                      CSize(width, std::max(0, height - headerHeight - 32))),
                  height - headerHeight - 32, false);
    setPaneSize(0, headerHeight, true);
    controls->onLayoutComponents();
}

void LivePane::onClose()
{
    const CSize own = size();
    // PresentationPane::onClose() stores the fourth column under the same name, so whichever write
    // comes later is the one kept.
    storeInteger(m_app, kColumnWidthValues[3], own.cx);
    storeInteger(m_app, "LivePaneHeight", own.cy);
    PKSplitterWnd::onClose();
}

} // namespace presenter
