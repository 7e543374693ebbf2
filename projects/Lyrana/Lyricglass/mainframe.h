/* CMainFrame: the viewer's main window: the song windows in an MDI area, the menus, tool bar
 * and keys of the viewer, and the status bar. A command goes to the active song window first,
 * then to the frame (windows, bars) and the application (open, new, print setup, about, exit).
 * Items that only a song window has are hidden while none is open; ".sng" windows hide the
 * two items their form cannot show. Dropped files are opened. Window thread. */
#ifndef LYRICGLASS_MAINFRAME_H
#define LYRICGLASS_MAINFRAME_H

#include <functional>
#include <map>
#include <vector>

#include <QMainWindow>

class QAction;
class QMdiArea;
class QMenu;
class QToolBar;

namespace lyricglass {

class CLyricglassView;

class CMainFrame : public QMainWindow {
public:
    /* appCommand: the application's commands (true when handled); openFile: a dropped or
     * recent file; recentFiles: the list shown in the File menu. */
    CMainFrame(std::function<bool(int id)> appCommand, std::function<void(const QString&)> openFile,
               std::function<QStringList()> recentFiles);
    /* The song windows go first, while the frame is still whole. */
    ~CMainFrame() override;

    QMdiArea* mdiArea() const noexcept { return m_area; }
    /* The view of the active song window, or null. */
    CLyricglassView* activeView() const;
    QAction* action(int id) const;
    /* Runs a command as its menu item does. */
    void runCommand(int id);
    /* Enables, checks and shows the items for the active song window. */
    void updateCommandStates();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QAction* addCommand(QMenu* menu, const char* text, int id, const char* shortcut = nullptr);
    void buildMenus();
    void buildToolBar();
    void fillRecentFiles();
    bool frameCommand(int id);

    std::function<bool(int)> m_appCommand;
    std::function<void(const QString&)> m_openFile;
    std::function<QStringList()> m_recentFiles;
    QMdiArea* m_area = nullptr;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_recentMenu = nullptr;
    std::map<int, QAction*> m_actions;
    // The menus and items only a song window has.
    std::vector<QAction*> m_songOnly;
};

} // namespace lyricglass

#endif
