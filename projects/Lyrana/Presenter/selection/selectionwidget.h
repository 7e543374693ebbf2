// SelectionWidget: what the four selection views share: a self-drawn widget with a vertical
// scroll state, keys turned into virtual-key codes, the wheel, the Go Live and Add buttons of
// the selection, posted application messages and the context menus 809, 810 and 811.
#ifndef PRESENTER_SELECTION_SELECTIONWIDGET_H
#define PRESENTER_SELECTION_SELECTIONWIDGET_H

#include <Presenter/presenterrules.h>
#include <Presenter/viewcontracts.h>

#include <desktop/appmessage.h>
#include <desktop/windowregistry.h>

#include <QColor>
#include <QFont>
#include <QWidget>

#include <vector>

class QPainter;
class QScrollBar;

namespace presenter {

class IPresenter;

// Menu resources and their command ids.
enum SelectionMenu { kMenuSongItem = 809, kMenuPicture = 810, kMenuSongList = 811, kMenuBibles = 813 };
enum SelectionCommand {
    kCmdImportSongs = 30028,
    kCmdEditSong = 30029,
    kCmdRemoveSong = 30030,
    kCmdAddToPlaylist = 30032,
    kCmdCreateSong = 30034,
    kCmdSongBgStretch = 30042,
    kCmdSongBgTile = 30043,
    kCmdBibleBgStretch = 30044,
    kCmdBibleBgTile = 30045,
    kCmdGoLive = 30046,
    kCmdItemBgStretch = 30047,
    kCmdItemBgTile = 30048,
    kCmdVerseBgStretch = 30053,
    kCmdVerseBgTile = 30054,
    kCmdImportBibleFiles = 30060,
    kCmdImportBibleFolder = 30061,
};
// The selection's buttons in the main window.
enum SelectionButton { kButtonAddToPlaylist = 5, kButtonGoLive = 7 };

// One line of a context menu: a command (id 0: a separator) under submenu ("" at the top).
struct MenuLine {
    int id = 0;
    const char* text = "";
    const char* submenu = "";
    bool enabled = true;
};
// The lines of menu 809, 810, 811 or 813 (the bibles). In 810, the playlist-item entries are greyed without a
// selected playlist row and the verse entries without a highlighted section.
std::vector<MenuLine> selectionMenuLines(int menu, bool playlistRowSelected, bool sectionHighlighted);

// A display configuration colour (0x00BBGGRR).
QColor toQColor(uint32_t color);
// A font of the display configuration (style bits: 1 bold, 2 italic, 4 underline).
QFont toQFont(const vell::VLString& face, double points, int32_t style);

// Window thread only.
class SelectionWidget : public QWidget, public SelectionView, public desktop::AppMessageReceiver {
public:
    SelectionWidget(IPresenter& app, QWidget* parent);
    ~SelectionWidget() override;

    desktop::WindowId windowId() const noexcept { return m_registration.id(); }
    int scrollPosition() const noexcept { return m_position; }
    int page() const noexcept { return m_page; }

    // A key as the window gets it (virtual-key code; F1 to F24 go to the Presenter before), and
    // a typed character (a UTF-16 unit; Backspace 8 included), which only the song view uses.
    // No typed character reaches the Presenter's live keys: Up, Down and the digits keep their
    // list meaning here. Space steps what is live, as in every view, unless it is typed into a
    // search: while the view takes typing (typesText) and the operator's last key here was no
    // live key (F9 that took a row live, Space that stepped, Escape that blacked), it is a blank
    // of the search.
    virtual void onKey(int key) = 0;
    virtual void onChar(int code);
    // Whether a blank typed here is text: the song view's filter that holds text.
    virtual bool typesText() const { return false; }
    // Escape's meaning in the view before it blacks the screens: true when the view took it
    // (the song view's filter that held text is emptied); nothing in the other views.
    virtual bool onEscape() { return false; }
    // Menu 809, 810 or 811 at point, its choices handled as the Presenter's dispatch does.
    void popupMenu(int menu, QPoint point);
    // What a chosen menu line does (Add to playlist and Go Live, else onMenuCommand).
    void runMenuCommand(int id);

    // The scroll operations; each repaints.
    void scrollTo(int position);
    void scrollUp() { scrollTo(m_position - 1); }
    void scrollDown();
    void scrollPageUp() { scrollTo(m_position - m_page); }
    void scrollPageDown() { scrollTo(m_position + m_page); }

    void onAppMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    IPresenter& app() const noexcept { return m_app; }
    // The rows of the scroll range and those that fit; the bar follows.
    void setScrollRange(int rows, int page);
    // The client width left beside the scroll bar.
    int contentWidth() const;
    // Go Live (7) and Add to playlist (5) of the selection.
    static void enableSelectionButtons(bool enable);
    // The playlist's selection is cleared when an entry of a selection view is chosen.
    void clearPlaylistSelection();
    // What an empty view says in its place (where its entries come from), in the painter's
    // font, straight on the background in black or white, whichever stands out from it: a
    // blank pane would not tell a first-time operator anything.
    void drawEmptyViewText(QPainter& painter, const QString& text) const;

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    IPresenter& m_app;
    desktop::WindowRegistration m_registration;
    QScrollBar* m_bar = nullptr;
    int m_position = 0;
    int m_rows = 0;
    int m_page = 1;
    int m_wheelDelta = 0;
    bool m_stepping = false; // the last key here was a live key
};

} // namespace presenter

#endif
