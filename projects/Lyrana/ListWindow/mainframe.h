/* MainFrame: the frame of the list programs: a main window whose only child is the list view,
 * menus built in code and a status bar. Every menu command is offered to the view first, then
 * to the frame (Exit closes it). The focus given to the frame goes to the view. UI thread. */
#ifndef LISTWINDOW_MAINFRAME_H
#define LISTWINDOW_MAINFRAME_H

#include <vector>

#include <QMainWindow>

#include <vellrt/vlstring.h>

class ChildView;
class QMenu;

/* One menu entry: text with "&" marking its letter, the command id, an optional shortcut
 * ("Del", "Ctrl+N"); id 0 is a separator. */
struct MenuEntry {
    const char* text;
    int id;
    const char* shortcut = nullptr;
};

/* The command ids both programs share. */
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
/* The id of the frame's first pane, which the view takes. */
inline constexpr int AFX_IDW_PANE_FIRST = 0xE900;

class MainFrame : public QMainWindow {
public:
    /* title: the caption's document title. The view's window is made here, inside the frame. */
    MainFrame(ChildView& view, const vell::VLString& title);
    ~MainFrame() override;

    ChildView& view() noexcept { return m_view; }
    /* A menu of the menu bar. */
    QMenu* addMenu(const char* title, const std::vector<MenuEntry>& entries);
    /* A menu that is not on the menu bar (the view's context menu), owned by the frame. */
    QMenu* makePopupMenu(const char* title, const std::vector<MenuEntry>& entries);
    /* The command of a menu entry: the view first, then the frame. */
    void runCommand(int id);
    /* Commands the view left: Exit closes the frame. */
    virtual void onFrameCommand(int id);

private:
    void fillMenu(QMenu* menu, const std::vector<MenuEntry>& entries);

    ChildView& m_view;
};

#endif
