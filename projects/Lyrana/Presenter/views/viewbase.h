// What the Presenter's playlist, live and selected-item views share: the application they
// serve, the hooks the main window wires in, the live keys, the wheel steps and the item
// context menus. Widgets: the window thread.
#ifndef PRESENTER_VIEWS_VIEWBASE_H
#define PRESENTER_VIEWS_VIEWBASE_H

#include <Cantica/songref.h>

#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

namespace presenter {

class IPresenter;

// What the main window gives the views it holds; each may stay empty.
struct ViewHooks {
    // A context menu's command (30012, 30016, 30017, 30019, 30050) for the application's
    // command dispatch; the menu scope is set before the menu opens.
    std::function<void(int commandId)> menuCommand;
    // The playlist pane's buttons by component id (2, 3, 4, 6, 8, 14, 15, 16).
    std::function<void(int componentId, bool enabled)> enableButton;
    // True when at least one leader is known (Select Leader's button).
    std::function<bool()> leadersKnown;
    // The Presenter's copy of the followed leader's songs, in set order.
    std::function<std::vector<cantica::SongRef>()> leaderSongs;
};

// The context menus: ids of the menu resources and their entries.
enum ViewMenu { kMenuSong = 805, kMenuItem = 808, kMenuText = 812 };
enum ViewMenuCommand {
    kCommandSetEffect = 30012,
    kCommandSetFont = 30016,
    kCommandSetBackground = 30017,
    kCommandReset = 30019,
    kCommandConvertOrEdit = 30050,
};
// The menu of an item kind: song 805; image, bible, media, slide show and text file 808;
// text 812; web page none (0).
int menuOfKind(int itemKind) noexcept;
// The entries of a menu, in order; empty for 0.
std::vector<std::pair<int, const char*>> menuEntries(int menu);
// Wheel turns: the delta divided by 120, toward zero (positive scrolls up).
constexpr int wheelSteps(int delta) noexcept { return delta / 120; }
// The live key of a pressed key (a Qt::Key), as the code Presenter::onKey takes: Escape (27),
// Space (32), Up (0x26), Down (0x28), the digits 1 to 9 of either row ('1' to '9') and F1 to
// F24 (0x70 to 0x87); 0 for every other key. Told apart by the key and never by the character
// it types: "(", "&" and "x" share their numbers with Down, Up and F9, and a shifted digit
// types "!" or "&" while its key code on the original platform was the digit's.
int liveKeyOf(int qtKey) noexcept;

class PresenterViewWidget : public QWidget {
public:
    PresenterViewWidget(IPresenter& app, QWidget* parent);

    ViewHooks hooks;
    // Opens a context menu in place of the platform's popup (tests record it).
    std::function<void(int menu, bool firstGreyed)> menuOpener;
    IPresenter& app() const noexcept { return m_app; }

    // One line of the wheel; the playlist scrolls, the other views do nothing.
    virtual void scrollUp() {}
    virtual void scrollDown() {}

protected:
    // The live keys go to the application (liveKeyOf); every other key, typed characters
    // included, does nothing here and goes no further.
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Shows menu at point; with firstGreyed its first entry is disabled.
    void showMenu(int menu, const QPoint& point, bool firstGreyed);

    IPresenter& m_app;
};

// The hooks of a view made by the pane functions (paneviews.h); nothing for other widgets.
void setViewHooks(QWidget* view, const ViewHooks& hooks);

} // namespace presenter

#endif
